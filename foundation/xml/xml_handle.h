// A counted reference to one of MSXML's DOM interfaces: copying adds a reference, dropping one
// releases it, and converting to another interface asks the object for it (null when it lacks it).
#pragma once

#include <device/msxml.h>

#include <utility>

inline REFIID xml_interface_id(IXMLDOMNode*) { return IID_IXMLDOMNode; }
inline REFIID xml_interface_id(IXMLDOMDocument*) { return IID_IXMLDOMDocument; }
inline REFIID xml_interface_id(IXMLDOMElement*) { return IID_IXMLDOMElement; }

template<typename Interface>
class XmlHandle {
public:
    XmlHandle() = default;
    // Takes over the caller's reference.
    static XmlHandle adopt(Interface* object)
    {
        XmlHandle handle;
        handle.m_object = object;
        return handle;
    }

    XmlHandle(XmlHandle const& other) : m_object(other.m_object)
    {
        if (m_object)
            m_object->AddRef();
    }
    XmlHandle(XmlHandle&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) { }
    XmlHandle& operator=(XmlHandle other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~XmlHandle()
    {
        if (m_object)
            m_object->Release();
    }

    // QueryInterface of the other handle's object.
    template<typename Other>
    explicit XmlHandle(XmlHandle<Other> const& other)
    {
        void* found = nullptr;
        if (other && other.get()->QueryInterface(xml_interface_id(static_cast<Interface*>(nullptr)), &found) == S_OK)
            m_object = static_cast<Interface*>(found);
    }

    Interface* get() const { return m_object; }
    Interface* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // For an out parameter: releases what is held and gives the slot to fill.
    Interface** out()
    {
        *this = XmlHandle();
        return &m_object;
    }

private:
    Interface* m_object { nullptr };
};

using XmlNode = XmlHandle<IXMLDOMNode>;
using XmlDocument = XmlHandle<IXMLDOMDocument>;
using XmlElement = XmlHandle<IXMLDOMElement>;
