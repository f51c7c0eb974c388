// The SMS verbs: `device deliver`, `device transport`, `device messages`, and the phone's
// messaging program tmail.exe, which sends the outbox when started with -RunInBKG.
#include "verb.h"
#include "verb_text.h"

#include "../core/utf.h"

#include <device/control.h>
#include <device/mapi_control.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace device::tool {
namespace {

std::string party_text(SmsParty const& party)
{
    if (party.name.empty() || party.name == party.address)
        return escaped(party.address);
    return escaped(party.name) + " <" + escaped(party.address) + ">";
}

int deliver(Args const& args)
{
    auto options = parse_options(args, { "--from", "--name", "--text", "--time" });
    if (!options || !options->count("--from") || !options->count("--text"))
        return usage_error("deliver needs --from NUMBER and --text TEXT");
    std::optional<std::int64_t> time;
    if (options->count("--time")) {
        try {
            std::size_t used = 0;
            time = std::stoll(options->at("--time"), &used);
            if (used != options->at("--time").size())
                return usage_error("--time takes milliseconds since 1970");
        } catch (std::exception const&) {
            return usage_error("--time takes milliseconds since 1970");
        }
    }
    auto name = options->count("--name") ? detail::to_utf16(options->at("--name")) : std::u16string();
    auto id = deliver_sms(detail::to_utf16(options->at("--from")), name, detail::to_utf16(options->at("--text")), time);
    if (id.empty()) {
        std::fprintf(stderr, "device: the message store cannot be written\n");
        return 1;
    }
    std::printf("delivered %s\n", entry_id_text(id).c_str());
    return 0;
}

int send_outbox(bool reports)
{
    auto result = run_transport(reports);
    if (!result) {
        std::fprintf(stderr, "device: the message store cannot be used\n");
        return 1;
    }
    for (auto const& id : result->sent)
        std::printf("sent %s\n", entry_id_text(id).c_str());
    for (auto const& id : result->reports)
        std::printf("report %s\n", entry_id_text(id).c_str());
    return 0;
}

int transport(Args const& args)
{
    auto options = parse_options(args, {}, { "--reports" });
    if (!options)
        return usage_error("transport takes only --reports");
    return send_outbox(options->count("--reports") > 0);
}

int messages(Args const& args)
{
    auto options = parse_options(args, { "--folder" });
    if (!options)
        return usage_error("messages takes only --folder inbox|sent|drafts|outbox");
    auto folder = options->count("--folder") ? options->at("--folder") : std::string();
    auto list = list_sms(folder);
    if (!list)
        return usage_error("no such folder or no message store: " + folder);
    for (auto const& sms : *list) {
        std::string party;
        if (sms.flags & 0x20) {
            for (auto const& recipient : sms.recipients)
                party += (party.empty() ? "" : ", ") + party_text(recipient);
        } else {
            party = party_text(sms.sender);
        }
        std::printf("%s\t%s\t0x%02x\t%lld\t%s\t%s\n", sms.folder.c_str(), entry_id_text(sms.entry_id).c_str(), sms.flags,
            static_cast<long long>(sms.time_ms), party.c_str(), escaped(sms.body).c_str());
    }
    return 0;
}

// The phone's messaging program: -RunInBKG sends the outbox in the background, with delivery
// reports when the configuration's "sms_delivery_reports" is 1. Other starts (mailto: links)
// open no window here and do nothing.
int tmail(Args const& args)
{
    if (args.size() == 1 && args[0] == "-RunInBKG")
        return send_outbox(config("sms_delivery_reports", "0") == "1");
    return 0;
}

Verb deliver_verb("deliver", "--from NUMBER [--name NAME] --text TEXT [--time UNIX_MS]   an incoming SMS", deliver);
Verb transport_verb("transport", "[--reports]   sends the submitted outbox (with delivery reports where asked)", transport);
Verb messages_verb("messages", "[--folder inbox|sent|drafts|outbox]   folder, id, flags, time (ms), party, body", messages);
Program tmail_program("tmail.exe", tmail);

} // namespace
} // namespace device::tool
