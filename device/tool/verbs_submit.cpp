// `device submit --to NUMBER --text TEXT`: what the phone's own Messages program does when it
// sends: a new message in the SMS store's Outbox, from me and unsent, with its recipient, then
// submitted, so that `device transport` (or tmail.exe -RunInBKG) sends it.
#include "options.h"
#include "phone_checks.h"
#include "sms_args.h"
#include "sms_session.h"
#include "verb.h"

#include "../core/utf.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace device::tool {
namespace {

constexpr LONG k_sms_record = 0x40000;

SPropValue text_value(ULONG tag, std::u16string const& text)
{
    SPropValue value {};
    value.ulPropTag = tag;
    value.Value.lpszW = const_cast<LPWSTR>(text.c_str());
    return value;
}

SPropValue long_value(ULONG tag, LONG number)
{
    SPropValue value {};
    value.ulPropTag = tag;
    value.Value.l = number;
    return value;
}

SPropValue bool_value(ULONG tag, bool on)
{
    SPropValue value {};
    value.ulPropTag = tag;
    value.Value.b = on ? 1 : 0;
    return value;
}

int submit(Args const& args)
{
    std::string error;
    auto options
        = parse_options("submit", args, { { "--to", "--name", "--text", "--text-file" }, { "--report" } }, error);
    if (!options)
        return usage_error(error);
    if (!options->has("--to") || options->has("--text") == options->has("--text-file"))
        return usage_error("submit needs --to NUMBER and one of --text TEXT or --text-file FILE");
    auto const to = options->value("--to");
    if (auto problem = number_problem("--to", to); !problem.empty())
        return usage_error("submit: " + problem);
    std::string text = options->value("--text");
    if (options->has("--text-file")) {
        auto file = read_text_file(options->value("--text-file"));
        if (!file)
            return failure("submit: cannot read " + options->value("--text-file") + ": " + std::strerror(errno));
        text = *file;
    }
    if (auto refused = write_refused("messages.db"); !refused.empty())
        return failure(refused);

    SmsSession session;
    auto outbox = session.ok() ? session.folder("outbox") : nullptr;
    if (!outbox)
        return mapi_failure("opening the SMS store's Outbox", MAPI_E_CALL_FAILED);
    IMessage* raw = nullptr;
    HRESULT result = outbox->CreateMessage(nullptr, 0, &raw);
    if (result != S_OK || !raw)
        return mapi_failure("CreateMessage", result);
    Ref<IMessage> message(raw);
    SPropTagArray tags { 1, { PR_ENTRYID } };
    ULONG count = 0;
    SPropValue* raw_id = nullptr;
    result = message->GetProps(&tags, 0, &count, &raw_id);
    std::unique_ptr<SPropValue, BufferFreer> id(raw_id);
    if (result != S_OK || !id || id->ulPropTag != PR_ENTRYID)
        return mapi_failure("reading the new message's entry id", result);
    EntryIdBytes bytes(id->Value.bin.lpb, id->Value.bin.lpb + id->Value.bin.cb);
    // A submission that fails part way takes its message out of the Outbox again.
    auto undone = [&](std::string const& action, HRESULT failed) {
        SBinary entry { static_cast<ULONG>(bytes.size()), bytes.data() };
        ENTRYLIST entries { 1, &entry };
        message.reset();
        outbox->DeleteMessages(&entries, 0, nullptr, 0);
        return mapi_failure(action, failed);
    };

    auto const body = detail::to_utf16(text);
    auto const number = detail::to_utf16(to);
    auto const name = options->has("--name") ? detail::to_utf16(options->value("--name")) : number;
    std::u16string const sms_class = u"IPM.SMStext";
    SPropValue values[] = {
        text_value(PR_SUBJECT, body),
        text_value(PR_MESSAGE_CLASS, sms_class),
        long_value(PR_MESSAGE_FLAGS, MSGFLAG_FROMME | MSGFLAG_UNSENT),
        long_value(PR_MSG_STATUS, k_sms_record),
        bool_value(PR_PROOF_OF_DELIVERY_REQUESTED, options->has("--report")),
    };
    result = message->SetProps(static_cast<ULONG>(std::size(values)), values, nullptr);
    if (result != S_OK)
        return undone("SetProps", result);

    std::u16string const address_type = u"SMS";
    SPropValue recipient[] = {
        long_value(PR_RECIPIENT_TYPE, MAPI_TO),
        text_value(PR_ADDRTYPE, address_type),
        text_value(PR_EMAIL_ADDRESS, number),
        text_value(PR_DISPLAY_NAME, name),
    };
    ADRLIST* raw_list = nullptr;
    if (MAPIAllocateBuffer(static_cast<ULONG>(CbNewADRLIST(1)), reinterpret_cast<void**>(&raw_list)) != S_OK)
        return undone("MAPIAllocateBuffer", MAPI_E_NOT_ENOUGH_MEMORY);
    std::unique_ptr<ADRLIST, BufferFreer> list(raw_list);
    list->cEntries = 1;
    list->aEntries[0] = ADRENTRY { 0, static_cast<ULONG>(std::size(recipient)), recipient };
    result = message->ModifyRecipients(MODRECIP_ADD, list.get());
    if (result != S_OK)
        return undone("ModifyRecipients", result);
    result = message->SubmitMessage(0);
    if (result != S_OK)
        return undone("SubmitMessage", result);

    std::printf("submitted %s\n", entry_id_text(bytes).c_str());
    return 0;
}

Verb const g_submit("submit",
    "--to NUMBER [--name NAME] (--text TEXT | --text-file FILE) [--report]   a message sent as the phone's Messages program sends it: "
    "in the Outbox, submitted, for `device transport` (--report asks for a delivery report)",
    submit);

} // namespace
} // namespace device::tool
