// `device read|unread|delete ID...` and `device move ID FOLDER`: what the phone's own Messages
// program does to a message of the SMS store, done from another process through the phone's MAPI.
// ID is an entry id as `device messages` prints it.
#include "options.h"
#include "phone_checks.h"
#include "sms_session.h"
#include "verb.h"

#include <cstdio>
#include <functional>

namespace device::tool {
namespace {

bool is_folder(std::string const& name)
{
    return name == "inbox" || name == "sent" || name == "drafts" || name == "outbox";
}

// The entry ids of the arguments; none (and `error` set) when one is not an entry id.
std::optional<std::vector<EntryIdBytes>> entry_ids(std::string const& verb, std::vector<std::string> const& texts,
    std::string& error)
{
    std::vector<EntryIdBytes> ids;
    for (auto const& text : texts) {
        auto id = entry_id_from_text(text);
        if (!id) {
            error = verb + ": '" + text + "' is no entry id (the hex digits `device messages` prints)";
            return std::nullopt;
        }
        ids.push_back(*id);
    }
    return ids;
}

int no_message(std::string const& text)
{
    return failure("no message " + text + " in the SMS store (`device messages` lists them)");
}

// The folder of the SMS store that holds the message; empty when none does.
std::optional<std::string> folder_of(EntryIdBytes const& id)
{
    auto list = list_sms();
    if (!list)
        return std::nullopt;
    for (auto const& sms : *list) {
        if (sms.entry_id == id)
            return sms.folder;
    }
    return std::string();
}

// Runs `action` on each message the arguments name, in order, until one fails. Nothing is done
// unless the store can be written and every one of them is a message of the SMS store.
int for_each_message(std::string const& verb, Args const& args,
    std::function<int(SmsSession&, std::string const&, EntryIdBytes const&)> const& action)
{
    std::string error;
    auto options = parse_options(verb, args, { {}, {}, 1, args.size() }, error);
    auto ids = options ? entry_ids(verb, options->plain(), error) : std::nullopt;
    if (!ids)
        return usage_error(error);
    if (auto refused = write_refused("messages.db"); !refused.empty())
        return failure(refused);
    for (std::size_t i = 0; i < ids->size(); ++i) {
        auto folder = folder_of((*ids)[i]);
        if (!folder)
            return failure(database_problem("messages.db", false, "the message store cannot be read"));
        if (folder->empty())
            return no_message(options->plain()[i]);
    }
    SmsSession session;
    if (!session.ok())
        return mapi_failure("opening the SMS store", MAPI_E_CALL_FAILED);
    for (std::size_t i = 0; i < ids->size(); ++i) {
        if (int code = action(session, options->plain()[i], (*ids)[i]))
            return code;
    }
    warn_unless_counted();
    return 0;
}

int mark(std::string const& verb, Args const& args, bool read)
{
    return for_each_message(verb, args, [read](SmsSession& session, std::string const& text, EntryIdBytes const& id) {
        auto message = session.message(id);
        if (!message)
            return no_message(text);
        SPropTagArray tags { 1, { PR_MESSAGE_FLAGS } };
        ULONG count = 0;
        SPropValue* raw = nullptr;
        HRESULT result = message->GetProps(&tags, 0, &count, &raw);
        std::unique_ptr<SPropValue, BufferFreer> values(raw);
        if (FAILED(result) || !values)
            return mapi_failure("reading the message's flags", result);
        ULONG flags = values->ulPropTag == PR_MESSAGE_FLAGS ? static_cast<ULONG>(values->Value.l) : 0;
        SPropValue value {};
        value.ulPropTag = PR_MESSAGE_FLAGS;
        value.Value.l = static_cast<LONG>(read ? flags | MSGFLAG_READ : flags & ~MSGFLAG_READ);
        result = message->SetProps(1, &value, nullptr);
        if (result != S_OK)
            return mapi_failure("writing the message's flags", result);
        std::printf("%s %s\n", read ? "read" : "unread", text.c_str());
        return 0;
    });
}

int read(Args const& args) { return mark("read", args, true); }
int unread(Args const& args) { return mark("unread", args, false); }

int remove(Args const& args)
{
    return for_each_message("delete", args, [](SmsSession& session, std::string const& text, EntryIdBytes const& id) {
        auto folder_name = folder_of(id);
        if (!folder_name)
            return failure(database_problem("messages.db", false, "the message store cannot be read"));
        if (folder_name->empty())
            return no_message(text);
        auto folder = session.folder(*folder_name);
        if (!folder)
            return mapi_failure("opening the folder " + *folder_name, MAPI_E_CALL_FAILED);
        auto bytes = id;
        SBinary entry { static_cast<ULONG>(bytes.size()), bytes.data() };
        ENTRYLIST list { 1, &entry };
        HRESULT result = folder->DeleteMessages(&list, 0, nullptr, 0);
        if (result == MAPI_W_PARTIAL_COMPLETION) {
            // Still there: the store could not be written.
            auto still = folder_of(id);
            if (!still || !still->empty())
                return mapi_failure("deleting the message", MAPI_E_CALL_FAILED);
            return no_message(text);
        }
        if (result != S_OK)
            return mapi_failure("deleting the message", result);
        std::printf("deleted %s\n", text.c_str());
        return 0;
    });
}

int move(Args const& args)
{
    std::string error;
    auto options = parse_options("move", args, { {}, {}, 2, 2 }, error);
    auto ids = options ? entry_ids("move", { options->plain()[0] }, error) : std::nullopt;
    if (!ids)
        return usage_error(error);
    auto const& text = options->plain()[0];
    auto const& target = options->plain()[1];
    if (!is_folder(target))
        return usage_error("move: no folder '" + target + "': the folders are inbox, sent, drafts and outbox");
    auto folder = folder_of(ids->front());
    if (!folder)
        return failure(database_problem("messages.db", false, "the message store cannot be read"));
    if (folder->empty())
        return no_message(text);
    if (auto refused = write_refused("messages.db"); !refused.empty())
        return failure(refused);
    if (!move_sms(ids->front(), target))
        return failure(database_problem("messages.db", true, "the message cannot be moved"));
    std::printf("moved %s to %s\n", text.c_str(), target.c_str());
    warn_unless_counted();
    return 0;
}

Verb const g_read("read", "ID...   marks messages read, as the phone's Messages program does on opening one", read);
Verb const g_unread("unread", "ID...   marks messages unread", unread);
Verb const g_delete("delete", "ID...   deletes messages from their folders", remove);
Verb const g_move("move", "ID inbox|sent|drafts|outbox   moves a message to another folder (a submission ends)", move);

} // namespace
} // namespace device::tool
