/*
 * Answers who the other party of a message is, whether its contents have been read, and how two
 * messages are ordered, and manages the contents that a chat's message creates on first writing.
 */
#include <chat/sms/sms_message.h>

MessageParty message_peer(SmsMessage const& message)
{
    if (is_incoming(message))
        return message.sender;
    if (message.recipients.empty())
        return {};
    return message.recipients.front();
}

// Judged by the peer alone: a message whose peer has neither name nor address counts as not
// loaded, even if it has a body.
bool is_loaded(SmsMessage const& message)
{
    MessageParty const peer = message_peer(message);
    return !peer.name.empty() || !peer.address.empty();
}

namespace {

int compare_by_time_then_id(Blob const& id_a, FileTime const& time_a, Blob const& id_b, FileTime const& time_b)
{
    // Ids come first so that two copies of one message are equal even if just one has its time
    // read. Different messages with the same time are ordered by id.
    int const by_id = Blob::compare(id_a, id_b);
    if (by_id == 0)
        return 0;
    int const by_time = compare_filetime(time_a, time_b);
    if (by_time != 0)
        return by_time;
    return by_id;
}

} // namespace

int compare_messages(SmsMessage const& a, SmsMessage const& b)
{
    return compare_by_time_then_id(a.entry_id, a.time, b.entry_id, b.time);
}

int compare_messages(ChatMessage const& a, ChatMessage const& b)
{
    return compare_by_time_then_id(a.entry_id, a.contents().time, b.entry_id, b.contents().time);
}

ChatMessage::ChatMessage(ChatMessage const& other)
    : entry_id(other.entry_id)
    , folder(other.folder)
    , m_contents(other.m_contents ? std::make_unique<MessageContents>(*other.m_contents) : nullptr)
{
}

ChatMessage& ChatMessage::operator=(ChatMessage const& other)
{
    // The copy is completed before it is moved in, so a failed allocation leaves this message
    // unchanged.
    if (this != &other)
        *this = ChatMessage(other);
    return *this;
}

MessageContents& ChatMessage::edit_contents()
{
    if (!m_contents)
        m_contents = std::make_unique<MessageContents>();
    return *m_contents;
}

MessageContents const& ChatMessage::empty_contents()
{
    static MessageContents const empty;
    return empty;
}
