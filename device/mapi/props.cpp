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

// One buffer for `count` values, the i-th being find(i), or a PT_ERROR value (MAPI_E_NOT_FOUND)
// with the id of missing_tag(i) where find gives null; `missing` counts those. Two passes over
// the values: their size, then their contents.
template<typename Find, typename MissingTag>
SPropValue* pack(std::size_t count, Find find, MissingTag missing_tag, ULONG& missing)
{
    missing = 0;
    std::size_t const values_size = align8(count * sizeof(SPropValue));
    std::size_t size = values_size;
    for (std::size_t i = 0; i < count; ++i) {
        if (const Prop* prop = find(i))
            size += data_size(*prop);
    }
    auto* values = static_cast<SPropValue*>(allocate_buffer(size == 0 ? 1 : size));
    if (!values)
        return nullptr;
    auto* data = reinterpret_cast<std::uint8_t*>(values) + values_size;
    for (std::size_t i = 0; i < count; ++i) {
        if (const Prop* prop = find(i)) {
            fill_value(values[i], *prop, data);
        } else {
            values[i].ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(missing_tag(i)));
            values[i].Value.err = MAPI_E_NOT_FOUND;
            ++missing;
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

SPropValue* pack_values(const ULONG* tags, std::size_t count, PropList const& props, ULONG& missing)
{
    return pack(
        count, [&](std::size_t i) { return find_prop(props, tags[i]); }, [&](std::size_t i) { return tags[i]; },
        missing);
}

SPropValue* pack_all(PropList const& props)
{
    ULONG none = 0;
    return pack(
        props.size(), [&](std::size_t i) { return &props[i]; }, [&](std::size_t i) { return props[i].tag; }, none);
}

SRowSet* pack_rows(const PropList* rows, std::size_t count)
{
    auto* set = static_cast<SRowSet*>(allocate_buffer(CbNewSRowSet(static_cast<ULONG>(count))));
    if (!set)
        return nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        SRow* row = set->aRow + i;
        row->lpProps = pack_all(rows[i]);
        if (!row->lpProps) {
            set->cRows = static_cast<ULONG>(i);
            FreeProws(set);
            return nullptr;
        }
        row->cValues = static_cast<ULONG>(rows[i].size());
    }
    set->cRows = static_cast<ULONG>(count);
    return set;
}

} // namespace device::mapi
