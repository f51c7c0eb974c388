// Attributes: as text and typed.
#include <foundation/xml/xml.h>

#include <foundation/xml/bstr.h>

#include <foundation/text/convert.h>

bool set_attribute_text(XmlNode const& node, std::u16string const& name, std::u16string const& text)
{
    XmlElement element(node);
    if (!element)
        return false;
    Bstr attribute(name);
    BstrVariant value(text);
    return element->setAttribute(attribute.get(), value.get()) == S_OK;
}

bool get_attribute_text(XmlNode const& node, std::u16string const& name, std::u16string& out)
{
    if (!node)
        return false;
    IXMLDOMNamedNodeMap* map = nullptr;
    if (node->get_attributes(&map) != S_OK || !map)
        return false;
    auto attributes = XmlHandle<IXMLDOMNamedNodeMap>::adopt(map);
    Bstr attribute(name);
    XmlNode item;
    if (attributes->getNamedItem(attribute.get(), item.out()) != S_OK || !item)
        return false;
    VARIANT value;
    VariantInit(&value);
    if (item->get_nodeValue(&value) != S_OK)
        return false;
    bool const text = value.vt == VT_BSTR;
    if (text)
        out.assign(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
    VariantClear(&value);
    return text;
}

bool set_attribute(XmlNode const& node, std::u16string const& name, char const* value)
{
    std::u16string text;
    convert(value, text);
    return set_attribute_text(node, name, text);
}

bool set_attribute(XmlNode const& node, std::u16string const& name, char16_t const* value)
{
    std::u16string text;
    convert(value, text);
    return set_attribute_text(node, name, text);
}

bool set_attribute(XmlNode const& node, std::u16string const& name, std::u16string const& value)
{
    return set_attribute_text(node, name, value);
}

bool set_attribute(XmlNode const& node, std::u16string const& name, int value)
{
    std::u16string text;
    convert(value, text);
    return set_attribute_text(node, name, text);
}

bool set_attribute(XmlNode const& node, std::u16string const& name, std::int64_t value)
{
    std::u16string text;
    convert(value, text);
    return set_attribute_text(node, name, text);
}

bool get_attribute(XmlNode const& node, std::u16string const& name, std::u16string& out)
{
    return get_attribute_text(node, name, out);
}

bool get_attribute(XmlNode const& node, std::u16string const& name, int& out)
{
    std::u16string text;
    return get_attribute_text(node, name, text) && convert(text, out);
}

bool get_attribute(XmlNode const& node, std::u16string const& name, std::uint64_t& out)
{
    std::u16string text;
    return get_attribute_text(node, name, text) && convert(text, out);
}
