#include <chat/sms/sms_message.h>

MessageParty message_peer(SmsMessage const& message)
{
    if (is_incoming(message))
        return message.sender;
    if (message.recipients.empty())
        return {};
    return message.recipients.front();
}

bool is_loaded(SmsMessage const& message)
{
    MessageParty const peer = message_peer(message);
    return !peer.name.empty() || !peer.address.empty();
}

int compare_messages(SmsMessage const& a, SmsMessage const& b)
{
    int const by_id = Blob::compare(a.entry_id, b.entry_id);
    if (by_id == 0)
        return 0;
    int const by_time = compare_filetime(a.time, b.time);
    if (by_time != 0)
        return by_time;
    return by_id;
}
