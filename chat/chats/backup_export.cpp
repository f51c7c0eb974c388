// Writing the backup: the document is saved beside the old backup as ".new" and moved in only
// when every byte is written, so a failed save keeps the old backup.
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

namespace {

char16_t const xhtml_namespace[] = u"http://www.w3.org/1999/xhtml";

// An element with its text; null when either fails.
XmlNode append_text_element(XmlNode const& parent, std::u16string const& name, std::u16string const& text)
{
    XmlNode element = append_xml_element(parent, name);
    if (!element || !set_xml_text(element, backup_text(text)))
        return XmlNode();
    return element;
}

// html, head with its meta and title; the body, or null.
XmlNode append_page(XmlNode const& document)
{
    XmlNode html = append_xml_element(document, u"html");
    XmlNode head = append_xml_element(html, u"head");
    XmlNode meta = append_xml_element(head, u"meta");
    if (!set_attribute(html, u"xmlns", xhtml_namespace) || !set_attribute(meta, u"http-equiv", u"Content-Type")
        || !set_attribute(meta, u"content", u"text/html;charset=utf-16")
        || !append_text_element(head, u"title", u"Parvela backup"))
        return XmlNode();
    return append_xml_element(html, u"body");
}

bool append_header(XmlNode const& chat_paragraph, Chat const& chat)
{
    XmlNode header = append_xml_element(chat_paragraph, u"p");
    return set_attribute(header, u"title", backup_text(chat.name)) && set_attribute(header, u"number", backup_text(chat.number))
        && append_text_element(header, u"b", join_name_and_number(chat.name, chat.number) + u" " + chat.label);
}

bool append_message(XmlNode const& chat_paragraph, ChatMessage const& message)
{
    XmlNode paragraph = append_text_element(chat_paragraph, u"p",
        backup_folder_marker(message.folder) + u" " + message.contents().time_text + u" " + message.contents().body);
    return set_attribute(paragraph, u"folder", message.folder)
        && set_attribute(paragraph, u"time", filetime_to_unix_ms(message.contents().time))
        && set_attribute(paragraph, u"body", backup_text(message.contents().body))
        && set_attribute(paragraph, u"flag", static_cast<int>(message.contents().flags));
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

    XmlNode document = new_xml();
    XmlNode body = append_page(document);
    bool good = static_cast<bool>(body);
    for (auto const& chat : m_chats) {
        if (!good)
            break;
        if (chat->messages.empty())
            continue;
        XmlNode chat_paragraph = append_xml_element(body, u"p");
        good = append_header(chat_paragraph, *chat);
        std::u16string date;
        for (ChatMessage& message : chat->messages) {
            if (!good)
                break;
            if (!ensure_loaded(message))
                continue;
            if (message.contents().date_text != date) {
                date = message.contents().date_text;
                good = static_cast<bool>(append_text_element(chat_paragraph, u"p", date));
            }
            good = good && append_message(chat_paragraph, message);
        }
    }
    if (!good || !save_xml(document, written) || !replace_file(written, target)) {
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
