#include "foundation/platform_fresh_process.h"
#include "support/test_device.h"

#include "device/core/notifications.h"

#include <device/control.h>
#include <device/modules.h>
#include <device/notify.h>
#include <device/registry.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr char16_t unread_key[] = u"System\\State\\Messages\\SMS\\Unread";
constexpr char unread_key_text[] = "HKEY_CURRENT_USER\\System\\State\\Messages\\SMS\\Unread";
constexpr char16_t command[] = u"\"\\Program Files\\Quor\\Parvela\\Parvela.exe\" message";
// launched.log writes each backslash of the program's path twice.
constexpr char launched_line[] = "\\\\Program Files\\\\Quor\\\\Parvela\\\\Parvela.exe\tmessage\n";
constexpr HRESULT already_registered = static_cast<HRESULT>(0x800704DA);

// The two exports, looked up by name as the program does.
struct Aygshell {
    Aygshell()
        : module(LoadLibraryW(u"aygshell.dll"))
        , notify(reinterpret_cast<RegistryNotifyAppProc>(GetProcAddressW(module, u"RegistryNotifyApp")))
        , stop(reinterpret_cast<RegistryStopNotificationProc>(GetProcAddressW(module, u"RegistryStopNotification")))
    {
    }
    ~Aygshell() { FreeLibrary(module); }
    Aygshell(Aygshell const&) = delete;
    Aygshell& operator=(Aygshell const&) = delete;

    // Count not equal to 0, the command line as it is.
    HRESULT register_unread(LPCWSTR name, DWORD flags = RNAF_NONAMEONCMDLINE, LPCWSTR app = command)
    {
        NOTIFICATIONCONDITION condition {};
        condition.ctComparisonType = REG_CT_NOT_EQUAL;
        condition.dwMask = 0xFFFFFFFF;
        condition.TargetValue.dw = 0;
        return notify(HKEY_CURRENT_USER, unread_key, u"Count", name, app, nullptr, nullptr, 0, flags, &condition);
    }

    HMODULE module;
    RegistryNotifyAppProc notify;
    RegistryStopNotificationProc stop;
};

class Notifications : public test::DeviceTest {
protected:
    // Writes Count from another process, as the message store does.
    void set_count_elsewhere(DWORD count)
    {
        ASSERT_EQ(test::run_tool(device.root(), { "reg", "set", unread_key_text, "Count", "--dword", std::to_string(count) }), 0);
    }

    void set_count_here(DWORD count)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, unread_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<BYTE*>(&count), sizeof count), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    Aygshell aygshell;
};

TEST_F(Notifications, NotEqualToZeroStartsTheCommandOnlyWhenTheCountChangesToNonZero)
{
    ASSERT_NE(aygshell.notify, nullptr);
    ASSERT_NE(aygshell.stop, nullptr);
    ASSERT_EQ(aygshell.register_unread(u"Quor.Parvela.message"), S_OK);

    struct Step {
        DWORD count;
        bool starts;
    };
    // From missing to 0, then 0→3, 3→4, 4→4, 4→0, 0→0 and 0→1.
    Step const steps[] = { { 0, false }, { 3, true }, { 4, true }, { 4, false }, { 0, false }, { 0, false }, { 1, true } };
    std::string expected;
    for (auto const& step : steps) {
        set_count_elsewhere(step.count);
        if (step.starts)
            expected += launched_line;
        EXPECT_EQ(device::launched_log(), expected) << "count " << step.count;
    }

    // A write in this process is judged the same way.
    set_count_here(1);
    EXPECT_EQ(device::launched_log(), expected);
    set_count_here(7);
    expected += launched_line;
    EXPECT_EQ(device::launched_log(), expected);
}

TEST_F(Notifications, NamesAreUniqueAndStoppingAnUnknownNameIsNotFound)
{
    EXPECT_EQ(aygshell.register_unread(u"Quor.Parvela.message"), S_OK);
    EXPECT_EQ(aygshell.register_unread(u"Quor.Parvela.message"), already_registered);
    EXPECT_EQ(aygshell.register_unread(u"QUOR.parvela.MESSAGE", 0, u"other.exe"), already_registered);

    EXPECT_EQ(aygshell.stop(u"Nobody.Registered"), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), static_cast<HRESULT>(0x80070490));
    EXPECT_EQ(aygshell.stop(u"quor.parvela.message"), S_OK);
    EXPECT_EQ(aygshell.stop(u"Quor.Parvela.message"), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));

    // Stopped: the change starts nothing, and the name is free again.
    set_count_elsewhere(5);
    EXPECT_EQ(device::launched_log(), "");
    EXPECT_EQ(aygshell.register_unread(u"Quor.Parvela.message"), S_OK);
}

TEST_F(Notifications, WithoutTheFlagTheNameIsAppendedAndEveryRegistrationStartsInOrder)
{
    ASSERT_EQ(aygshell.register_unread(u"First", 0), S_OK);
    ASSERT_EQ(aygshell.register_unread(u"Second", RNAF_NONAMEONCMDLINE, u"plain.exe"), S_OK);
    set_count_elsewhere(2);
    EXPECT_EQ(device::launched_log(),
        "\\\\Program Files\\\\Quor\\\\Parvela\\\\Parvela.exe\tmessage /notify \"First\"\n"
        "plain.exe\t\n");
}

TEST_F(Notifications, AnOpenKeyAndOtherLetterCasesWatchTheSameValue)
{
    HKEY state = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"System\\State", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &state, nullptr),
        ERROR_SUCCESS);
    NOTIFICATIONCONDITION condition { REG_CT_GREATER, 0xFFFFFFFF, {} };
    condition.TargetValue.dw = 10;
    ASSERT_EQ(aygshell.notify(state, u"MESSAGES\\sms\\UNREAD", u"count", u"Big", u"big.exe", nullptr, nullptr, 0,
                  RNAF_NONAMEONCMDLINE, &condition),
        S_OK);
    RegCloseKey(state);
    set_count_elsewhere(10);
    EXPECT_EQ(device::launched_log(), "");
    set_count_elsewhere(11);
    EXPECT_EQ(device::launched_log(), "big.exe\t\n");

    // Another value of the key, and the same name under another key, are not watched.
    ASSERT_EQ(test::run_tool(device.root(), { "reg", "set", unread_key_text, "Other", "--dword", "50" }), 0);
    ASSERT_EQ(test::run_tool(device.root(), { "reg", "set", "HKEY_CURRENT_USER\\System\\State\\Messages\\SMS", "Count",
                  "--dword", "50" }),
        0);
    EXPECT_EQ(device::launched_log(), "big.exe\t\n");
}

TEST_F(Notifications, NoConditionHearsEveryChangeIncludingADeletion)
{
    ASSERT_EQ(aygshell.notify(HKEY_CURRENT_USER, unread_key, u"Count", u"Any", u"any.exe", nullptr, nullptr, 0,
                  RNAF_NONAMEONCMDLINE, nullptr),
        S_OK);
    ASSERT_EQ(aygshell.register_unread(u"NonZero", RNAF_NONAMEONCMDLINE, u"nonzero.exe"), S_OK);
    set_count_elsewhere(3);
    set_count_elsewhere(3);
    ASSERT_EQ(test::run_tool(device.root(), { "reg", "delete", unread_key_text, "Count" }), 0);
    EXPECT_EQ(device::launched_log(), "any.exe\t\nnonzero.exe\t\nany.exe\t\n");
}

TEST_F(Notifications, BadArgumentsAreRefused)
{
    NOTIFICATIONCONDITION bad_type { static_cast<REG_COMPARISONTYPE>(10), 0xFFFFFFFF, {} };
    NOTIFICATIONCONDITION no_text { REG_CT_EQUAL, 0, {} };
    auto notify = [&](HKEY key, LPCWSTR name, LPCWSTR app, LPCWSTR window_class, DWORD flags, NOTIFICATIONCONDITION* c) {
        return aygshell.notify(key, unread_key, u"Count", name, app, window_class, nullptr, 0, flags, c);
    };
    EXPECT_EQ(notify(HKEY_CURRENT_USER, nullptr, u"a.exe", nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(notify(HKEY_CURRENT_USER, u"", u"a.exe", nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(notify(HKEY_CURRENT_USER, u"N", nullptr, nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(notify(HKEY_CURRENT_USER, u"N", u"a.exe", nullptr, 2, nullptr), E_INVALIDARG);
    EXPECT_EQ(notify(HKEY_CURRENT_USER, u"N", u"a.exe", nullptr, 0, &bad_type), E_INVALIDARG);
    EXPECT_EQ(notify(HKEY_CURRENT_USER, u"N", u"a.exe", nullptr, 0, &no_text), E_INVALIDARG);
    EXPECT_EQ(notify(reinterpret_cast<HKEY>(std::uintptr_t(0x1234)), u"N", u"a.exe", nullptr, 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(notify(HKEY_CURRENT_USER, u"N", u"a.exe", u"SomeClass", 0, nullptr), E_NOTIMPL);
    EXPECT_EQ(aygshell.stop(nullptr), E_INVALIDARG);

    // Nothing was registered by any of them.
    EXPECT_EQ(aygshell.stop(u"N"), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
}

TEST_F(Notifications, FailureSwitchesAndRemovedExports)
{
    device::fail("RegistryNotifyApp", 1);
    EXPECT_EQ(aygshell.register_unread(u"N"), E_FAIL);
    device::fail("RegistryStopNotification", 1);
    EXPECT_EQ(aygshell.stop(u"N"), E_FAIL);
    EXPECT_EQ(aygshell.register_unread(u"N"), S_OK);
    EXPECT_EQ(device::call_count("RegistryNotifyApp"), 2u);

    device::remove_export(u"aygshell.dll", "RegistryNotifyApp");
    EXPECT_EQ(GetProcAddressW(aygshell.module, u"RegistryNotifyApp"), nullptr);
    EXPECT_NE(GetProcAddressW(aygshell.module, u"RegistryStopNotification"), nullptr);
}

TEST_F(Notifications, ProcessesWritingTheSameValueAtOnceStartItOnce)
{
    ASSERT_EQ(aygshell.register_unread(u"Quor.Parvela.message"), S_OK);
    set_count_elsewhere(0);
    // Each write compares with the value it replaces inside its own transaction: only the first
    // of them sees a change.
    std::vector<std::thread> writers;
    std::atomic<int> failures { 0 };
    for (int i = 0; i < 6; ++i) {
        writers.emplace_back([&] {
            if (test::run_tool(device.root(), { "reg", "set", unread_key_text, "Count", "--dword", "3" }) != 0)
                ++failures;
        });
    }
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(device::launched_log(), launched_line);
}

TEST_F(Notifications, AMessageDeliveredInAnotherProcessStartsTheCommand)
{
    ASSERT_EQ(aygshell.register_unread(u"Quor.Parvela.message"), S_OK);
    ASSERT_EQ(test::run_tool(device.root(), { "deliver", "--from", "+4915112345678", "--text", "hello" }), 0);
    EXPECT_EQ(device::launched_log(), launched_line);
    // A second unread message changes the count again.
    ASSERT_EQ(test::run_tool(device.root(), { "deliver", "--from", "+4915112345678", "--text", "again" }), 0);
    EXPECT_EQ(device::launched_log(), std::string(launched_line) + launched_line);
}

TEST(NotificationsFreshProcess, ARegistrationOutlivesTheProcessThatMadeIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    test::SharedDeviceRoot device;
    EXPECT_EXIT(
        {
            Aygshell aygshell;
            std::exit(aygshell.register_unread(u"Quor.Parvela.message") == S_OK ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ASSERT_EQ(test::run_tool(device::root(), { "reg", "set", unread_key_text, "Count", "--dword", "2" }), 0);
    EXPECT_EQ(device::launched_log(), launched_line);
    Aygshell aygshell;
    EXPECT_EQ(aygshell.register_unread(u"Quor.Parvela.message"), already_registered);
}

// The condition itself, value by value.
TEST(NotificationCondition, ChangeAndComparisonByValueType)
{
    using device::detail::NotificationRecord;
    using device::detail::RegistryValue;
    auto dword = [](DWORD v) {
        return RegistryValue { u"v", REG_DWORD, { BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24) } };
    };
    auto text = [](std::u16string const& t) {
        RegistryValue value { u"v", REG_SZ, {} };
        for (char16_t c : t + u'\0') {
            value.data.push_back(BYTE(c & 0xFF));
            value.data.push_back(BYTE(c >> 8));
        }
        return value;
    };
    RegistryValue binary { u"v", REG_BINARY, { 1, 2 } };
    RegistryValue other_binary { u"v", REG_BINARY, { 1, 3 } };
    auto dword_condition = [](REG_COMPARISONTYPE type, DWORD mask, DWORD target) {
        NotificationRecord r;
        r.has_condition = true;
        r.comparison = type;
        r.mask = mask;
        r.target_dword = target;
        return r;
    };
    auto text_condition = [](REG_COMPARISONTYPE type, std::u16string const& target) {
        NotificationRecord r;
        r.has_condition = true;
        r.comparison = type;
        r.target_text = target;
        return r;
    };
    using V = std::optional<RegistryValue>;
    struct Case {
        char const* what;
        NotificationRecord record;
        V before, after;
        bool due;
    };
    Case const cases[] = {
        { "missing to 5, greater than 4", dword_condition(REG_CT_GREATER, 0xFFFFFFFF, 4), std::nullopt, dword(5), true },
        { "5 to 4, greater than 4", dword_condition(REG_CT_GREATER, 0xFFFFFFFF, 4), dword(5), dword(4), false },
        { "4 to 2, less or equal 3", dword_condition(REG_CT_LESS_OR_EQUAL, 0xFFFFFFFF, 3), dword(4), dword(2), true },
        { "4 to 3, at least 3", dword_condition(REG_CT_GREATER_OR_EQUAL, 0xFFFFFFFF, 3), dword(4), dword(3), true },
        { "3 to 2, below 3", dword_condition(REG_CT_LESS, 0xFFFFFFFF, 3), dword(3), dword(2), true },
        { "3 to 2, equal 2", dword_condition(REG_CT_EQUAL, 0xFFFFFFFF, 2), dword(3), dword(2), true },
        // The mask decides what counts as a change and what is compared.
        { "bit 1 set, masked", dword_condition(REG_CT_EQUAL, 0x2, 0x2), dword(0x1), dword(0x3), true },
        { "only unmasked bits change", dword_condition(REG_CT_ANYCHANGE, 0x2, 0), dword(0x2), dword(0x6), false },
        { "masked bit changes", dword_condition(REG_CT_ANYCHANGE, 0x2, 0), dword(0x6), dword(0x4), true },
        { "a DWORD against a string target", text_condition(REG_CT_EQUAL, u"2"), dword(1), dword(2), false },
        { "string equal", text_condition(REG_CT_EQUAL, u"On"), text(u"Off"), text(u"On"), true },
        { "string not equal", text_condition(REG_CT_NOT_EQUAL, u"On"), text(u"Off"), text(u"On"), false },
        { "string contains", text_condition(REG_CT_CONTAINS, u"ring"), text(u"idle"), text(u"ringing"), true },
        { "string starts with", text_condition(REG_CT_STARTS_WITH, u"ring"), text(u"idle"), text(u"bring"), false },
        { "string ends with", text_condition(REG_CT_ENDS_WITH, u"ing"), text(u"idle"), text(u"ringing"), true },
        { "string greater", text_condition(REG_CT_GREATER, u"b"), text(u"a"), text(u"c"), true },
        { "same string", text_condition(REG_CT_ANYCHANGE, u""), text(u"x"), text(u"x"), false },
        { "a string against a DWORD target", dword_condition(REG_CT_NOT_EQUAL, 0xFFFFFFFF, 0), text(u"a"), text(u"b"), false },
        { "another type meets any condition", dword_condition(REG_CT_EQUAL, 0xFFFFFFFF, 9), binary, other_binary, true },
        { "another type unchanged", dword_condition(REG_CT_EQUAL, 0xFFFFFFFF, 9), binary, binary, false },
        { "a type change is a change", dword_condition(REG_CT_NOT_EQUAL, 0xFFFFFFFF, 0), text(u"5"), dword(5), true },
        { "deleted, not equal 0", dword_condition(REG_CT_NOT_EQUAL, 0xFFFFFFFF, 0), dword(4), std::nullopt, false },
        { "deleted, any change", dword_condition(REG_CT_ANYCHANGE, 0xFFFFFFFF, 0), dword(4), std::nullopt, true },
        { "deleted, no condition", NotificationRecord {}, dword(4), std::nullopt, true },
        { "missing stays missing", NotificationRecord {}, std::nullopt, std::nullopt, false },
    };
    for (auto const& c : cases)
        EXPECT_EQ(device::detail::notification_due(c.record, c.before, c.after), c.due) << c.what;
}

} // namespace
