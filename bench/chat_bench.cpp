// The chat screen:
//   chat_keystroke: a character typed into the open chat's edit box after 600 characters, and the
//     Backspace that takes it out again, each from WM_CHAR to the SMS counter's text laid out;
//     against the same two WM_CHARs to an Edit whose plain parent answers each EN_CHANGE with
//     GetWindowTextW, counts the parts with a 65,536-bit table, formats the counter and measures
//     it with GetTextExtentExPointW.
//   chat_mark_read: a new message's event in the open chat of 2,000 messages, one of them unread:
//     the row put in and scrolled to, every message marked read in the store; against plain
//     SQLite reading the flags of the same 2,000 rows by id and writing the one that changed.
//   chat_send: Send with two recipients, to the return of the transport's start; against one SQLite
//     transaction writing the same rows and posix_spawn of the same program.
#include "bench_device.h"
#include "compare.h"

#include <chat/chats/chat_store.h>
#include <chat/contacts/contact_phone.h>
#include <chat/screens/form_chat.h>
#include <chat/screens/form_main.h>

#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/controls/button_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/screen_metrics.h>
#include <toolkit/skin/properties.h>

#include <foundation/path/path_macros.h>

#include <device/com.h>
#include <device/mapi_control.h>
#include <device/control.h>
#include <device/gdi.h>
#include <device/window.h>

#include <sqlite3.h>

#include <spawn.h>
#include <sys/wait.h>

#include <bitset>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// At 153 septets a part, 600 GSM letters take 4 parts with 4 * 153 - 600 = 12 left: the "4 SMS
// (12)" that both keystroke benchmarks check for.
std::u16string const start_text(600, u'a');

// The install folder's skin and language file where the program finds them.
void install_program_files()
{
    // The path is resolved on the benchmark's phone, so the BenchPhone is made first. copy_file
    // throws when its target exists, so this runs once for a phone.
    std::string const folder = device::host_path(expand_path(u"%app_path%"));
    std::filesystem::create_directories(folder + "/skins/bin");
    std::filesystem::copy_file(std::string(PARVELA_INSTALL_DIR) + "/skins/bin/default.skin", folder + "/skins/bin/default.skin");
    std::filesystem::copy_file(std::string(PARVELA_INSTALL_DIR) + "/english.lng", folder + "/english.lng");
}

// The program's screens on the phone: the application, the default skin in english, the chat
// store and the main screen shown; COM for the store's contacts.
struct ProgramScreens {
    ProgramScreens() { app.show_screen(main, false, false); }
    // The body runs before any member is destroyed, so both screens close while the application,
    // skin and store are still alive. Callers have opened a chat by then, as chat_screen() is
    // dereferenced.
    ~ProgramScreens()
    {
        app.close_screen(*main.chat_screen(), false);
        app.close_screen(main, false);
    }
    ProgramScreens(ProgramScreens const&) = delete;
    ProgramScreens& operator=(ProgramScreens const&) = delete;

    // Declared first so that COM is up before the store is built and is released after all the
    // other members are gone.
    struct Com {
        Com() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
        ~Com() { CoUninitialize(); }
    } com;
    Application app { u"Bench" };
    // Loads in its constructor, so the skin and the texts are in place before main, declared
    // later, is built on a reference to this object.
    struct Skin : PropertiesImpl {
        Skin()
        {
            Properties::load_skin(*this, u"%app_path%/skins/bin/default.skin", get_screen_metrics());
            reload(u"%app_path%/english.lng");
        }
    } properties;
    ChatStore store;
    FormMain main { properties };
};

// Each pass types one character and takes it out again, so every pass starts from the same 600
// characters and the work does not grow with the iteration count.
void ours_chat_keystroke(benchmark::State& state)
{
    bench::BenchPhone phone;
    install_program_files();
    {
        ProgramScreens run;
        run.main.open_chat(ContactPhone(u"+79001112233"));
        FormChat& screen = *run.main.chat_screen();
        screen.edit()->set_text(start_text);
        screen.edit()->take_focus();
        HWND box = run.app.window().edit_window();
        TextElement& counter = *screen.symbols();
        for (auto _ : state) {
            SendMessageW(box, WM_CHAR, u'b', 1);
            // The width is asked for after each character, to match the reference, which measures
            // its counter on each change.
            benchmark::DoNotOptimize(counter.cached_measure_x());
            SendMessageW(box, WM_CHAR, 8, 1);
            benchmark::DoNotOptimize(counter.cached_measure_x());
        }
        // After equal numbers of insertions and Backspaces the text must be back at its start; a
        // counter stuck on the 601st character would show 11 left instead of 12.
        if (screen.edit()->text() != start_text || counter.text() != u"4 SMS (12)")
            state.SkipWithError("the counter did not follow the box");
        // The edit gives up the focus before run's destructor closes the chat screen that owns it.
        run.app.set_edit_focus(nullptr, true);
    }
}

// The reference's counter: the GSM alphabet and its extension as bit tables over every unit.
struct GsmTables {
    GsmTables()
    {
        // Printable ASCII belongs to the GSM alphabet except the grave accent, 0x60, which is
        // taken out after the loop.
        for (char16_t c = 0x20; c < 0x7F; ++c)
            gsm.set(c);
        gsm.reset(0x60);
        for (char16_t c : u"\n\r\x0C\xA1\xA3\xA4\xA5\xA7\xBF\xC4\xC5\xC6\xC7\xC9\xD1\xD6\xD8\xDC\xDF\xE0\xE4\xE5\xE6\xE8\xE9"
                          u"\xEC\xF1\xF2\xF6\xF8\xF9\xFC\x393\x394\x398\x39B\x39E\x3A0\x3A3\x3A6\x3A8\x3A9\x20AC")
            gsm.set(c);
        // These characters cost two septets. Each is also in the gsm table, through the ASCII loop
        // or the list above, because that table alone decides whether a text counts as GSM.
        for (char16_t c : u"\x0C[\\]^{|}~\x20AC")
            extension.set(c);
    }
    std::bitset<65536> gsm;
    std::bitset<65536> extension;
};

// Built before the benchmarks run, so filling the tables is never timed. The counter and its width
// are globals because the window procedure writes them and the benchmark reads them after its
// loop.
GsmTables const g_tables;
std::u16string g_counter;
int g_counter_width = 0;

// Counts a text in septets while every unit is GSM, otherwise in UTF-16 units. 71 Cyrillic letters
// give 2 parts with 2 * 67 - 71 = 63 left; an empty text gives "1 SMS (160)".
void reference_count(char16_t const* text, int length, HDC dc)
{
    int septets = 0;
    bool gsm = true;
    // The loop stops at the first unit outside the alphabet. The septets summed so far are then
    // ignored and the plain length is used.
    for (int i = 0; i < length && gsm; ++i) {
        gsm = g_tables.gsm[text[i]];
        septets += g_tables.extension[text[i]] ? 2 : 1;
    }
    int const n = gsm ? septets : length;
    // A text that fits one message has the full 160 or 70; once it is split, each part loses room
    // to the header that joins the parts.
    int const single = gsm ? 160 : 70;
    int const part = gsm ? 153 : 67;
    // Rounds up: 612 septets give 764 / 153 = 4 parts with none left, 613 give 765 / 153 = 5 with
    // 152 left.
    int const parts = n <= single ? 1 : (n + part - 1) / part;
    int const room = (n <= single ? single : parts * part) - n;
    char line[64];
    int const written = std::snprintf(line, sizeof line, "%d SMS (%d)", parts, room);
    g_counter.assign(line, line + written);
    SIZE extent {};
    int fit = 0;
    // The maximum extent of 0 limits only fit; extent still receives the size of the whole string.
    GetTextExtentExPointW(dc, g_counter.c_str(), int(g_counter.size()), 0, &fit, nullptr, &extent);
    g_counter_width = int(extent.cx);
}

HDC g_reference_dc = nullptr;

LRESULT reference_parent(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE) {
        // Room for the 601 characters at the peak and the terminator; GetWindowTextW would cut a
        // longer text to 1,023 units.
        char16_t text[1024];
        int const length = GetWindowTextW(reinterpret_cast<HWND>(lparam), text, 1024);
        reference_count(text, length, g_reference_dc);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void reference_chat_keystroke(benchmark::State& state)
{
    bench::BenchPhone phone;
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = reference_parent;
    window_class.lpszClassName = u"BenchChatParent";
    RegisterClassW(&window_class);
    HWND parent = CreateWindowExW(0, u"BenchChatParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300, nullptr, nullptr, nullptr, nullptr);
    HWND box = CreateWindowExW(0, u"Edit", nullptr, WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 240, 60, parent, nullptr,
        nullptr, nullptr);
    // Set before the box gets its text, since the window procedure measures with this DC on every
    // EN_CHANGE.
    g_reference_dc = GetDC(parent);
    SetWindowTextW(box, start_text.c_str());
    // Puts the caret after the last character, so the typed one is appended and Backspace removes
    // that same one.
    SendMessageW(box, EM_SETSEL, 600, 600);
    SetFocus(box);
    for (auto _ : state) {
        SendMessageW(box, WM_CHAR, u'b', 1);
        SendMessageW(box, WM_CHAR, 8, 1);
    }
    if (g_counter != u"4 SMS (12)" || g_counter_width <= 0)
        state.SkipWithError("the parent did not count");
    // The DC goes back before its window is destroyed. Destroying the parent takes the edit box
    // with it, and the class can be unregistered only when no window of it is left.
    ReleaseDC(parent, g_reference_dc);
    DestroyWindow(parent);
    UnregisterClassW(u"BenchChatParent", nullptr);
}

constexpr int chat_messages = 2000;

// The phone's messages.db, read and written as a plain program would.
class PlainFlags {
public:
    // Collects the ids once, in ascending order, so messages added later are not seen. The timeout
    // lets a statement wait up to 5 seconds for a lock held by another connection, such as the
    // program's own store.
    explicit PlainFlags(std::string const& path)
    {
        sqlite3_open(path.c_str(), &m_db);
        sqlite3_busy_timeout(m_db, 5000);
        sqlite3_prepare_v2(m_db, "SELECT id FROM messages ORDER BY id", -1, &m_ids, nullptr);
        // The flags are the value stored under prop_id 3591; bit 0 set means read.
        sqlite3_prepare_v2(m_db, "SELECT value FROM props WHERE message = ?1 AND prop_id = 3591", -1, &m_read, nullptr);
        sqlite3_prepare_v2(m_db, "UPDATE props SET value = ?2 WHERE message = ?1 AND prop_id = 3591", -1, &m_write, nullptr);
        while (sqlite3_step(m_ids) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(m_ids, 0));
    }
    ~PlainFlags()
    {
        // Statements are finalized first, as sqlite3_close refuses to close a connection that
        // still has some.
        for (sqlite3_stmt* statement : { m_ids, m_read, m_write })
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    PlainFlags(PlainFlags const&) = delete;
    PlainFlags& operator=(PlainFlags const&) = delete;

    // Gives -1 for a message without a flags row. That has bit 0 set, so mark_all_read() passes
    // over such a message.
    std::int64_t flags(std::int64_t id)
    {
        sqlite3_bind_int64(m_read, 1, id);
        std::int64_t value = sqlite3_step(m_read) == SQLITE_ROW ? sqlite3_column_int64(m_read, 0) : -1;
        // Ends the read, so that it holds no lock on the file and the statement can be bound
        // again.
        sqlite3_reset(m_read);
        return value;
    }
    void set_flags(std::int64_t id, std::int64_t value)
    {
        // Outside a transaction each call commits by itself, so other connections see the change
        // at once. It only updates: an id without a flags row stays without one.
        sqlite3_bind_int64(m_write, 1, id);
        sqlite3_bind_int64(m_write, 2, value);
        sqlite3_step(m_write);
        sqlite3_reset(m_write);
    }
    // The last message unread again, as a new one arrives.
    void unread_last() { set_flags(ids.back(), flags(ids.back()) & ~std::int64_t(1)); }
    // Every message read: the flags of each read, the changed ones written; how many changed.
    int mark_all_read()
    {
        int changed = 0;
        for (std::int64_t id : ids) {
            std::int64_t const value = flags(id);
            if ((value & 1) == 0) {
                // Only bit 0 changes and the other flags are kept: 6 becomes 7.
                set_flags(id, value | 1);
                ++changed;
            }
        }
        return changed;
    }

    std::vector<std::int64_t> ids;

private:
    sqlite3* m_db { nullptr };
    sqlite3_stmt* m_ids { nullptr };
    sqlite3_stmt* m_read { nullptr };
    sqlite3_stmt* m_write { nullptr };
};

void deliver_chat()
{
    // One sender for all, so they make one chat, with times rising by 60,000 from each message to
    // the next.
    for (int i = 0; i < chat_messages; ++i)
        device::deliver_sms(u"+79001112233", u"", u"message " + std::u16string(1, char16_t(u'a' + i % 26)),
            1700000000000 + std::int64_t(i) * 60000);
}

void ours_chat_mark_read(benchmark::State& state)
{
    bench::BenchPhone phone;
    install_program_files();
    deliver_chat();
    {
        ProgramScreens run;
        ChatStore& store = run.store;
        store.update_chats(false, false);
        run.main.open_chat(ContactPhone(u"+79001112233"));
        FormChat& screen = *run.main.chat_screen();
        Chat& chat = *screen.chat();
        // A second connection to the same file, used to make a message unread behind the store's
        // back and to check the result at the end.
        PlainFlags plain(phone.system_file("messages.db"));
        for (auto _ : state) {
            state.PauseTiming();
            // The arrival is staged: the last stored message turns unread, the chat's count
            // follows, and a copy of its entry serves as the new row. The store does not grow, so
            // every pass handles the same 2,000 messages.
            plain.unread_last();
            chat.unread = 1;
            chat.messages.push_back(chat.messages.back());
            state.ResumeTiming();
            // The index is that of the copy just added, 2,000 in a list of 2,001.
            store.notify_listeners(ChatEvent { chat_event_message_added, int32_t(chat.messages.size()) - 1, &chat });
            state.PauseTiming();
            // Takes the copy out and sets the list back to 2,000 rows, so the next pass starts
            // from the same state.
            chat.messages.pop_back();
            screen.list()->set_count(int(chat.messages.size()));
            state.ResumeTiming();
        }
        // Checks both sides of the result: the count in memory, and the file, where a return of 0
        // means no message was still unread.
        if (chat.unread != 0 || plain.mark_all_read() != 0)
            state.SkipWithError("the chat was not marked read");
    }
}

void reference_chat_mark_read(benchmark::State& state)
{
    bench::BenchPhone phone;
    deliver_chat();
    PlainFlags plain(phone.system_file("messages.db"));
    // Clears any unread flags left by delivery, so that each timed pass finds exactly one message
    // to change.
    plain.mark_all_read();
    for (auto _ : state) {
        state.PauseTiming();
        plain.unread_last();
        state.ResumeTiming();
        if (plain.mark_all_read() != 1) {
            state.SkipWithError("no message changed");
            break;
        }
    }
}

bench::Comparison chat_mark_read("chat_mark_read", ours_chat_mark_read, reference_chat_mark_read);

std::u16string const send_body = u"hello there";

// The phone's tmail.exe, the device tool, as `device init` links it; its host path.
std::string link_tmail()
{
    // The link's folder must exist first, and create_symlink throws if the link is already there,
    // so this is called once for a phone.
    std::string const tmail = device::host_path(u"\\Windows\\tmail.exe");
    std::filesystem::create_directories(std::filesystem::path(tmail).parent_path());
    std::filesystem::create_symlink(PARVELA_DEVICE_TOOL, tmail);
    return tmail;
}

void ours_chat_send(benchmark::State& state)
{
    bench::BenchPhone phone;
    install_program_files();
    link_tmail();
    // The reference sets the same transport mode, so the started program behaves alike on both
    // sides.
    device::set_config("sms_transport", "hold");
    {
        ProgramScreens run;
        ChatStore& store = run.store;
        store.add_phone_entry(ContactPhone(u"Boris", u"+79005556677", u"mobile", 7));
        run.main.open_chat(ContactPhone(u"+79001112233"));
        // Marks every entry of the phone index as matched; the one added above becomes the second
        // recipient beside the open chat's number.
        for (std::size_t i = 0; i < store.phone_index().entries().size(); ++i)
            store.phone_index().set_match(i, true);
        FormChat& screen = *run.main.chat_screen();
        for (auto _ : state) {
            state.PauseTiming();
            screen.edit()->set_text(send_body);
            state.ResumeTiming();
            screen.on_click(*screen.btn_send(), ButtonEvent {});
            // An emptied box is the sign that the message was accepted; text still in it ends the
            // run with an error.
            if (!screen.edit()->text().empty()) {
                state.SkipWithError("the message was not sent");
                break;
            }
        }
    }
}

void reference_chat_send(benchmark::State& state)
{
    bench::BenchPhone phone;
    device::set_config("sms_transport", "hold");
    { SmsStore opened; } // the store's folders made, as the program's first logon does
    sqlite3* db = nullptr;
    sqlite3_open(phone.system_file("messages.db").c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* message = nullptr;
    sqlite3_stmt* placement = nullptr;
    sqlite3_stmt* prop = nullptr;
    sqlite3_stmt* recipient = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO messages(folder) VALUES(?1)", -1, &message, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO placements(message, folder) VALUES(?1, ?2)", -1, &placement, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO props(message, prop_id, tag, value) VALUES(?1, ?2, ?3, ?4)", -1, &prop, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO recipients(message, position, seq, tag, value) VALUES(?1, ?2, ?3, ?4, ?5)", -1,
        &recipient, nullptr);
    std::string const tmail = link_tmail();
    // The child gets this variable as its whole environment, which points it at this run's phone.
    // Both strings outlive the loop, since argv and envp hold only pointers into them.
    std::string const root = "DEVICE_ROOT=" + phone.root();
    char* const argv[] = { const_cast<char*>(tmail.c_str()), const_cast<char*>("-RunInBKG"), nullptr };
    char* const envp[] = { const_cast<char*>(root.c_str()), nullptr };
    char const* const parties[] = { "+79001112233", "+79005556677" };
    for (auto _ : state) {
        // Takes the write lock at once and makes one commit of all 14 rows: the message, its
        // placement, 6 properties and 6 recipient rows.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_int64(message, 1, 4);
        sqlite3_step(message);
        sqlite3_reset(message);
        // Read before the next insert, which would replace the last row id with its own.
        std::int64_t const id = sqlite3_last_insert_rowid(db);
        sqlite3_bind_int64(placement, 1, id);
        sqlite3_bind_int64(placement, 2, 4);
        sqlite3_step(placement);
        sqlite3_reset(placement);
        for (int p = 0; p < 6; ++p) {
            sqlite3_bind_int64(prop, 1, id);
            sqlite3_bind_int64(prop, 2, 0x0E00 + p);
            // The property id goes in the upper 16 bits and 0x1F in the lower, so p = 1 gives
            // 0x0E01001F.
            sqlite3_bind_int64(prop, 3, (0x0E00 + p) << 16 | 0x1F);
            // The length is in bytes: 11 UTF-16 units make 22. SQLITE_STATIC makes no copy, which
            // is fine as send_body lives for the whole run.
            sqlite3_bind_blob(prop, 4, send_body.data(), int(send_body.size() * 2), SQLITE_STATIC);
            sqlite3_step(prop);
            sqlite3_reset(prop);
        }
        for (int r = 0; r < 2; ++r) {
            for (int t = 0; t < 3; ++t) {
                sqlite3_bind_int64(recipient, 1, id);
                sqlite3_bind_int64(recipient, 2, r);
                sqlite3_bind_int64(recipient, 3, t);
                sqlite3_bind_int64(recipient, 4, 0x3001001F + t);
                sqlite3_bind_text(recipient, 5, parties[r], -1, SQLITE_STATIC);
                sqlite3_step(recipient);
                sqlite3_reset(recipient);
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        pid_t child = 0;
        if (posix_spawn(&child, tmail.c_str(), nullptr, nullptr, argv, envp) != 0) {
            state.SkipWithError("tmail.exe did not start");
            break;
        }
        // The timing covers the start of the process, not its work. Waiting here also reaps the
        // child, so none piles up or runs into the next pass.
        state.PauseTiming();
        waitpid(child, nullptr, 0);
        state.ResumeTiming();
    }
    // Reached after a failed start too, since the loop is left with break; the statements go
    // before the connection.
    for (sqlite3_stmt* statement : { message, placement, prop, recipient })
        sqlite3_finalize(statement);
    sqlite3_close(db);
}

bench::Comparison chat_send("chat_send", ours_chat_send, reference_chat_send);

bench::Comparison chat_keystroke("chat_keystroke", ours_chat_keystroke, reference_chat_keystroke);

} // namespace
