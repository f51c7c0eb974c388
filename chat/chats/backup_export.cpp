// Writing the backup: the document is streamed beside the old backup as ".new", one message at
// a time, and moved in only when every byte is written, so a failed save keeps the old backup.
#include <chat/chats/backup_file.h>
#include <chat/chats/backup_locations.h>
#include <chat/chats/chat_store.h>

#include <chat/contacts/phone_number.h>

#include <foundation/log/log.h>
#include <foundation/path/file_info.h>
#include <foundation/path/file_ops.h>
#include <foundation/path/path_text.h>
#include <foundation/path/replace_file.h>
#include <foundation/time/file_time.h>
#include <foundation/xml/xml_file_writer.h>

namespace {

char16_t const xhtml_namespace[] = u"http://www.w3.org/1999/xhtml";

void write_text_element(XmlFileWriter& out, std::u16string_view name, std::u16string const& text)
{
    out.open_element(name);
    out.text(backup_text(text));
    out.close_element();
}

// html, head with its meta and title; the body left open.
void open_page(XmlFileWriter& out)
{
    out.open_element(u"html");
    out.attribute(u"xmlns", xhtml_namespace);
    out.open_element(u"head");
    out.open_element(u"meta");
    out.attribute(u"http-equiv", u"Content-Type");
    out.attribute(u"content", u"text/html;charset=utf-16");
    out.close_element();
    write_text_element(out, u"title", u"Parvela backup");
    out.close_element();
    out.open_element(u"body");
}

void write_header(XmlFileWriter& out, Chat const& chat)
{
    out.open_element(u"p");
    out.attribute(u"title", backup_text(chat.name));
    out.attribute(u"number", backup_text(chat.number));
    write_text_element(out, u"b", join_name_and_number(chat.name, chat.number) + u" " + chat.label);
    out.close_element();
}

void write_message(XmlFileWriter& out, int32_t folder, MessageContents const& contents)
{
    out.open_element(u"p");
    out.attribute(u"folder", folder);
    out.attribute(u"time", filetime_to_unix_ms(contents.time));
    out.attribute(u"body", backup_text(contents.body));
    out.attribute(u"flag", static_cast<int>(contents.flags));
    out.text(backup_text(backup_folder_marker(folder) + u" " + contents.time_text + u" " + contents.body));
    out.close_element();
}

} // namespace

std::u16string ChatStore::export_backup()
{
    std::vector<std::u16string> const locations = backup_locations();
    std::u16string const& folder = locations.back();
    std::u16string const target = join_path(folder, backup_file_name);
    std::u16string const written = join_path(folder, backup_new_file_name);
    create_directories(folder);
    remove_file(written);

    bool good = false;
    {
        // Each message goes to the file as it is read: a message not loaded yet is read for the
        // file alone and stays unloaded in its chat.
        XmlFileWriter out(written);
        open_page(out);
        MessageContents scratch;
        for (auto const& chat : m_chats) {
            if (chat->messages.empty())
                continue;
            out.open_element(u"p");
            write_header(out, *chat);
            std::u16string date;
            for (ChatMessage const& message : chat->messages) {
                MessageContents const* contents = contents_for_reading(message, scratch);
                if (!contents)
                    continue;
                if (contents->date_text != date) {
                    date = contents->date_text;
                    write_text_element(out, u"p", date);
                }
                write_message(out, message.folder, *contents);
            }
            out.close_element();
        }
        good = out.finish();
    }
    if (!good || !replace_file(written, target)) {
        remove_file(written);
        get_log() << u"export_backup failed {" << target << u"}\n";
        return std::u16string();
    }
    // Only one backup is kept among the locations.
    for (auto const& location : locations) {
        if (location != folder)
            remove_file(join_path(location, backup_file_name));
    }
    return target;
}

std::u16string ChatStore::find_backup()
{
    std::vector<std::u16string> const locations = backup_locations();
    for (auto location = locations.rbegin(); location != locations.rend(); ++location) {
        std::u16string const path = join_path(*location, backup_file_name);
        if (FileInfo(path).exists())
            return path;
    }
    return std::u16string();
}
