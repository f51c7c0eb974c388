// Reading the backup file into a list of messages, checked whole before anything is changed.
#include <chat/chats/backup_file.h>

#include <foundation/log/log.h>
#include <foundation/path/file_info.h>
#include <foundation/text/convert.h>
#include <foundation/time/file_time.h>

char16_t const backup_file_name[] = u"Parvela backup.html";
char16_t const backup_new_file_name[] = u"Parvela backup.html.new";

// Units are replaced one for one, so the length never changes and text with nothing to replace
// comes back as it was.
std::u16string backup_text(std::u16string const& text)
{
    std::u16string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        char16_t const unit = out[i];
        bool const high = unit >= 0xD800 && unit < 0xDC00;
        bool const low = unit >= 0xDC00 && unit < 0xE000;
        // A high surrogate with a low one behind it is stepped over whole, so the low half is not
        // tested by itself: D83D DE00 stays, while D83D 0041 becomes FFFD 0041.
        if (high && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] < 0xE000) {
            ++i;
            continue;
        }
        bool const control = unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r';
        if (control || high || low || unit == 0xFFFE || unit == 0xFFFF)
            out[i] = u'\xFFFD';
    }
    return out;
}

// The reference is to a static string and outlives the call. A folder outside the range gives the
// empty string instead of an index past the array.
std::u16string const& backup_folder_marker(int32_t folder)
{
    static std::u16string const markers[folder_count] = { u"[->]", u"[<-]", u"[x]", u"[<<]" };
    static std::u16string const none;
    return folder >= 0 && folder < folder_count ? markers[folder] : none;
}

namespace {

bool is_element(XmlNode const& node) { return static_cast<bool>(XmlElement(node)); }

// A text attribute within the length limit.
bool text_attribute(XmlNode const& node, std::u16string const& name, std::u16string& out)
{
    // Read into a local so that out keeps its value on failure: a header without a title leaves
    // the party's name empty.
    std::u16string text;
    if (!get_attribute(node, name, text) || text.size() > max_backup_attribute_units)
        return false;
    out = std::move(text);
    return true;
}

// As get_attribute reads a number: from the start, blanks and a sign, then digits.
template<typename Number>
bool number_attribute(XmlNode const& node, std::u16string const& name, Number& out)
{
    std::u16string text;
    return text_attribute(node, name, text) && convert(text, out);
}

// One message paragraph; false when it is to be skipped (date paragraphs among them).
bool read_message(XmlNode const& paragraph, MessageParty const& party, RestoredMessage& out)
{
    // Date paragraphs have no folder attribute and end here. The range matters later too, as the
    // restore indexes its per-folder counts with this value.
    int folder = -1;
    if (!number_attribute(paragraph, u"folder", folder) || folder < folder_inbox || folder >= folder_count)
        return false;
    std::uint64_t time = 0;
    FileTime when;
    if (!number_attribute(paragraph, u"time", time) || !unix_ms_to_filetime(static_cast<std::int64_t>(time), when))
        return false;
    std::u16string body;
    if (!text_attribute(paragraph, u"body", body))
        return false;
    int flags = 0;
    if (!number_attribute(paragraph, u"flag", flags))
        return false;
    // Nothing in out is touched until all four attributes have been read.
    out = RestoredMessage {};
    out.folder = folder;
    out.message.time = when;
    out.message.body = std::move(body);
    // Other bits are dropped: flags of 0x15 come back as 0x01.
    out.message.flags = static_cast<uint32_t>(flags) & backup_flag_mask;
    if (is_incoming(out.message))
        out.message.sender = party;
    else
        out.message.recipients = { party };
    return true;
}

} // namespace

bool read_backup_document(XmlNode const& document, std::vector<RestoredMessage>& out)
{
    out.clear();
    XmlNode const body = find_xml_child(find_xml_child(document, u"html"), u"body");
    if (!body) {
        get_log() << u"restore_backup: no html body\n";
        return false;
    }
    // Collected apart from out, so that every refusal below leaves out empty.
    std::vector<RestoredMessage> messages;
    std::size_t chats = 0;
    std::size_t paragraphs = 0;
    int const chat_count = xml_child_count(body);
    for (int c = 0; c < chat_count; ++c) {
        XmlNode const chat = xml_child_at(body, c);
        if (!is_element(chat))
            continue;
        ++chats;
        // Made anew for each chat, so a header lacking a name or number does not inherit the
        // previous chat's.
        MessageParty party;
        bool header = false;
        int const count = xml_child_count(chat);
        for (int m = 0; m < count; ++m) {
            XmlNode const paragraph = xml_child_at(chat, m);
            if (!is_element(paragraph))
                continue;
            // The first element is taken as the header whatever it holds, so it never becomes a
            // message, and a missing attribute is no error.
            if (!header) {
                header = true;
                text_attribute(paragraph, u"title", party.name);
                text_attribute(paragraph, u"number", party.address);
                continue;
            }
            std::u16string folder;
            // Date paragraphs are not counted, but messages that read_message then skips are.
            // Paragraph 200000 still passes and the next one refuses the file.
            if (get_attribute(paragraph, u"folder", folder) && ++paragraphs > max_backup_messages) {
                get_log() << u"restore_backup: over " << static_cast<int>(max_backup_messages) << u" messages\n";
                return false;
            }
            RestoredMessage message;
            if (read_message(paragraph, party, message))
                messages.push_back(std::move(message));
        }
    }
    // A body without any chat is a valid empty backup and gives true with no messages; only chats
    // that yielded nothing are refused.
    if (chats > 0 && messages.empty()) {
        get_log() << u"restore_backup: no readable message\n";
        return false;
    }
    out = std::move(messages);
    return true;
}

bool read_backup_file(std::u16string const& path, std::vector<RestoredMessage>& out)
{
    out.clear();
    FileInfo const info(path);
    // The size is checked before load_xml, so an oversized file is never parsed; exactly the limit
    // is accepted.
    if (!info.exists() || info.size() > max_backup_file_bytes) {
        get_log() << u"restore_backup: cannot use {" << path << u"}\n";
        return false;
    }
    XmlNode const document = load_xml(path);
    if (!document) {
        get_log() << u"restore_backup: cannot load {" << path << u"}\n";
        return false;
    }
    return read_backup_document(document, out);
}
