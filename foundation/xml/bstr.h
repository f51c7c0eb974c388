// A BSTR owned for the length of one call into COM.
#pragma once

#include <device/com.h>

#include <new>
#include <string>

class Bstr {
public:
    // Out of memory is not caught here: it ends the call as any allocation failure does.
    explicit Bstr(std::u16string const& text)
        : m_text(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())))
    {
        if (!m_text)
            throw std::bad_alloc();
    }
    Bstr() = default;
    ~Bstr() { SysFreeString(m_text); }
    Bstr(Bstr const&) = delete;
    Bstr& operator=(Bstr const&) = delete;

    BSTR get() const { return m_text; }
    // For an out parameter.
    BSTR* out()
    {
        SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    std::u16string text() const { return std::u16string(m_text ? m_text : u"", SysStringLen(m_text)); }

private:
    BSTR m_text { nullptr };
};

// A VARIANT holding a BSTR of the text, cleared at the end.
class BstrVariant {
public:
    explicit BstrVariant(std::u16string const& text)
    {
        VariantInit(&m_value);
        m_value.vt = VT_BSTR;
        m_value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!m_value.bstrVal)
            throw std::bad_alloc();
    }
    ~BstrVariant() { VariantClear(&m_value); }
    BstrVariant(BstrVariant const&) = delete;
    BstrVariant& operator=(BstrVariant const&) = delete;

    VARIANT const& get() const { return m_value; }

private:
    VARIANT m_value;
};
