// The SMS verbs: `device deliver`, `device transport`, `device messages`, and the phone's
// messaging program tmail.exe, which sends the outbox when started with -RunInBKG.
#include "options.h"
#include "phone_checks.h"
#include "sms_args.h"
#include "sms_session.h"
#include "verb.h"
#include "verb_text.h"

#include "../core/process_object.h"
#include "../core/utf.h"

#include <device/control.h>
#include <device/files.h>
#include <device/mapi.h>
#include <device/mapi_control.h>
#include <device/modules.h>
#include <device/time.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace device::tool {
namespace {

std::string party_text(SmsParty const& party)
{
    if (party.name.empty() || party.name == party.address)
        return escaped(party.address);
    return escaped(party.name) + " <" + escaped(party.address) + ">";
}

// From 1601 to the last time a FILETIME holds as a signed count, in ms since 1970.
constexpr std::int64_t k_unix_epoch_ms = 11644473600000;
constexpr std::int64_t k_earliest_ms = -k_unix_epoch_ms;
constexpr std::int64_t k_latest_ms = (std::numeric_limits<std::int64_t>::max() - k_unix_epoch_ms * 10000) / 10000;

int deliver(Args const& args)
{
    std::string error;
    auto options
        = parse_options("deliver", args, { { "--from", "--name", "--text", "--text-file", "--time" }, {} }, error);
    if (!options)
        return usage_error(error);
    if ((!options->has("--from") && !options->has("--name")) || options->has("--text") == options->has("--text-file"))
        return usage_error("deliver needs --from NUMBER (or --name NAME for a sender without a number) and one of "
                           "--text TEXT or --text-file FILE");
    if (options->has("--from")) {
        if (auto problem = number_problem("--from", options->value("--from")); !problem.empty())
            return usage_error("deliver: " + problem);
    } else if (is_blank(options->value("--name"))) {
        return usage_error("deliver: --name is empty: give the sender's name");
    }
    std::optional<std::int64_t> time;
    if (options->has("--time")) {
        auto const text = options->value("--time");
        try {
            std::size_t used = 0;
            time = std::stoll(text, &used);
            if (used != text.size())
                return usage_error("deliver: --time takes milliseconds since 1970, not '" + text + "'");
        } catch (std::out_of_range const&) {
            time = k_latest_ms + 1;
        } catch (std::exception const&) {
            return usage_error("deliver: --time takes milliseconds since 1970, not '" + text + "'");
        }
        if (*time < k_earliest_ms || *time > k_latest_ms)
            return usage_error("deliver: --time " + text + " is out of range: from " + std::to_string(k_earliest_ms)
                + " (the year 1601) to " + std::to_string(k_latest_ms));
    }
    std::string text;
    if (options->has("--text-file")) {
        auto file = read_text_file(options->value("--text-file"));
        if (!file)
            return failure("deliver: cannot read " + options->value("--text-file") + ": " + std::strerror(errno));
        text = *file;
    } else {
        text = options->value("--text");
    }
    if (auto refused = write_refused("messages.db"); !refused.empty())
        return failure(refused);
    auto name = detail::to_utf16(options->value("--name"));
    auto from = options->has("--from") ? detail::to_utf16(options->value("--from")) : name;
    auto id = deliver_sms(from, name, detail::to_utf16(text), time);
    if (id.empty())
        return failure(database_problem("messages.db", true, "the message store cannot be written"));
    std::printf("delivered %s\n", entry_id_text(id).c_str());
    warn_unless_counted();
    return 0;
}

int send_outbox(bool reports)
{
    if (auto refused = write_refused("messages.db"); !refused.empty())
        return failure(refused);
    auto result = run_transport(reports);
    if (!result)
        return failure(database_problem("messages.db", true, "the message store cannot be used"));
    for (auto const& id : result->sent)
        std::printf("sent %s\n", entry_id_text(id).c_str());
    for (auto const& id : result->reports)
        std::printf("report %s\n", entry_id_text(id).c_str());
    if (!result->reports.empty())
        warn_unless_counted();
    return 0;
}

int transport(Args const& args)
{
    std::string error;
    auto options = parse_options("transport", args, { {}, { "--reports" } }, error);
    if (!options)
        return usage_error(error);
    return send_outbox(options->has("--reports"));
}

// The phone's local time of a message as its clock shows it ("2026-12-27 15:04:05"); "-" when
// the message has no time.
std::string local_time_text(std::int64_t time_ms)
{
    if (time_ms == 0)
        return "-";
    auto ticks = static_cast<std::uint64_t>((time_ms + k_unix_epoch_ms) * 10000);
    FILETIME utc { static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32) };
    FILETIME local {};
    SYSTEMTIME parts {};
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &parts))
        return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", parts.wYear, parts.wMonth, parts.wDay,
        parts.wHour, parts.wMinute, parts.wSecond);
    return text;
}

// "read" or "unread", then the other flags by name, comma-separated ("unread,unsent,fromme,submitted").
std::string flags_text(StoredSms const& sms)
{
    struct Named {
        std::uint32_t flag;
        const char* name;
    };
    static Named const k_names[] = { { 0x02, "unmodified" }, { 0x04, "submit" }, { MSGFLAG_UNSENT, "unsent" },
        { 0x10, "hasattach" }, { MSGFLAG_FROMME, "fromme" } };
    std::string text = sms.flags & MSGFLAG_READ ? "read" : "unread";
    std::uint32_t rest = sms.flags & ~std::uint32_t(MSGFLAG_READ);
    for (auto const& named : k_names) {
        if (rest & named.flag) {
            text += std::string(",") + named.name;
            rest &= ~named.flag;
        }
    }
    if (rest) {
        char other[16];
        std::snprintf(other, sizeof other, ",0x%x", rest);
        text += other;
    }
    if (sms.submitted)
        text += ",submitted";
    return text;
}

int messages(Args const& args)
{
    std::string error;
    auto options = parse_options("messages", args, { { "--folder" }, {} }, error);
    if (!options)
        return usage_error(error);
    auto folder = options->value("--folder");
    if (options->has("--folder") && folder != "inbox" && folder != "sent" && folder != "drafts" && folder != "outbox")
        return usage_error("messages: no folder '" + folder + "': the folders are inbox, sent, drafts and outbox");
    auto list = list_sms(folder);
    if (!list)
        return failure(database_problem("messages.db", false, "the message store cannot be read"));
    if (::isatty(STDOUT_FILENO))
        std::printf("folder\tid\tflags\ttime\tparty\ttext\n");
    for (auto const& sms : *list) {
        std::string party;
        if (sms.flags & MSGFLAG_FROMME) {
            for (auto const& recipient : sms.recipients)
                party += (party.empty() ? "" : ", ") + party_text(recipient);
        } else {
            party = party_text(sms.sender);
        }
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", sms.folder.c_str(), entry_id_text(sms.entry_id).c_str(),
            flags_text(sms).c_str(), local_time_text(sms.time_ms).c_str(), party.c_str(), escaped(sms.body).c_str());
    }
    return 0;
}

// A start of the messaging program that sends nothing, as a line of launched.log: its own path
// and its arguments joined by blanks.
int record_own_start(Args const& args)
{
    std::string joined;
    for (auto const& arg : args)
        joined += (joined.empty() ? "" : " ") + arg;
    WCHAR path[MAX_PATH] = {};
    DWORD const length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string const self = length > 0 && length < MAX_PATH ? std::u16string(path, length) : u"\\Windows\\tmail.exe";
    if (!detail::record_launch(self, detail::to_utf16(joined)))
        return failure("launched.log cannot be written");
    return 0;
}

// The phone's messaging program: -RunInBKG sends the outbox in the background, with delivery
// reports when the configuration's "sms_delivery_reports" is 1; with "sms_transport=hold" it only
// records its start, and the outbox waits for `device transport`. Other starts (mailto: links)
// open no window here: they are recorded in launched.log.
int tmail(Args const& args)
{
    if (args.size() == 1 && args[0] == "-RunInBKG") {
        if (config("sms_transport", "send") == "hold")
            return record_own_start(args);
        return send_outbox(config("sms_delivery_reports", "0") == "1");
    }
    return record_own_start(args);
}

Verb deliver_verb("deliver",
    "(--from NUMBER [--name NAME] | --name NAME) (--text TEXT | --text-file FILE) [--time UNIX_MS]   an incoming SMS, "
    "unread in the inbox; a sender without a number (\"Operator\") is given by --name alone (--text-file - reads "
    "standard input)",
    deliver);
Verb transport_verb("transport", "[--reports]   sends the submitted outbox (with delivery reports where asked)", transport);
Verb messages_verb("messages",
    "[--folder inbox|sent|drafts|outbox]   one line a message: folder, id, flags, the phone's local time, party, text",
    messages);
Program tmail_program("tmail.exe", tmail);

} // namespace
} // namespace device::tool
