#include "notifications.h"

#include "letter_case.h"
#include "process_object.h"
#include "sql.h"

#include <device/registry.h>

namespace device::detail {
namespace {

using device::sql::Query;

DWORD dword_of(RegistryValue const& value)
{
    // Little-endian; a shorter value counts as zero-extended.
    DWORD result = 0;
    for (std::size_t i = 0; i < value.data.size() && i < 4; ++i)
        result |= static_cast<DWORD>(value.data[i]) << (8 * i);
    return result;
}

std::u16string text_of(RegistryValue const& value)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
        text += static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
    // The stored terminator is not part of the text.
    while (!text.empty() && text.back() == 0)
        text.pop_back();
    return text;
}

// Whether the write changed the value as the registration sees it: a DWORD through its mask.
bool changed(NotificationRecord const& record, std::optional<RegistryValue> const& before,
    std::optional<RegistryValue> const& after)
{
    if (!before || !after)
        return before.has_value() != after.has_value();
    if (before->type != after->type)
        return true;
    if (after->type == REG_DWORD && record.has_condition && record.mask != 0)
        return (dword_of(*before) & record.mask) != (dword_of(*after) & record.mask);
    if (after->type == REG_SZ)
        return text_of(*before) != text_of(*after);
    return before->data != after->data;
}

template<typename T>
bool ordered(REG_COMPARISONTYPE comparison, T const& value, T const& target)
{
    switch (comparison) {
    case REG_CT_EQUAL:
        return value == target;
    case REG_CT_NOT_EQUAL:
        return value != target;
    case REG_CT_GREATER:
        return value > target;
    case REG_CT_GREATER_OR_EQUAL:
        return value >= target;
    case REG_CT_LESS:
        return value < target;
    case REG_CT_LESS_OR_EQUAL:
        return value <= target;
    default:
        return false;
    }
}

bool text_condition(REG_COMPARISONTYPE comparison, std::u16string const& value, std::u16string const& target)
{
    switch (comparison) {
    case REG_CT_CONTAINS:
        return value.find(target) != std::u16string::npos;
    case REG_CT_STARTS_WITH:
        return value.compare(0, target.size(), target) == 0;
    case REG_CT_ENDS_WITH:
        return value.size() >= target.size() && value.compare(value.size() - target.size(), target.size(), target) == 0;
    default:
        return ordered(comparison, value, target);
    }
}

// Whether the new value meets the condition. A DWORD is compared only with a DWORD target (a
// mask other than 0), a string only with a string target; a value of another type meets it.
bool condition_met(NotificationRecord const& record, RegistryValue const& value)
{
    if (!record.has_condition || record.comparison == REG_CT_ANYCHANGE)
        return true;
    if (value.type == REG_DWORD)
        return record.mask != 0 && ordered(record.comparison, dword_of(value) & record.mask, record.target_dword);
    if (value.type == REG_SZ)
        return record.mask == 0 && text_condition(record.comparison, text_of(value), record.target_text);
    return true;
}

} // namespace

bool notification_due(NotificationRecord const& record, std::optional<RegistryValue> const& before,
    std::optional<RegistryValue> const& after)
{
    if (!changed(record, before, after))
        return false;
    // A deleted value has nothing to compare: only "any change" hears of it.
    if (!after)
        return !record.has_condition || record.comparison == REG_CT_ANYCHANGE;
    return condition_met(record, *after);
}

std::u16string notification_command_line(NotificationRecord const& record)
{
    if (record.flags & RNAF_NONAMEONCMDLINE)
        return record.command;
    return record.command + u" /notify \"" + record.name + u"\"";
}

HRESULT add_notification(NotificationRecord const& record)
{
    auto c = registry_connection();
    if (!c)
        return E_FAIL;
    Query insert(*c, "INSERT OR IGNORE INTO reg_notifications (name, folded, root, key_path, value, command, flags,"
                     " has_condition, comparison, mask, target_dword, target_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, record.name)
        .bind(2, fold(record.name))
        .bind(3, record.root)
        .bind(4, record.key_path)
        .bind(5, record.value)
        .bind(6, record.command)
        .bind(7, static_cast<std::int64_t>(record.flags))
        .bind(8, static_cast<std::int64_t>(record.has_condition))
        .bind(9, static_cast<std::int64_t>(record.comparison))
        .bind(10, static_cast<std::int64_t>(record.mask))
        .bind(11, static_cast<std::int64_t>(record.target_dword))
        .bind(12, record.target_text);
    if (!insert.run())
        return E_FAIL;
    return c->changes() == 0 ? HRESULT_FROM_WIN32(ERROR_ALREADY_REGISTERED) : S_OK;
}

HRESULT remove_notification(std::u16string_view name)
{
    auto c = registry_connection();
    if (!c)
        return E_FAIL;
    if (!Query(*c, "DELETE FROM reg_notifications WHERE folded = ?").bind(1, fold(name)).run())
        return E_FAIL;
    return c->changes() == 0 ? HRESULT_FROM_WIN32(ERROR_NOT_FOUND) : S_OK;
}

ValueWatch::ValueWatch(sql::Connection& c, KeyId key, std::u16string_view value_name)
{
    std::vector<NotificationRecord> candidates;
    {
        Query q(c, "SELECT name, root, key_path, command, flags, has_condition, comparison, mask, target_dword,"
                   " target_text FROM reg_notifications WHERE value = ? ORDER BY id");
        auto folded_value = fold(value_name);
        q.bind(1, folded_value);
        while (q.step()) {
            NotificationRecord r;
            r.name = q.utf16(0);
            r.root = q.integer(1);
            r.key_path = q.utf16(2);
            r.value = folded_value;
            r.command = q.utf16(3);
            r.flags = static_cast<DWORD>(q.integer(4));
            r.has_condition = q.integer(5) != 0;
            r.comparison = static_cast<REG_COMPARISONTYPE>(q.integer(6));
            r.mask = static_cast<DWORD>(q.integer(7));
            r.target_dword = static_cast<DWORD>(q.integer(8));
            r.target_text = q.utf16(9);
            candidates.push_back(std::move(r));
        }
    }
    if (candidates.empty())
        return;
    KeyId root = 0;
    std::u16string path;
    if (!folded_key_location(c, key, root, path))
        return;
    for (auto& r : candidates) {
        if (r.root == root && r.key_path == path)
            m_watchers.push_back(std::move(r));
    }
}

void ValueWatch::after(std::optional<RegistryValue> const& value)
{
    for (auto const& r : m_watchers) {
        if (notification_due(r, m_before, value))
            m_due.push_back(notification_command_line(r));
    }
}

void ValueWatch::start_due() const
{
    // A start that fails leaves the write as it is: the value has changed either way.
    for (auto const& line : m_due)
        start_command_line(line);
}

} // namespace device::detail
