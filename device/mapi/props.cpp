#include "props.h"

#include "buffers.h"

#include <cstring>

namespace device::mapi {
namespace {

constexpr std::size_t align8(std::size_t size) { return (size + 7) & ~std::size_t(7); }

// Room for a value's data after the value array: strings get their terminator.
std::size_t data_size(Prop const& prop)
{
    ULONG type = PROP_TYPE(prop.tag);
    if (type == PT_UNICODE)
        return align8(prop.bytes.size() + sizeof(char16_t));
    if (type == PT_BINARY)
        return align8(prop.bytes.size());
    return 0;
}

// Fills one value; byte data goes to `data`, which moves past it.
void fill_value(SPropValue& value, Prop const& prop, std::uint8_t*& data)
{
    value.ulPropTag = prop.tag;
    value.dwAlignPad = 0;
    switch (PROP_TYPE(prop.tag)) {
    case PT_LONG:
        value.Value.l = static_cast<LONG>(prop.number);
        break;
    case PT_BOOLEAN:
        value.Value.b = prop.number ? 1 : 0;
        break;
    case PT_SYSTIME: {
        auto ticks = static_cast<std::uint64_t>(prop.number);
        value.Value.ft = FILETIME { static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32) };
        break;
    }
    case PT_UNICODE:
        // The buffer is zeroed, so the terminator is already there.
        if (!prop.bytes.empty())
            std::memcpy(data, prop.bytes.data(), prop.bytes.size());
        value.Value.lpszW = reinterpret_cast<LPWSTR>(data);
        data += data_size(prop);
        break;
    case PT_BINARY:
        if (!prop.bytes.empty())
            std::memcpy(data, prop.bytes.data(), prop.bytes.size());
        value.Value.bin = SBinary { static_cast<ULONG>(prop.bytes.size()), prop.bytes.empty() ? nullptr : data };
        data += data_size(prop);
        break;
    case PT_ERROR:
        value.Value.err = static_cast<SCODE>(prop.number);
        break;
    default:
        value.Value.li = prop.number;
        break;
    }
}

SPropValue* pack(std::vector<const Prop*> const& found, std::vector<ULONG> const& tags)
{
    std::size_t size = align8(found.size() * sizeof(SPropValue));
    for (auto const* prop : found)
        size += prop ? data_size(*prop) : 0;
    auto* values = static_cast<SPropValue*>(allocate_buffer(size == 0 ? 1 : size));
    if (!values)
        return nullptr;
    auto* data = reinterpret_cast<std::uint8_t*>(values) + align8(found.size() * sizeof(SPropValue));
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i]) {
            fill_value(values[i], *found[i], data);
        } else {
            values[i].ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(tags[i]));
            values[i].Value.err = MAPI_E_NOT_FOUND;
        }
    }
    return values;
}

} // namespace

Prop Prop::text(ULONG tag, std::u16string const& value)
{
    Prop prop { tag, 0, {} };
    prop.bytes.resize(value.size() * 2);
    for (std::size_t i = 0; i < value.size(); ++i) {
        prop.bytes[2 * i] = static_cast<std::uint8_t>(value[i] & 0xFF);
        prop.bytes[2 * i + 1] = static_cast<std::uint8_t>(value[i] >> 8);
    }
    return prop;
}

std::u16string Prop::as_text() const
{
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
}

bool is_byte_type(ULONG type) { return type == PT_UNICODE || type == PT_BINARY; }

bool is_supported_type(ULONG type)
{
    return type == PT_LONG || type == PT_BOOLEAN || type == PT_SYSTIME || is_byte_type(type);
}

const Prop* find_prop(PropList const& props, ULONG tag)
{
    for (auto const& prop : props) {
        if (prop.tag == tag)
            return &prop;
    }
    return nullptr;
}

void put_prop(PropList& props, Prop prop)
{
    for (auto& existing : props) {
        if (PROP_ID(existing.tag) == PROP_ID(prop.tag)) {
            existing = std::move(prop);
            return;
        }
    }
    props.push_back(std::move(prop));
}

std::optional<Prop> from_value(SPropValue const& value)
{
    ULONG type = PROP_TYPE(value.ulPropTag);
    switch (type) {
    case PT_LONG:
        return Prop::integer(value.ulPropTag, value.Value.l);
    case PT_BOOLEAN:
        return Prop::integer(value.ulPropTag, value.Value.b ? 1 : 0);
    case PT_SYSTIME: {
        auto ticks = static_cast<std::uint64_t>(value.Value.ft.dwHighDateTime) << 32 | value.Value.ft.dwLowDateTime;
        return Prop::integer(value.ulPropTag, static_cast<std::int64_t>(ticks));
    }
    case PT_UNICODE: {
        if (!value.Value.lpszW)
            return std::nullopt;
        return Prop::text(value.ulPropTag, std::u16string(value.Value.lpszW));
    }
    case PT_BINARY: {
        auto const& bin = value.Value.bin;
        if (bin.cb && !bin.lpb)
            return std::nullopt;
        return Prop::binary(value.ulPropTag, std::vector<std::uint8_t>(bin.lpb, bin.lpb + bin.cb));
    }
    default:
        return std::nullopt;
    }
}

SPropValue* pack_values(std::vector<ULONG> const& tags, PropList const& props, ULONG& missing)
{
    std::vector<const Prop*> found;
    found.reserve(tags.size());
    missing = 0;
    for (ULONG tag : tags) {
        const Prop* prop = find_prop(props, tag);
        missing += prop ? 0 : 1;
        found.push_back(prop);
    }
    return pack(found, tags);
}

SPropValue* pack_all(PropList const& props)
{
    std::vector<const Prop*> found;
    std::vector<ULONG> tags;
    for (auto const& prop : props) {
        found.push_back(&prop);
        tags.push_back(prop.tag);
    }
    return pack(found, tags);
}

SRowSet* pack_rows(std::vector<PropList> const& rows)
{
    auto* set = static_cast<SRowSet*>(allocate_buffer(CbNewSRowSet(static_cast<ULONG>(rows.size()))));
    if (!set)
        return nullptr;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SRow* row = set->aRow + i;
        row->lpProps = pack_all(rows[i]);
        if (!row->lpProps) {
            set->cRows = static_cast<ULONG>(i);
            FreeProws(set);
            return nullptr;
        }
        row->cValues = static_cast<ULONG>(rows[i].size());
    }
    set->cRows = static_cast<ULONG>(rows.size());
    return set;
}

std::optional<std::vector<ULONG>> tag_list(const SPropTagArray* tags)
{
    if (!tags)
        return std::nullopt;
    return std::vector<ULONG>(tags->aulPropTag, tags->aulPropTag + tags->cValues);
}

} // namespace device::mapi
