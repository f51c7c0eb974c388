// The backup: the transcript written, where it goes, a failed save keeping the old backup, and
// the restore that checks the whole file and changes nothing unless every message is made.
#include "chat_store_fixture.h"

#include <chat/chats/backup_file.h>

#include <foundation/log/log.h>
#include <foundation/registry/registry.h>
#include <foundation/time/file_time.h>
#include <foundation/xml/xml.h>

#include <device/control.h>
#include <device/mapi_control.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace chat_test {
namespace {

constexpr std::int64_t day_ms = 24 * 3600 * 1000LL;
// 14 January 2024 and 14 July 2024, 12:00 UTC: winter and summer time.
constexpr std::int64_t winter_ms = 1705233600000;
constexpr std::int64_t summer_ms = 1720958400000;

std::string narrow(std::u16string const& text)
{
    std::string out;
    for (char16_t unit : text)
        out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    return out;
}

class BackupTest : public ChatStoreTest {
protected:
    // The phone's messages as "folder|flags|time|party|body", sorted.
    static std::vector<std::string> snapshot()
    {
        std::vector<std::string> lines;
        for (auto const& sms : device::list_sms().value_or(std::vector<device::StoredSms> {})) {
            std::u16string party = sms.sender.address;
            for (auto const& recipient : sms.recipients)
                party += u">" + recipient.address;
            lines.push_back(sms.folder + "|" + std::to_string(sms.flags) + "|" + std::to_string(sms.time_ms) + "|"
                + narrow(party) + "|" + narrow(sms.body) + (sms.submitted ? "|submitted" : ""));
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Two chats: one with messages on two days (incoming and in the outbox), one nameless.
    ChatStore& filled()
    {
        deliver(u"+4915111", u"first day", winter_ms);
        deliver(u"+4915111", u"same day", winter_ms + 60000);
        store_sent(folder_outbox, { u"+4915111" }, u"next day", winter_ms + day_ms);
        store_sent(folder_sent, { u"+4930222" }, u"to a nameless number", summer_ms);
        ChatStore& chats = open_store();
        chats.update_chats(false, false);
        return chats;
    }

    void write_file(std::u16string const& path, std::string const& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(device.host(path)).parent_path());
        std::ofstream(device.host(path), std::ios::binary) << bytes;
    }
    // UTF-16LE with the mark.
    static std::string utf16(std::u16string const& text)
    {
        std::string bytes = "\xFF\xFE";
        for (char16_t unit : text) {
            bytes.push_back(static_cast<char>(unit & 0xFF));
            bytes.push_back(static_cast<char>(unit >> 8));
        }
        return bytes;
    }
    std::string read_file(std::u16string const& path)
    {
        std::ifstream in(device.host(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(std::u16string const& path) { return std::filesystem::exists(device.host(path)); }

    // Every message deleted.
    static void clear_messages()
    {
        SmsStore store;
        std::string const folders[] = { "inbox", "sent", "drafts", "outbox" };
        for (int32_t folder = 0; folder < folder_count; ++folder) {
            for (auto const& sms : listed(folders[folder])) {
                SmsMessage doomed;
                doomed.entry_id = blob(sms.entry_id);
                store.folder(folder).delete_sms(doomed);
            }
        }
    }

    static std::u16string attribute(XmlNode const& node, std::u16string const& name)
    {
        std::u16string text = u"-";
        get_attribute_text(node, name, text);
        return text;
    }
    static std::u16string text_of(XmlNode const& node)
    {
        XmlNode text = xml_child_at(node, 0);
        VARIANT value;
        if (!text || text->get_nodeValue(&value) != S_OK)
            return u"-";
        std::u16string result(value.bstrVal ? value.bstrVal : u"");
        VariantClear(&value);
        return result;
    }
};

std::u16string const my_backup = u"\\My Documents\\Parvela backup.html";

TEST_F(BackupTest, ExportWritesEveryChatAsATranscript)
{
    ChatStore& chats = filled();
    // A chat without messages is left out.
    chats.chats().push_back(std::make_unique<Chat>());
    ASSERT_EQ(chats.export_backup(), my_backup);

    std::string const bytes = read_file(my_backup);
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.find(std::string("<\0?\0", 4)), std::string::npos) << "no declaration";

    XmlNode const html = find_xml_child(load_xml(my_backup), u"html");
    EXPECT_EQ(attribute(html, u"xmlns"), u"http://www.w3.org/1999/xhtml");
    XmlNode const head = find_xml_child(html, u"head");
    EXPECT_EQ(attribute(find_xml_child(head, u"meta"), u"content"), u"text/html;charset=utf-16");
    EXPECT_EQ(text_of(find_xml_child(head, u"title")), u"Parvela backup");
    XmlNode const body = find_xml_child(html, u"body");
    ASSERT_EQ(xml_child_count(body), 2);

    // Newest chat first: the nameless one, then the one with two days.
    XmlNode const nameless = xml_child_at(body, 0);
    XmlNode const header = xml_child_at(nameless, 0);
    EXPECT_EQ(attribute(header, u"title"), u"");
    EXPECT_EQ(attribute(header, u"number"), u"+4930222");
    EXPECT_EQ(text_of(find_xml_child(header, u"b")), u"+4930222 ");

    XmlNode const busy = xml_child_at(body, 1);
    std::vector<std::string> shape;
    for (int i = 1; i < xml_child_count(busy); ++i) {
        XmlNode const p = xml_child_at(busy, i);
        std::u16string const folder = attribute(p, u"folder");
        shape.push_back(folder == u"-" ? "date" : narrow(folder + u" " + attribute(p, u"flag") + u" " + text_of(p)));
    }
    ASSERT_EQ(shape.size(), 5u);
    EXPECT_EQ(shape[0], "date");
    EXPECT_EQ(shape[1].substr(0, 9), "0 0 [->] ");
    EXPECT_EQ(shape[3], "date");
    EXPECT_EQ(shape[4].substr(0, 10), "3 33 [<<] ");
    EXPECT_EQ(shape[4].substr(shape[4].size() - 8), "next day");
    XmlNode const outgoing = xml_child_at(busy, 5);
    EXPECT_EQ(attribute(outgoing, u"body"), u"next day");
    // The local time the chat holds, in milliseconds.
    ChatMessage const& stored = chat(u"+4915111").messages.back();
    std::string const local = std::to_string(filetime_to_unix_ms(stored.contents().time));
    EXPECT_EQ(attribute(outgoing, u"time"), std::u16string(local.begin(), local.end()));
}

TEST_F(BackupTest, CodeUnitsXmlCannotHoldBecomeReplacementCharacters)
{
    std::u16string body = u"a\x01 b\xFFFE c";
    body.push_back(static_cast<char16_t>(0xD800));
    body += u" \U0001F600\tend";
    deliver(u"+4915111", body, winter_ms);
    ChatStore& chats = open_store();
    chats.update_chats(false, false);
    ASSERT_EQ(chats.export_backup(), my_backup);
    std::vector<RestoredMessage> messages;
    ASSERT_TRUE(read_backup_file(my_backup, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message.body, u"a\xFFFD b\xFFFD c\xFFFD \U0001F600\tend");
}

TEST_F(BackupTest, RestoreBringsBackEveryMessageAcrossSeasons)
{
    test::use_central_european_time();
    ChatStore& chats = filled();
    std::vector<std::string> const before = snapshot();
    ASSERT_EQ(chats.export_backup(), my_backup);

    // The store changes: one message more, one less.
    deliver(u"+4915999", u"after the backup", summer_ms);
    auto const inbox = device::list_sms("inbox").value();
    device::move_sms(inbox.front().entry_id, "drafts");
    chats.update_chats(false, false);

    EXPECT_TRUE(chats.restore_backup(chats.find_backup()));
    EXPECT_TRUE(chats.chats().empty());
    for (int32_t folder = 0; folder < folder_count; ++folder)
        EXPECT_EQ(chats.known_count(folder), -1) << folder;
    EXPECT_EQ(snapshot(), before);
    chats.update_chats(false, false);
    EXPECT_EQ(chats.chats().size(), 2u);
    // Nothing restored is submitted, so the transport sends nothing.
    ASSERT_TRUE(device::run_transport(false).has_value());
    EXPECT_TRUE(device::run_transport(false)->sent.empty());
    EXPECT_TRUE(chats.restore_backup(u"") == false);
}

TEST_F(BackupTest, ExportingTwiceLeavesOneFileAndNoLeftover)
{
    ChatStore& chats = filled();
    write_file(u"\\My Documents\\Parvela backup.html.new", "left by a crash");
    ASSERT_EQ(chats.export_backup(), my_backup);
    EXPECT_FALSE(exists(u"\\My Documents\\Parvela backup.html.new"));
    ASSERT_EQ(chats.export_backup(), my_backup);
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(device.host(u"\\My Documents")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string> { "Parvela backup.html" });
}

TEST_F(BackupTest, TheBackupGoesToTheLastCardWithRoomOfItsOwn)
{
    struct Card {
        char const* name;
        char const* sizes;
    };
    struct Case {
        char const* what;
        std::vector<Card> cards;
        char const* main_free;
        std::u16string expected;
    };
    Case const cases[] = {
        { "no card", {}, "50000000", my_backup },
        { "a card with room", { { "Storage Card", "2000000 4000000" } }, "50000000",
            u"\\Storage Card\\My Documents\\Parvela backup.html" },
        { "a full card", { { "Storage Card", "1000000 4000000" } }, "50000000", my_backup },
        { "a low main store", { { "Storage Card", "2000000 4000000" } }, "1000",
            u"\\Storage Card\\My Documents\\Parvela backup.html" },
        { "the card holding My Documents", { { "My Documents", "9000000 9000000" } }, "50000000", my_backup },
        { "a card named as a prefix of it", { { "My Documents", "9000000 9000000" }, { "My", "9000000 9000000" } },
            "50000000", u"\\My\\My Documents\\Parvela backup.html" },
    };
    ChatStore& chats = filled();
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        device::set_config("main_free", c.main_free);
        for (auto const& card : c.cards) {
            std::string const name = card.name;
            std::filesystem::create_directories(device.host(u"\\" + std::u16string(name.begin(), name.end())));
            device::set_config(std::string("card.") + card.name, card.sizes);
        }
        EXPECT_EQ(chats.export_backup(), c.expected);
        EXPECT_EQ(chats.find_backup(), c.expected);
        for (auto const& card : c.cards)
            device::set_config(std::string("card.") + card.name, "");
        std::filesystem::remove(device.host(c.expected));
    }
}

TEST_F(BackupTest, MessagesFromTheCacheAreWrittenAsLoadedOnesAndComeBackFromTheRestore)
{
    // Texts the file must escape, pairs, and a body over two days in one chat.
    std::u16string const awkward = u"a&b <c> \"d\" 'e'\tf\ng \U0001F600 \x0416\x0438\x0437\x043D\x044C";
    deliver(u"+4915111", awkward, winter_ms);
    deliver(u"+4915111", u"]]> &amp; <!-- -->", winter_ms + 60000);
    store_sent(folder_outbox, { u"+4915111" }, awkward + u" back", winter_ms + day_ms);
    store_sent(folder_sent, { u"+4930222" }, u"", summer_ms);
    ChatStore& loaded = open_store();
    loaded.update_chats(false, false);
    ASSERT_EQ(loaded.export_backup(), my_backup);
    std::string const from_loaded = read_file(my_backup);
    std::vector<std::string> const before = snapshot();

    // A new store holds the messages of the cache file as ids only.
    ChatStore& cached = open_store();
    cached.update_chats(false, false);
    auto unloaded = [this] {
        std::size_t count = 0;
        for (auto const& key : keys()) {
            for (ChatMessage const& message : chat(key).messages)
                count += is_loaded(message) ? 0 : 1;
        }
        return count;
    };
    ASSERT_EQ(unloaded(), 4u);
    ASSERT_EQ(cached.export_backup(), my_backup);
    EXPECT_TRUE(read_file(my_backup) == from_loaded) << "the same bytes from messages read for the file";
    EXPECT_EQ(unloaded(), 4u) << "the backup keeps nothing it read";

    std::vector<RestoredMessage> messages;
    ASSERT_TRUE(read_backup_file(my_backup, messages));
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[1].message.body, awkward);
    EXPECT_EQ(messages[3].message.body, awkward + u" back");
    clear_messages();
    EXPECT_TRUE(cached.restore_backup(my_backup));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BackupTest, AFailedSaveKeepsTheOldBackup)
{
    deliver(u"+4915111", std::u16string(300, u'x'), winter_ms);
    for (int i = 0; i < 200; ++i)
        store_sent(folder_sent, { u"+4915111" }, std::u16string(300, u'y'), winter_ms + i * 1000);
    ChatStore& chats = open_store();
    chats.update_chats(false, false);
    ASSERT_EQ(chats.export_backup(), my_backup);
    std::string const old = read_file(my_backup);
    ASSERT_GT(old.size(), 200000u) << "more than one write";
    store_sent(folder_sent, { u"+4915111" }, u"newer", summer_ms);
    chats.update_chats(false, false);
    new_log();

    struct Case {
        char const* what;
        char const* call;
        int after;
    };
    Case const cases[] = { { "at its start", "CreateFileW", 0 }, { "moving it in", "MoveFileW", 1 },
        { "halfway", "WriteFile", 1 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // The log writes through WriteFile too: it is off while the save's writes are counted.
        bool const quiet = std::string(c.call) == "WriteFile";
        if (quiet) {
            reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 0);
            get_log();
        }
        device::fail(c.call, 1, c.after);
        EXPECT_EQ(chats.export_backup(), u"");
        EXPECT_EQ(device::call_count(c.call) > 0, true);
        device::clear_failures();
        if (quiet) {
            reg_set_dword(u"HKEY_CURRENT_USER\\Software\\Quor", u"Log", 1);
            get_log();
        }
        EXPECT_EQ(chats.find_backup(), my_backup);
        EXPECT_TRUE(read_file(my_backup) == old) << "the old backup changed";
        EXPECT_FALSE(exists(u"\\My Documents\\Parvela backup.html.new"));
        if (!quiet) {
            EXPECT_NE(new_log().find("export_backup failed {\\My Documents\\Parvela backup.html}\n"), std::string::npos);
        }
    }
}

TEST_F(BackupTest, ARestoreThatCannotMakeEveryMessageChangesNothing)
{
    for (int i = 0; i < 1000; ++i)
        store_sent(folder_sent, { u"+4915100" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) }, u"message",
            winter_ms + i * 1000);
    ChatStore& chats = open_store();
    chats.update_chats(false, false);
    ASSERT_EQ(chats.export_backup(), my_backup);
    std::vector<std::string> const before = snapshot();
    ASSERT_EQ(before.size(), 1000u);
    device::reset_call_counts();

    // The update before the creation logs on first; the fresh store's log-on fails.
    device::fail("MAPILogonEx", 1, 1);
    EXPECT_FALSE(chats.restore_backup(my_backup));
    EXPECT_EQ(device::call_count("MAPILogonEx"), 2u);
    EXPECT_EQ(snapshot(), before);

    device::fail("IMAPIFolder::CreateMessage", 1, 100);
    EXPECT_FALSE(chats.restore_backup(my_backup));
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(chats.chats().empty());
}

TEST_F(BackupTest, CraftedFilesAreReadOrRefusedWhole)
{
    std::u16string const header = u"<html><body><p><p title=\"Ann\" number=\"+4915111\"/>";
    std::u16string const tail = u"</p></body></html>";
    auto message = [](std::u16string const& attributes) { return u"<p " + attributes + u"/>"; };
    std::u16string const good = message(u"folder=\"0\" time=\"1705233600000\" body=\"kept\" flag=\"1\"");
    std::u16string deep;
    for (int i = 0; i < 5000; ++i)
        deep += u"<p>";
    struct Case {
        char const* what;
        std::string bytes;
        bool restored;
        std::vector<std::string> messages; // the store afterwards when restored
    };
    std::string const kept = "inbox|1|1705233600000|+4915111|kept";
    Case const cases[] = {
        { "not XML", "hello", false, {} },
        { "UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + narrow(header + good + tail), true, { kept } },
        { "UTF-16BE", [&] {
              std::string be = "\xFE\xFF";
              for (char16_t unit : header + good + tail) {
                  be.push_back(static_cast<char>(unit >> 8));
                  be.push_back(static_cast<char>(unit & 0xFF));
              }
              return be;
          }(), true, { kept } },
        { "no html", utf16(u"<body>" + good + u"</body>"), false, {} },
        { "no body", utf16(u"<html>" + good + u"</html>"), false, {} },
        { "pretty-printed with comments", utf16(u"<html>\r\n <!-- a -->\r\n <body>\r\n  <!-- b -->\r\n  <p>\r\n   <!-- c -->"
              u"\r\n   <p title=\"Ann\" number=\"+4915111\"/>\r\n   <p>date</p>\r\n   " + good + u"\r\n  </p>\r\n </body>\r\n</html>\r\n"),
            true, { kept } },
        { "an internal entity", utf16(u"<!DOCTYPE html [<!ENTITY e \"x\">]>" + header + message(u"folder=\"0\" time=\"1\" body=\"&e;\" flag=\"0\"") + tail), false, {} },
        { "an external entity", utf16(u"<!DOCTYPE html [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + header
              + message(u"folder=\"0\" time=\"1\" body=\"x\" flag=\"0\"") + u"<p>&e;</p>" + tail), false, {} },
        { "deep nesting", utf16(u"<html><body>" + deep), false, {} },
        { "missing attributes, 12abc, huge times, folder 7", utf16(header + message(u"time=\"1\" body=\"x\" flag=\"0\"")
              + message(u"folder=\"0\" body=\"x\" flag=\"0\"") + message(u"folder=\"0\" time=\"1\" flag=\"0\"")
              + message(u"folder=\"0\" time=\"1\" body=\"x\"") + message(u"folder=\"7\" time=\"1\" body=\"x\" flag=\"0\"")
              + message(u"folder=\"0\" time=\"99999999999999999999\" body=\"x\" flag=\"0\"")
              + message(u"folder=\"0\" time=\"-99999999999999999\" body=\"x\" flag=\"0\"")
              + message(u"folder=\" 1abc\" time=\"12abc\" body=\"odd\" flag=\"4294967295\"") + tail),
            true, { "sent|43|12|>+4915111|odd" } },
        { "chat paragraphs without a readable message", utf16(header + message(u"folder=\"x\"") + tail), false, {} },
        { "no chat paragraphs", utf16(u"<html><body><!-- none --></body></html>"), true, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        deliver(u"+4930222", u"stays unless restored", winter_ms);
        ChatStore& chats = open_store();
        chats.update_chats(false, false);
        std::vector<std::string> const before = snapshot();
        write_file(u"\\My Documents\\crafted.html", c.bytes);
        EXPECT_EQ(chats.restore_backup(u"\\My Documents\\crafted.html"), c.restored);
        if (c.restored)
            EXPECT_EQ(snapshot(), c.messages);
        else
            EXPECT_EQ(snapshot(), before);
        close_store();
        clear_messages();
    }
}

TEST_F(BackupTest, FilesOverTheLimitsAreRefusedWhole)
{
    deliver(u"+4930222", u"stays", winter_ms);
    ChatStore& chats = open_store();
    chats.update_chats(false, false);
    std::vector<std::string> const before = snapshot();

    std::u16string many = u"<html><body><p><p/>";
    for (std::size_t i = 0; i <= max_backup_messages; ++i)
        many += u"<p folder=\"0\"/>";
    write_file(u"\\many.html", utf16(many + u"</p></body></html>"));
    EXPECT_FALSE(chats.restore_backup(u"\\many.html"));

    std::string big = utf16(u"<html><body><p><p/><p folder=\"0\" time=\"1\" flag=\"0\" body=\"");
    big.append(max_backup_file_bytes, 'a');
    write_file(u"\\big.html", big + utf16(u"\"/></p></body></html>").substr(2));
    EXPECT_FALSE(chats.restore_backup(u"\\big.html"));
    EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace chat_test
