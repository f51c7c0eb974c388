// MSXML's DOM: the DOMDocument class and the parts of its node interfaces the program calls.
// Only what is used is declared.
//
// The device's behaviour, as the phone's:
// - load and loadXML give S_FALSE and VARIANT_FALSE for a missing file or a parse error, and the
//   document is then empty. loadXML takes only UTF-16 text: a declaration naming another encoding
//   fails. Text nodes of white space only are dropped. No external entity or DTD is read, nothing
//   comes from the network, and a document referring to any entity but the predefined ones fails.
// - Node names: elements' and attributes' own, "#document", "#text", "#comment",
//   "#cdata-section"; a processing instruction's target.
// - put_text replaces every child by one text node; getNamedItem, get_item, get_firstChild,
//   get_nextSibling and get_ownerDocument give S_FALSE and null when there is nothing there.
// - createElement of an invalid name fails; a second document element is refused.
// - save writes UTF-16LE with the mark FF FE and no XML declaration; line feed, carriage return
//   and tab in attribute values as character references; a character XML 1.0 cannot hold fails
//   the save before the file is touched. A save failing while it writes may leave part of a file.
// - Every node keeps its document alive; the last reference frees all.
#pragma once

#include <device/base.h>
#include <device/com.h>

struct IXMLDOMDocument;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;

struct IXMLDOMNode : IUnknown {
    virtual HRESULT get_nodeName(BSTR* name) = 0;
    // VT_BSTR for attributes, text, comments and processing instructions, else VT_NULL.
    virtual HRESULT get_nodeValue(VARIANT* value) = 0;
    virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
    virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
    virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
    // Elements only; other nodes give S_FALSE and null.
    virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
    virtual HRESULT appendChild(IXMLDOMNode* child, IXMLDOMNode** appended) = 0;
    virtual HRESULT get_ownerDocument(IXMLDOMDocument** document) = 0;
    virtual HRESULT put_text(BSTR text) = 0;

protected:
    ~IXMLDOMNode() = default;
};

struct IXMLDOMNodeList : IUnknown {
    virtual HRESULT get_item(LONG index, IXMLDOMNode** item) = 0;
    virtual HRESULT get_length(LONG* length) = 0;

protected:
    ~IXMLDOMNodeList() = default;
};

struct IXMLDOMNamedNodeMap : IUnknown {
    virtual HRESULT getNamedItem(BSTR name, IXMLDOMNode** item) = 0;

protected:
    ~IXMLDOMNamedNodeMap() = default;
};

struct IXMLDOMElement : IXMLDOMNode {
    // The value as text: VT_BSTR or VT_I4.
    virtual HRESULT setAttribute(BSTR name, VARIANT value) = 0;

protected:
    ~IXMLDOMElement() = default;
};

struct IXMLDOMDocument : IXMLDOMNode {
    virtual HRESULT put_async(VARIANT_BOOL on) = 0;
    virtual HRESULT put_resolveExternals(VARIANT_BOOL on) = 0;
    virtual HRESULT put_validateOnParse(VARIANT_BOOL on) = 0;
    // source: a VT_BSTR device path.
    virtual HRESULT load(VARIANT source, VARIANT_BOOL* loaded) = 0;
    virtual HRESULT loadXML(BSTR text, VARIANT_BOOL* loaded) = 0;
    // destination: a VT_BSTR device path.
    virtual HRESULT save(VARIANT destination) = 0;
    virtual HRESULT createElement(BSTR name, IXMLDOMElement** element) = 0;

protected:
    ~IXMLDOMDocument() = default;
};

constexpr CLSID CLSID_DOMDocument = { 0x2933BF90, 0x7B36, 0x11D2, { 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60 } };
constexpr IID IID_IXMLDOMNode = { 0x2933BF80, 0x7B36, 0x11D2, { 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60 } };
constexpr IID IID_IXMLDOMDocument = { 0x2933BF81, 0x7B36, 0x11D2, { 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60 } };
constexpr IID IID_IXMLDOMNodeList = { 0x2933BF82, 0x7B36, 0x11D2, { 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60 } };
constexpr IID IID_IXMLDOMNamedNodeMap = { 0x2933BF83, 0x7B36, 0x11D2, { 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60 } };
constexpr IID IID_IXMLDOMElement = { 0x2933BF86, 0x7B36, 0x11D2, { 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60 } };
