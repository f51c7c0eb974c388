// The chat store's life: what its construction sets up and writes, the start-up load, and what
// its destruction leaves behind.
#include <chat/chats/chat_store.h>

#include <chat/chats/chat_cache.h>

#include <toolkit/shell/app_window.h>
#include <toolkit/shell/application.h>

#include <foundation/log/log.h>
#include <foundation/path/path_macros.h>
#include <foundation/platform/app_notification.h>
#include <foundation/registry/registry.h>
#include <foundation/time/stopwatch.h>

char16_t const chat_store_settings_key[] = u"HKEY_CURRENT_USER\\Software\\Quor\\Parvela";
char16_t const new_sms_notification_name[] = u"Quor.Parvela.message";

namespace {

char16_t const inbox_settings_key[] = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Inbox\\Settings";
char16_t const sms_notification_class_key[]
    = u"HKEY_CURRENT_USER\\ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}";
char16_t const companion_settings_key[] = u"HKEY_CURRENT_USER\\Software\\Quor\\Kavindo";

// Bit 3 of the SMS notification class's Options.
constexpr DWORD notification_option_cleared = 8;

} // namespace

ChatStore::ChatStore()
    : m_sms_store(std::make_unique<SmsStore>())
    , m_smileys(std::make_unique<SmileySet>())
    , m_contacts(std::make_unique<ContactStore>(*this))
{
    reg_set_dword(inbox_settings_key, u"SMSNoSentMsg", 1);
    DWORD options = 0;
    reg_get_dword(sms_notification_class_key, u"Options", options);
    reg_set_dword(sms_notification_class_key, u"Options", options & ~notification_option_cleared);
    set_app_notification(new_sms_notification_name,
        u"\"" + expand_path(u"%app_path%/Parvela.exe") + u"\" message");

    reg_get_bool(chat_store_settings_key, u"Alerts", &m_alerts);
    DWORD order = 0;
    if (reg_get_dword(companion_settings_key, u"Sorting", order))
        m_name_order = static_cast<int32_t>(order);

    if (!load_cache()) {
        get_log() << u"load_cache failed\n";
        m_chats.clear();
    }
    m_known_counts = { { -1, -1, -1, -1 } };
}

ChatStore::~ChatStore()
{
    if (!m_alerts) {
        stop_app_notification(new_sms_notification_name);
        reg_delete_value(inbox_settings_key, u"SMSNoSentMsg");
    }
    // No window message may reach the contacts once they are gone.
    if (AppWindow* window = AppWindow::instance())
        window->detach_contact_notifier(m_contacts->poom());
}

void ChatStore::load_all()
{
    MsStopwatch watch;
    update_chats(false, true);
    get_log() << u"update_chats time:" << static_cast<int>(watch.lap()) << u"\n";
    load_contacts();
    if (AppWindow* window = AppWindow::instance())
        window->attach_contact_notifier(m_contacts->poom());
    get_log() << u"load_contacts time:" << static_cast<int>(watch.lap()) << u"\n";
}

void ChatStore::save_cache() { ::save_cache(m_chats); }

bool ChatStore::load_cache() { return ::load_cache(m_chats); }

void ChatStore::pump_messages()
{
    if (Application* application = Application::instance())
        application->pump_messages();
}
