// The persistent registry notifications in registry.db: registering and stopping them by name,
// and judging them where a value is written, inside the write's own transaction.
#pragma once

#include "registry_store.h"

#include <device/notify.h>

#include <optional>
#include <string>
#include <vector>

namespace device::detail {

struct NotificationRecord {
    std::u16string name;
    KeyId root = 0;
    std::u16string key_path; // folded, below the root
    std::u16string value;    // folded value name
    std::u16string command;
    DWORD flags = 0;
    bool has_condition = false;
    REG_COMPARISONTYPE comparison = REG_CT_ANYCHANGE;
    DWORD mask = 0;
    DWORD target_dword = 0;
    std::u16string target_text;
};

// S_OK, HRESULT_FROM_WIN32(ERROR_ALREADY_REGISTERED) for a name in use, E_FAIL without a registry.
HRESULT add_notification(NotificationRecord const& record);
// S_OK, HRESULT_FROM_WIN32(ERROR_NOT_FOUND) for a name not registered, E_FAIL without a registry.
HRESULT remove_notification(std::u16string_view name);

// Whether a write that turns `before` into `after` (none: missing) starts the registration.
bool notification_due(NotificationRecord const& record, std::optional<RegistryValue> const& before,
    std::optional<RegistryValue> const& after);

// The registrations watching one value while it is written. The registry's write makes it inside
// its transaction, hands it the value before and after the write, and starts what is due once the
// transaction has committed. Nothing is read beyond one indexed look-up when nobody watches.
class ValueWatch {
public:
    ValueWatch(sql::Connection& c, KeyId key, std::u16string_view value_name);

    bool watched() const { return !m_watchers.empty(); }
    void before(std::optional<RegistryValue> value) { m_before = std::move(value); }
    void after(std::optional<RegistryValue> const& value);
    // Starts the command line of every registration the write met, in registration order.
    void start_due() const;

private:
    std::vector<NotificationRecord> m_watchers;
    std::optional<RegistryValue> m_before;
    std::vector<std::u16string> m_due;
};

// The command line a registration starts: its own, with ` /notify "NAME"` unless
// RNAF_NONAMEONCMDLINE.
std::u16string notification_command_line(NotificationRecord const& record);

} // namespace device::detail
