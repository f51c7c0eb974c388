// The DOMDocument: loading from a file or a text, saving through the device's files, creating
// elements.
#include "dom.h"
#include "xml_classes.h"

#include "../core/state.h"

#include <device/files.h>

#include <libxml/tree.h>

#include <algorithm>
#include <climits>

namespace device::xml {
namespace {

// Files are read whole; libxml2 refuses larger documents anyway.
constexpr DWORD max_file_bytes = 1u << 30;
constexpr std::size_t write_chunk_bytes = 64 * 1024;

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) { }
    ~FileHandle()
    {
        if (is_open())
            CloseHandle(m_handle);
    }
    FileHandle(FileHandle const&) = delete;
    FileHandle& operator=(FileHandle const&) = delete;
    HANDLE get() const { return m_handle; }
    bool is_open() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }

private:
    HANDLE m_handle;
};

bool read_file(BSTR path, std::string& bytes)
{
    if (!path)
        return false;
    FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.is_open())
        return false;
    DWORD high = 0;
    DWORD const size = GetFileSize(file.get(), &high);
    if (size == 0xFFFFFFFF || high != 0 || size > max_file_bytes)
        return false;
    bytes.resize(size);
    DWORD done = 0;
    while (done < size) {
        DWORD read = 0;
        if (!ReadFile(file.get(), &bytes[done], size - done, &read, nullptr) || read == 0)
            return false;
        done += read;
    }
    return true;
}

bool write_file(BSTR path, std::u16string const& text)
{
    if (!path)
        return false;
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    FileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.is_open())
        return false;
    for (std::size_t at = 0; at < bytes.size();) {
        auto const part = static_cast<DWORD>(std::min(write_chunk_bytes, bytes.size() - at));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data() + at, part, &written, nullptr) || written != part)
            return false;
        at += part;
    }
    return true;
}

bool ascii_equal_ignoring_case(std::u16string const& a, char const* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i] >= u'a' && a[i] <= u'z' ? static_cast<char16_t>(a[i] - 32) : a[i];
        char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != static_cast<char16_t>(y))
            return false;
    }
    return i == a.size() && !b[i];
}

// The encoding named by a leading declaration, or empty.
std::u16string declared_encoding(std::u16string const& text)
{
    if (text.compare(0, 5, u"<?xml") != 0 || text.size() < 6 || (text[5] != u' ' && text[5] != u'\t'
        && text[5] != u'\r' && text[5] != u'\n'))
        return {};
    std::size_t const end = text.find(u"?>");
    std::size_t key = text.find(u"encoding", 5);
    if (end == std::u16string::npos || key == std::u16string::npos || key > end)
        return {};
    std::size_t at = key + 8;
    while (at < end && (text[at] == u' ' || text[at] == u'=' || text[at] == u'\t' || text[at] == u'\r' || text[at] == u'\n'))
        ++at;
    if (at >= end || (text[at] != u'"' && text[at] != u'\''))
        return {};
    std::size_t const close = text.find(text[at], at + 1);
    if (close == std::u16string::npos || close > end)
        return {};
    return text.substr(at + 1, close - at - 1);
}

} // namespace

HRESULT create_dom_document(REFIID iid, void** object)
{
    auto* document = new Document();
    HRESULT result = document->QueryInterface(iid, object);
    document->Release();
    return result;
}

void* Document::find_interface(REFIID iid)
{
    if (iid == IID_IXMLDOMNode)
        return static_cast<IXMLDOMNode*>(this);
    if (iid == IID_IXMLDOMDocument)
        return static_cast<IXMLDOMDocument*>(this);
    return nullptr;
}

// Loading is always synchronous, never validates and never resolves externals; the settings
// are taken as the phone takes them.
HRESULT Document::put_async(VARIANT_BOOL) { return detail::enter("IXMLDOMDocument::put_async") ? E_FAIL : S_OK; }

HRESULT Document::put_resolveExternals(VARIANT_BOOL)
{
    return detail::enter("IXMLDOMDocument::put_resolveExternals") ? E_FAIL : S_OK;
}

HRESULT Document::put_validateOnParse(VARIANT_BOOL)
{
    return detail::enter("IXMLDOMDocument::put_validateOnParse") ? E_FAIL : S_OK;
}

HRESULT Document::take_parsed(std::unique_ptr<Tree> parsed, VARIANT_BOOL* loaded)
{
    bool const good = static_cast<bool>(parsed);
    m_tree = good ? std::shared_ptr<Tree>(std::move(parsed)) : std::make_shared<Tree>();
    *loaded = good ? VARIANT_TRUE : VARIANT_FALSE;
    return good ? S_OK : S_FALSE;
}

HRESULT Document::load(VARIANT source, VARIANT_BOOL* loaded)
{
    if (detail::enter("IXMLDOMDocument::load"))
        return E_FAIL;
    if (!loaded || source.vt != VT_BSTR)
        return E_INVALIDARG;
    std::string bytes;
    if (!read_file(source.bstrVal, bytes))
        return take_parsed(nullptr, loaded);
    return take_parsed(parse_document(bytes, false), loaded);
}

HRESULT Document::loadXML(BSTR text, VARIANT_BOOL* loaded)
{
    if (detail::enter("IXMLDOMDocument::loadXML"))
        return E_FAIL;
    if (!loaded)
        return E_INVALIDARG;
    std::u16string const whole(text ? text : u"", SysStringLen(text));
    std::u16string const encoding = declared_encoding(whole);
    if (!encoding.empty() && !ascii_equal_ignoring_case(encoding, "UTF-16") && !ascii_equal_ignoring_case(encoding, "UCS-2"))
        return take_parsed(nullptr, loaded);
    return take_parsed(parse_document(to_tree_text(whole.data(), whole.size()), true), loaded);
}

HRESULT Document::save(VARIANT destination)
{
    if (detail::enter("IXMLDOMDocument::save"))
        return E_FAIL;
    if (destination.vt != VT_BSTR)
        return E_INVALIDARG;
    std::u16string text;
    if (!serialise_document(*m_tree, text))
        return E_FAIL;
    return write_file(destination.bstrVal, text) ? S_OK : E_FAIL;
}

HRESULT Document::createElement(BSTR name, IXMLDOMElement** element)
{
    if (detail::enter("IXMLDOMDocument::createElement"))
        return E_FAIL;
    if (!element)
        return E_INVALIDARG;
    *element = nullptr;
    std::string const tag = to_tree_text(name, SysStringLen(name));
    auto const* tag_name = reinterpret_cast<xmlChar const*>(tag.c_str());
    if (tag.empty() || xmlValidateName(tag_name, 0) != 0)
        return E_FAIL;
    xmlNodePtr made = xmlNewDocNode(m_tree->doc(), nullptr, tag_name, nullptr);
    if (!made)
        return E_OUTOFMEMORY;
    m_tree->keep_detached(made);
    *element = new Node(*this, m_tree, made);
    return S_OK;
}

} // namespace device::xml
