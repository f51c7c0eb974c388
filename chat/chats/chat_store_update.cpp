// Keeping the chats in step with the SMS store: each folder whose row count changed is scanned
// again; messages that left it are erased from their chats and new ones are read and sorted in.
#include <chat/chats/chat_store.h>

#include <chat/chats/chat_cache.h>
#include <chat/sms/entry_key.h>
#include <chat/contacts/phone_number.h>

#include <foundation/log/log.h>
#include <foundation/registry/registry.h>
#include <foundation/time/date_text.h>
#include <foundation/time/stopwatch.h>

#include <device/time.h>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using IdList = std::vector<Blob>;


// A chat's message of the folder being scanned.
struct MessageRef {
    EntryKey key;
    std::size_t chat;
    std::size_t message;
    bool gone;
};

// Sets the flag for the lifetime of a run, also when the run leaves early.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~RunningFlag() { m_flag = false; }
    RunningFlag(RunningFlag const&) = delete;
    RunningFlag& operator=(RunningFlag const&) = delete;

private:
    bool& m_flag;
};

} // namespace

bool ChatStore::update_chats(bool notify_on, bool pump)
{
    // A pump inside a run can reach a poll or a hand-over that asks again; a second run would
    // replace the SmsStore and the lists this one is working on.
    if (m_updating) {
        get_log() << u"update_chats: already running\n";
        return false;
    }
    RunningFlag running(m_updating);

    get_log() << u"update_chats\n";
    MsStopwatch watch;
    m_pending_alert.reset();
    bool const unknown
        = std::any_of(m_known_counts.begin(), m_known_counts.end(), [](int32_t count) { return count < 0; });
    bool const renewed = (unknown || m_store_retry.failing()) && m_store_retry.due(GetTickCount());
    if (renewed)
        m_sms_store = std::make_unique<SmsStore>();

    std::array<IdList, folder_count> id_pul;
    std::size_t new_ids = 0;
    bool uncounted = false;
    for (int32_t folder = 0; folder < folder_count; ++folder) {
        FolderScan const scan = scan_folder(folder, notify_on, id_pul[static_cast<std::size_t>(folder)]);
        uncounted = uncounted || scan == FolderScan::uncounted;
        if (scan != FolderScan::scanned)
            continue;
        new_ids += id_pul[static_cast<std::size_t>(folder)].size();
        if (pump)
            pump_messages();
    }
    // The messages stay while the store fails; a new one is tried when the wait is over.
    if (!uncounted)
        m_store_retry.succeeded();
    else if (renewed || !m_store_retry.failing())
        m_store_retry.failed(GetTickCount());
    get_log() << u" scan folders time:" << static_cast<int>(watch.lap()) << u" id_pul_size:"
              << static_cast<int>(new_ids) << u"\n";
    if (new_ids == 0)
        return false;

    std::vector<ChatMessage> sms_pul;
    sms_pul.reserve(new_ids);
    for (int32_t folder = 0; folder < folder_count; ++folder) {
        for (Blob const& id : id_pul[static_cast<std::size_t>(folder)]) {
            ChatMessage message(id, folder);
            if (!ensure_loaded(message)) {
                get_log() << u" can't read " << folder << u"\n";
                continue;
            }
            std::size_t const first = sms_pul.size();
            sms_pul.push_back(std::move(message));
            std::size_t const recipients = sms_pul[first].contents().recipients.size();
            // A message to several people belongs to each of their chats.
            if (folder != folder_inbox && recipients > 1) {
                get_log() << u" recipients:" << static_cast<int>(recipients) << u"\n";
                for (std::size_t r = 1; r < recipients; ++r) {
                    ChatMessage copy = sms_pul[first];
                    copy.edit_contents().recipients = { sms_pul[first].contents().recipients[r] };
                    sms_pul.push_back(std::move(copy));
                }
            }
            if (pump)
                pump_messages();
        }
    }
    if (sms_pul.empty())
        return false;
    get_log() << u" read sms id_pul_size:" << static_cast<int>(new_ids) << u" sms_pul_size:"
              << static_cast<int>(sms_pul.size()) << u" time:" << static_cast<int>(watch.lap()) << u"\n";

    std::stable_sort(sms_pul.begin(), sms_pul.end(),
        [](ChatMessage const& a, ChatMessage const& b) { return compare_messages(a, b) < 0; });

    ChatList chat_pul;
    // The chats of chat_pul by match_tail of their keys, in chat_pul order.
    std::unordered_map<std::u16string, std::vector<Chat*>> pulled_by_tail;
    auto find_pulled = [&](std::u16string const& key) -> Chat* {
        auto bucket = pulled_by_tail.find(match_tail(key));
        if (bucket == pulled_by_tail.end())
            return nullptr;
        for (Chat* chat : bucket->second) {
            if (phones_match(chat->key, key))
                return chat;
        }
        return nullptr;
    };
    // The newest unread inbox message that goes into a chat, copied for the alert before it moves.
    std::size_t last_unread = sms_pul.size();
    for (std::size_t p = sms_pul.size(); p-- > 0;) {
        if (sms_pul[p].folder == folder_inbox && is_unread(sms_pul[p]) && !Chat(sms_pul[p]).key.empty()) {
            last_unread = p;
            break;
        }
    }
    std::unique_ptr<ChatMessage> alert;
    for (std::size_t p = 0; p < sms_pul.size(); ++p) {
        ChatMessage& message = sms_pul[p];
        Chat party(message);
        if (party.key.empty())
            continue;
        Chat* chat = find_pulled(party.key);
        if (!chat) {
            auto listed = ::find_chat_by_key(m_chats, party.key);
            if (listed != m_chats.end()) {
                auto const position = static_cast<int32_t>(listed - m_chats.begin());
                chat_pul.push_back(std::move(*listed));
                m_chats.erase(listed);
                notify(notify_on, ChatEvent { chat_event_removed, position, nullptr });
            } else {
                chat_pul.push_back(std::make_unique<Chat>(std::move(party)));
            }
            chat = chat_pul.back().get();
            pulled_by_tail[match_tail(chat->key)].push_back(chat);
        }
        if (message.folder == folder_inbox && is_unread(message))
            ++chat->unread;
        if (p == last_unread)
            alert = std::make_unique<ChatMessage>(message);
        // Moved: each message is held once, by its chat.
        chat->messages.push_back(std::move(message));
        notify(notify_on, ChatEvent { chat_event_message_added, static_cast<int32_t>(chat->messages.size()) - 1, chat });
        if (pump)
            pump_messages();
    }
    std::vector<ChatMessage>().swap(sms_pul);
    if (chat_pul.empty())
        return false;
    get_log() << u" fill chat_pul time:" << static_cast<int>(watch.lap()) << u"\n";

    sort_chats(chat_pul);
    for (std::size_t i = chat_pul.size(); i-- > 0;) {
        m_chats.insert(m_chats.begin(), std::move(chat_pul[i]));
        notify(notify_on, ChatEvent { chat_event_inserted, 0, nullptr });
    }
    if (m_alerts && alert)
        m_pending_alert = std::move(alert);
    store_unread_count();
    save_cache();
    get_log() << u" modify chats time:" << static_cast<int>(watch.lap()) << u"\n";
    return true;
}

ChatStore::FolderScan ChatStore::scan_folder(int32_t folder, bool notify_on, std::vector<Blob>& id_pul)
{
    MapiFolder& contents = m_sms_store->folder(folder);
    int32_t& known = m_known_counts[static_cast<std::size_t>(folder)];
    int32_t const length = contents.get_length();
    if (length < 0) {
        // Nothing is known of the folder now: its messages stay and it is asked again next time.
        get_log() << u" folders:" << folder << u" row count unknown, skipped\n";
        return FolderScan::uncounted;
    }
    if (length == known)
        return FolderScan::unchanged;

    IdList ids;
    ids.reserve(static_cast<std::size_t>(length));
    bool complete = true;
    for (int32_t row = 0; row < length; ++row) {
        Blob id = contents.get_id(row);
        if (id.is_empty())
            complete = false;
        else
            ids.push_back(std::move(id));
    }
    known = static_cast<int32_t>(ids.size());
    std::vector<EntryKey> folder_ids(ids.begin(), ids.end());
    // The contents table mostly gives the ids in order already.
    if (!std::is_sorted(folder_ids.begin(), folder_ids.end()))
        std::sort(folder_ids.begin(), folder_ids.end());
    get_log() << u" folders:" << folder << u" len:" << length << u" final len:" << static_cast<int>(ids.size())
              << u"\n";
    // A message whose row could not be read may still be there: erase nothing on half a list.
    if (!complete)
        get_log() << u" folders:" << folder << u" some ids unread, nothing erased\n";

    // The chats' messages of this folder, from the last chat to the first and each chat's last
    // message to its first: the order in which they are erased.
    std::vector<MessageRef> held;
    for (std::size_t c = m_chats.size(); c-- > 0;) {
        ChatMessageList const& messages = m_chats[c]->messages;
        for (std::size_t m = messages.size(); m-- > 0;) {
            if (messages[m].folder == folder)
                held.push_back(MessageRef { EntryKey(messages[m].entry_id), c, m, false });
        }
    }
    // The keys sorted with their places in held, so the sort compares keys it holds itself.
    std::vector<std::pair<EntryKey, std::size_t>> by_id;
    by_id.reserve(held.size());
    for (std::size_t i = 0; i < held.size(); ++i)
        by_id.emplace_back(held[i].key, i);
    std::sort(by_id.begin(), by_id.end(), [](auto const& a, auto const& b) { return a.first < b.first; });

    // One walk through both sorted lists: held messages that the folder lacks, and folder ids
    // that no chat holds.
    std::size_t h = 0;
    for (EntryKey const& id : folder_ids) {
        while (h < by_id.size() && by_id[h].first < id)
            held[by_id[h++].second].gone = true;
        bool held_here = false;
        while (h < by_id.size() && by_id[h].first == id) {
            held_here = true;
            ++h;
        }
        if (!held_here)
            id_pul.push_back(id.id());
    }
    for (; h < by_id.size(); ++h)
        held[by_id[h].second].gone = true;

    if (!complete)
        return FolderScan::scanned;
    for (MessageRef const& ref : held) {
        if (!ref.gone)
            continue;
        Chat& chat = *m_chats[ref.chat];
        chat.messages.erase(chat.messages.begin() + static_cast<std::ptrdiff_t>(ref.message));
        notify(notify_on, ChatEvent { chat_event_message_erased, static_cast<int32_t>(ref.message), &chat });
        get_log() << u" erase message from chat " << chat.key << u"\n";
    }
    return FolderScan::scanned;
}

bool ChatStore::ensure_loaded(ChatMessage& message)
{
    if (message.entry_id.is_empty())
        return false;
    if (is_loaded(message))
        return true;
    return read_contents(message.entry_id, message.edit_contents());
}

MessageContents const* ChatStore::contents_for_reading(ChatMessage const& message, MessageContents& scratch)
{
    if (message.entry_id.is_empty())
        return nullptr;
    if (is_loaded(message))
        return &message.contents();
    scratch = MessageContents {};
    return read_contents(message.entry_id, scratch) ? &scratch : nullptr;
}

bool ChatStore::read_contents(Blob const& entry_id, MessageContents& contents)
{
    if (!m_sms_store->read_sms(entry_id, contents) || !is_loaded(contents))
        return false;
    contents.time_text = time_text(contents.time);
    contents.date_text = date_text(contents.time, true);
    return true;
}

bool ChatStore::delete_from_store(ChatMessage const& message)
{
    bool const deleted = m_sms_store->folder(message.folder).delete_sms(message);
    if (message.folder >= 0 && message.folder < folder_count)
        m_known_counts[static_cast<std::size_t>(message.folder)] = -1;
    return deleted;
}

void ChatStore::store_unread_count()
{
    int64_t total = 0;
    for (auto const& chat : m_chats)
        total += chat->unread;
    reg_set_dword(chat_store_settings_key, u"Unread", static_cast<DWORD>(total));
}

void ChatStore::notify(bool on, ChatEvent const& event)
{
    if (on)
        m_listeners.notify_listeners(event);
}
