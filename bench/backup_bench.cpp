// The backup's export against libxml2's text writer streaming the same elements from the same
// UTF-16 texts as UTF-16LE beside the old file and renaming; its load and attribute walk
// against xmlReadFile and xmlGetProp; the restore, on a phone made anew for every run, against
// libxml2 and SQLite doing the same (bench/programs/restore_run.cpp).
#include "bench_device.h"
#include "compare.h"

#include <chat/chats/backup_file.h>
#include <chat/chats/chat_store.h>
#include <chat/contacts/phone_number.h>

#include <foundation/path/path_macros.h>
#include <foundation/time/file_time.h>
#include <foundation/xml/xml.h>

#include <device/com.h>
#include <device/control.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlwriter.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int chat_count = 200;
constexpr int messages_per_chat = 50;
// Noon UTC of the day that the first date_text below names, in Unix milliseconds; the value needs
// 64 bits.
constexpr std::int64_t first_ms = 1705233600000;

// The function-local static runs CoInitializeEx once per process, however many ExportStates are
// built.
void start_com()
{
    static HRESULT const started = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    (void)started;
}

// Encodes each UTF-16 unit by itself, so the text must hold no surrogate pairs. U+00E9 takes the
// middle branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits, 0x29, give 0xA9.
std::string utf8(std::u16string const& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned point = text[i];
        if (point < 0x80) {
            out.push_back(static_cast<char>(point));
        } else if (point < 0x800) {
            out.push_back(static_cast<char>(0xC0 | point >> 6));
            out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | point >> 12));
            out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        }
    }
    return out;
}

// A chat store holding 10,000 loaded messages in 200 chats, two days each.
struct ExportState {
    // The member phone is already selected when this body runs, so paths expand onto it. The body
    // exports once and reads the file back, so a store that cannot be exported throws here instead
    // of being timed.
    ExportState()
    {
        start_com();
        std::filesystem::create_directories(device::host_path(expand_path(u"%app_path%")));
        store = std::make_unique<ChatStore>();
        // Anything the store starts with is dropped, because the check below expects exactly 200 ×
        // 50 messages.
        store->chats().clear();
        for (int c = 0; c < chat_count; ++c) {
            auto chat = std::make_unique<Chat>();
            // Names repeat every 26 chats and numbers every 10, so a pair of both first comes back
            // after 130: chats 0 and 130 share name and number.
            chat->name = u"Contact " + std::u16string(1, static_cast<char16_t>(u'A' + c % 26));
            chat->number = u"+7912" + std::u16string(6, static_cast<char16_t>(u'0' + c % 10));
            chat->label = u"mobile";
            for (int m = 0; m < messages_per_chat; ++m) {
                std::string const id = "sms-entry-" + std::to_string(c * messages_per_chat + m);
                ChatMessage message(Blob(static_cast<int32_t>(id.size()), id.data()), m % 2);
                MessageContents& contents = message.edit_contents();
                contents.flags = m % 2 ? 0x21 : 0x01;
                // The & and the angle brackets have to be escaped in XML, so each message gives a
                // writer that work too.
                contents.body = u"Message number " + std::u16string(1, static_cast<char16_t>(u'a' + m % 26))
                    + u" of a chat, with some words to read & a <mark>";
                // Messages are a minute apart, and from m = 25 on a day later: m = 24 falls at
                // 12:24 on the first day, m = 25 at 12:25 on the next. date_text has to switch at
                // the same m.
                contents.time = unix_ms_to_filetime(first_ms + (m < 25 ? 0 : 86400000LL) + m * 60000LL);
                contents.date_text = m < 25 ? u"Sunday, January 14, 2024" : u"Monday, January 15, 2024";
                contents.time_text = u"12:" + std::u16string(1, static_cast<char16_t>(u'0' + m % 6)) + u"0 PM";
                if (message.folder == folder_inbox)
                    contents.sender = { chat->name, chat->number };
                else
                    contents.recipients = { { u"", chat->number } };
                chat->messages.push_back(std::move(message));
            }
            store->chats().push_back(std::move(chat));
        }
        path = store->export_backup();
        std::vector<RestoredMessage> check;
        if (path.empty() || !read_backup_file(path, check) || check.size() != chat_count * messages_per_chat)
            throw std::runtime_error("the export failed");
        // libxml2 opens files by host path. The reference lies in the same folder as the export,
        // so its rename stays within one file system.
        host = device::host_path(path);
        reference = host + ".reference";
    }

    // Declared first and so destroyed last: the store goes while its phone is still selected.
    bench::BenchPhone phone;
    std::unique_ptr<ChatStore> store;
    std::u16string path;
    std::string host;
    std::string reference;
};

void export_ours(benchmark::State& state)
{
    ExportState const s;
    for (auto _ : state) {
        if (s.store->export_backup().empty())
            state.SkipWithError("export_backup failed");
    }
}

xmlChar const* x(char const* text) { return reinterpret_cast<xmlChar const*>(text); }

void text_element(xmlTextWriterPtr out, char const* name, std::u16string const& text)
{
    xmlTextWriterWriteElement(out, x(name), x(utf8(text).c_str()));
}

void attribute(xmlTextWriterPtr out, char const* name, std::string const& value)
{
    xmlTextWriterWriteAttribute(out, x(name), x(value.c_str()));
}

// Streamed as ours is, with libxml2's writer encoding to UTF-16LE, without a declaration.
void export_reference(benchmark::State& state)
{
    ExportState const s;
    std::string const beside = s.reference + ".new";
    // Indexed by message.folder, which has to stay within 0 to 3.
    static std::u16string const markers[] = { u"[->]", u"[<-]", u"[x]", u"[<<]" };
    for (auto _ : state) {
        // The writer is handed UTF-8, and the buffer's encoder turns it into UTF-16LE on the way
        // to the file; the last argument, 0, leaves compression off.
        xmlOutputBufferPtr file = xmlOutputBufferCreateFilename(beside.c_str(), xmlFindCharEncodingHandler("UTF-16LE"), 0);
        xmlTextWriterPtr out = file ? xmlNewTextWriter(file) : nullptr;
        if (!out) {
            state.SkipWithError("cannot open the reference");
            return;
        }
        xmlTextWriterStartElement(out, x("html"));
        attribute(out, "xmlns", "http://www.w3.org/1999/xhtml");
        xmlTextWriterStartElement(out, x("head"));
        xmlTextWriterStartElement(out, x("meta"));
        attribute(out, "http-equiv", "Content-Type");
        attribute(out, "content", "text/html;charset=utf-16");
        xmlTextWriterEndElement(out);
        text_element(out, "title", u"Parvela backup");
        xmlTextWriterEndElement(out);
        xmlTextWriterStartElement(out, x("body"));
        for (auto const& chat : s.store->chats()) {
            xmlTextWriterStartElement(out, x("p"));
            xmlTextWriterStartElement(out, x("p"));
            attribute(out, "title", utf8(chat->name));
            attribute(out, "number", utf8(chat->number));
            text_element(out, "b", join_name_and_number(chat->name, chat->number) + u" " + chat->label);
            xmlTextWriterEndElement(out);
            // Empty at the start of each chat, so the first message writes a date line; after that
            // only a change does, here at m = 25.
            std::u16string date;
            for (auto const& message : chat->messages) {
                MessageContents const& contents = message.contents();
                if (contents.date_text != date) {
                    date = contents.date_text;
                    text_element(out, "p", date);
                }
                xmlTextWriterStartElement(out, x("p"));
                // Attributes must come before the text, since the first content closes the start
                // tag.
                attribute(out, "folder", std::to_string(message.folder));
                attribute(out, "time", std::to_string(filetime_to_unix_ms(contents.time)));
                attribute(out, "body", utf8(contents.body));
                attribute(out, "flag", std::to_string(contents.flags));
                xmlTextWriterWriteString(out, x(utf8(markers[message.folder] + u" " + contents.time_text + u" " + contents.body).c_str()));
                xmlTextWriterEndElement(out);
            }
            xmlTextWriterEndElement(out);
        }
        // body and html are still open here; xmlTextWriterEndDocument closes what is open and
        // flushes, and a negative result means failure.
        bool const saved = xmlTextWriterEndDocument(out) >= 0;
        // Freeing the writer also closes its output buffer, so the file is complete before it is
        // renamed over the last iteration's.
        xmlFreeTextWriter(out);
        if (!saved || std::rename(beside.c_str(), s.reference.c_str()) != 0)
            state.SkipWithError("cannot save the reference");
    }
}

bench::Comparison backup_export("backup_export", export_ours, export_reference);

void walk_ours(benchmark::State& state)
{
    ExportState const s;
    for (auto _ : state) {
        XmlNode const body = find_xml_child(find_xml_child(load_xml(s.path), u"html"), u"body");
        std::size_t read = 0;
        int const chats = xml_child_count(body);
        for (int c = 0; c < chats; ++c) {
            XmlNode const chat = xml_child_at(body, c);
            int const count = xml_child_count(chat);
            for (int m = 0; m < count; ++m) {
                XmlNode const p = xml_child_at(chat, m);
                int folder = 0;
                std::uint64_t time = 0;
                std::u16string text;
                int flag = 0;
                // The && chain stops at the first missing attribute, so headings and date lines
                // are passed over and only full messages count.
                if (get_attribute(p, u"folder", folder) && get_attribute(p, u"time", time) && get_attribute(p, u"body", text)
                    && get_attribute(p, u"flag", flag))
                    ++read;
            }
        }
        if (read != static_cast<std::size_t>(chat_count * messages_per_chat))
            state.SkipWithError("not every message was read");
    }
}

void walk_reference(benchmark::State& state)
{
    ExportState const s;
    for (auto _ : state) {
        // Parses the file that export_backup wrote, not the reference one. NONET keeps the parser
        // off the network, and NOBLANKS drops whitespace-only text nodes.
        xmlDocPtr doc = xmlReadFile(s.host.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        xmlNodePtr html = doc ? xmlDocGetRootElement(doc) : nullptr;
        xmlNodePtr body = html ? xmlLastElementChild(html) : nullptr;
        std::size_t read = 0;
        for (xmlNodePtr chat = body ? body->children : nullptr; chat; chat = chat->next) {
            for (xmlNodePtr p = chat->children; p; p = p->next) {
                // xmlGetProp returns a copy that the caller must free, or null when the attribute
                // is absent, which is how headings and date lines drop out.
                xmlChar* values[4] = { xmlGetProp(p, reinterpret_cast<xmlChar const*>("folder")),
                    xmlGetProp(p, reinterpret_cast<xmlChar const*>("time")),
                    xmlGetProp(p, reinterpret_cast<xmlChar const*>("body")),
                    xmlGetProp(p, reinterpret_cast<xmlChar const*>("flag")) };
                if (values[0] && values[1] && values[2] && values[3]) {
                    // The same conversions: numbers read, the body as UTF-16.
                    benchmark::DoNotOptimize(std::strtol(reinterpret_cast<char*>(values[0]), nullptr, 10));
                    // Milliseconds such as 1705233600000 do not fit in 32 bits, hence strtoll.
                    benchmark::DoNotOptimize(std::strtoll(reinterpret_cast<char*>(values[1]), nullptr, 10));
                    benchmark::DoNotOptimize(std::strtol(reinterpret_cast<char*>(values[3]), nullptr, 10));
                    ++read;
                }
                for (xmlChar* value : values)
                    xmlFree(value);
            }
        }
        xmlFreeDoc(doc);
        // A document that does not parse gives null all the way down and leaves read at 0, so it
        // is reported here rather than timed as a fast run.
        if (read != static_cast<std::size_t>(chat_count * messages_per_chat))
            state.SkipWithError("not every message was read");
    }
}

bench::Comparison xml_load_walk("xml_load_walk", walk_ours, walk_reference);

// The timed part of one run of the restore program, in seconds; negative when it failed.
double restore_run(char const* side)
{
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = PARVELA_BENCH_RESTORE_RUN;
    std::string argument = side;
    char* argv[] = { program.data(), argument.data(), nullptr };
    pid_t pid = -1;
    int const spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[64];
    // The parent has closed its write end, so read returns 0 once the child's is gone. Reading to
    // the end before waitpid also keeps the child from blocking on a full pipe.
    for (ssize_t got; spawned == 0 && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    // waitpid is reached only after a successful spawn and reaps the child; an end by signal or a
    // nonzero exit code counts as failure.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    // The printed number is taken as nanoseconds: 2500000000 gives 2.5 seconds.
    return std::strtod(text.c_str(), nullptr) / 1e9;
}

void restore_body(benchmark::State& state, char const* side)
{
    for (auto _ : state) {
        double const seconds = restore_run(side);
        if (seconds < 0) {
            state.SkipWithError("the restore run failed");
            break;
        }
        // Only the time that the program reports is counted, not the cost of starting it and
        // reading its output.
        state.SetIterationTime(seconds);
    }
}

void register_restore()
{
    bench::compare_timed_by_body("backup_restore", [](benchmark::State& state) { restore_body(state, "ours"); },
        [](benchmark::State& state) { restore_body(state, "reference"); });
}

// Registration happens in this constant's initializer, during static initialization; the comma
// operator discards the void call and leaves 0.
int const restore_registered = (register_restore(), 0);

} // namespace
