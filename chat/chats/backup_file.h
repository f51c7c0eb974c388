// The backup file, "Parvela backup.html": an XHTML transcript of every chat that a browser shows
// and the program reads back.
//
//   html (xmlns XHTML) > head > meta (Content-Type "text/html;charset=utf-16"), title
//                      > body > one p per chat with messages:
//       p title=name number=number > b "name (number) label"   the header, the first element
//       p "date text"                                           whenever the date changes
//       p folder=0..3 time=local ms since 1970 body=text flag=flags  "[->] 12:34 text"
#pragma once

#include <chat/sms/sms_message.h>

#include <foundation/xml/xml.h>

#include <cstdint>
#include <string>
#include <vector>

extern char16_t const backup_file_name[];     // "Parvela backup.html"
extern char16_t const backup_new_file_name[]; // "Parvela backup.html.new", while it is written

// What a file may hold before it is refused whole.
constexpr std::uint64_t max_backup_file_bytes = 64ull * 1024 * 1024;
constexpr std::size_t max_backup_messages = 200000;
// A paragraph with a longer attribute is skipped.
constexpr std::size_t max_backup_attribute_units = 65536;

// The message flags a restored message keeps: read, unmodified, unsent and from me.
constexpr uint32_t backup_flag_mask = 0x01 | 0x02 | 0x08 | 0x20;

// The text with every code unit that XML cannot hold (control characters but tab, line feed and
// carriage return; U+FFFE, U+FFFF; lone surrogates) as U+FFFD.
std::u16string backup_text(std::u16string const& text);

// The folder's marker: "[->]", "[<-]", "[x]", "[<<]".
std::u16string const& backup_folder_marker(int32_t folder);

struct RestoredMessage {
    int32_t folder { folder_inbox };
    SmsMessage message;
};

// Every readable message of the file, in file order, each with its party from its chat's header.
// False, with out empty, when the file is refused whole: larger than the limit, not XML, without
// html and body, over the message limit, or with chat paragraphs and not one readable message.
bool read_backup_file(std::u16string const& path, std::vector<RestoredMessage>& out);
// The same over a document already loaded.
bool read_backup_document(XmlNode const& document, std::vector<RestoredMessage>& out);
