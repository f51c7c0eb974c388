#include <chat/chats/chat_cache.h>

#include <chat/contacts/phone_number.h>

#include <foundation/log/log.h>
#include <foundation/path/file_ops.h>
#include <foundation/path/path_macros.h>
#include <foundation/path/replace_file.h>
#include <foundation/stream/blob_input_stream.h>
#include <foundation/stream/buffered_output_stream.h>
#include <foundation/stream/file_stream.h>
#include <foundation/stream/records.h>
#include <foundation/time/stopwatch.h>

#include <device/files.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

char16_t const cache_file_path[] = u"%app_path%/cache";

namespace {

// The new file is written here first, in the cache's own folder so that it can be moved in.
char16_t const new_cache_file_path[] = u"%app_path%/cache.new";

constexpr int cache_version = 1;
constexpr int max_entry_id_length = 0x7FFF;
// A message record holds at least its folder, its id length and one byte of id.
constexpr int min_message_record_size = 2 + 2 + 1;

bool is_cacheable(ChatMessage const& message)
{
    int32_t const length = message.entry_id.length();
    return length >= 1 && length <= max_entry_id_length && message.folder >= folder_inbox
        && message.folder < folder_count;
}

// A chat's whole record, collected so that the file's buffer takes it in one write.
class RecordBuffer {
public:
    int write(void const* bytes, int n)
    {
        std::memcpy(append(n), bytes, static_cast<size_t>(n));
        return n;
    }
    void write_message(ChatMessage const& message)
    {
        Blob const& id = message.entry_id;
        int32_t const length = id.length();
        uint8_t* at = append(2 + 2 + length);
        put_short(at, message.folder);
        put_short(at + 2, length);
        std::memcpy(at + 4, id.data(), static_cast<size_t>(length));
    }
    // Overwrites 4 bytes written before, at the position given.
    void put_int(int position, int32_t value)
    {
        uint8_t* at = m_bytes.get() + position;
        put_short(at, value & 0xFFFF);
        put_short(at + 2, static_cast<int32_t>(static_cast<uint32_t>(value) >> 16));
    }
    void clear() { m_used = 0; }
    uint8_t const* data() const { return m_bytes.get(); }
    int size() const { return static_cast<int>(m_used); }

private:
    // Room for n more bytes at the end.
    uint8_t* append(int n)
    {
        size_t const needed = m_used + static_cast<size_t>(n);
        if (needed > m_capacity)
            grow(needed);
        uint8_t* at = m_bytes.get() + m_used;
        m_used = needed;
        return at;
    }
    static void put_short(uint8_t* at, int value)
    {
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>(value >> 8);
    }
    void grow(size_t needed)
    {
        size_t const capacity = std::max(needed, 2 * m_capacity);
        auto bytes = std::make_unique<uint8_t[]>(capacity);
        if (m_used > 0)
            std::memcpy(bytes.get(), m_bytes.get(), m_used);
        m_bytes = std::move(bytes);
        m_capacity = capacity;
    }

    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_capacity { 0 };
    size_t m_used { 0 };
};

// Collects the chat's record in one pass over its messages, the count written once they are
// counted; false for a chat without a message to keep, which is not written.
bool collect_chat(Chat const& chat, RecordBuffer& record)
{
    record.clear();
    write_wstring(record, chat.name);
    write_wstring(record, chat.number);
    write_int(record, chat.unread, 4);
    int const count_at = record.size();
    write_int(record, 0, 4);
    int32_t count = 0;
    for (auto const& message : chat.messages) {
        if (!is_cacheable(message))
            continue;
        record.write_message(message);
        ++count;
    }
    record.put_int(count_at, count);
    return count > 0;
}

// The whole list into the file at path; true only when every byte reached the file.
bool write_cache_file(std::u16string const& path, ChatList const& chats)
{
    FileStream file(path, FileMode::Write);
    if (!file.is_open())
        return false;
    BufferedOutputStream out(file, 4096);
    if (!write_int(out, cache_version, 4))
        return false;
    RecordBuffer record;
    for (auto const& chat : chats) {
        if (collect_chat(*chat, record) && out.write(record.data(), record.size()) != record.size())
            return false;
    }
    return out.flush();
}

// A message record's 2-byte field, sign-extended as read_int gives it.
int read_short(uint8_t const* bytes)
{
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

// count message records from position on, decoded straight from the image: they are most of
// the file. position ends after the last record read.
bool read_messages(Blob const& image, int& position, int count, ChatMessageList& messages)
{
    uint8_t const* const bytes = image.data();
    int const end = image.length();
    // The count is within what the rest of the file can hold, so the room is at most a few times
    // the file's size, made once.
    messages.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int const folder = end - position >= 2 ? read_short(bytes + position) : 0;
        if (end - position < 2 || folder < folder_inbox || folder >= folder_count) {
            get_log() << u"load_cache9 " << folder << u"\n";
            return false;
        }
        position += 2;
        int const length = end - position >= 2 ? read_short(bytes + position) : 0;
        if (end - position < 2 || length < 1) {
            get_log() << u"load_cache10 " << length << u"\n";
            return false;
        }
        position += 2;
        if (end - position < length) {
            get_log() << u"load_cache11\n";
            return false;
        }
        // The id shares the file image instead of copying it.
        messages.emplace_back(Blob::slice(image, position, length), folder);
        position += length;
    }
    return true;
}

bool read_chat(BlobInputStream& in, Blob const& image, ChatList& chats)
{
    auto chat = std::make_unique<Chat>();
    if (!read_wstring(in, chat->name)) {
        get_log() << u"load_cache4\n";
        return false;
    }
    std::u16string stored_number;
    if (!read_wstring(in, stored_number)) {
        get_log() << u"load_cache5\n";
        return false;
    }
    chat->number = normalize_number(stored_number);
    chat->key = number_key(chat->number, chat->name);
    if (chat->key.empty()) {
        get_log() << u"load_cache6 " << chat->name << u" " << chat->number << u"\n";
        return false;
    }
    int unread = 0;
    if (!read_int(in, unread, 4)) {
        get_log() << u"load_cache7\n";
        return false;
    }

    // Any count the rest of the file can hold; the bytes are there before the room is made.
    int count = 0;
    if (!read_int(in, count, 4))
        count = 0;
    if (count < 1 || count > (in.size() - in.tell()) / min_message_record_size) {
        get_log() << u"load_cache8 " << count << u"\n";
        return false;
    }
    int position = in.tell();
    if (!read_messages(image, position, count, chat->messages))
        return false;
    in.seek(position);
    // A chat cannot have more unread messages than messages, nor fewer than none.
    chat->unread = std::clamp(unread, 0, count);
    chats.push_back(std::move(chat));
    return true;
}

// An inbox message is held once; only an outgoing message to several people is held once for
// each of them (twice in one chat when two of its numbers belong to one person). One pointer a
// message: the check costs little beside the messages themselves.
bool holds_an_inbox_id_twice(ChatList const& chats)
{
    std::size_t total = 0;
    for (auto const& chat : chats)
        total += chat->messages.size();
    std::vector<ChatMessage const*> held;
    held.reserve(total);
    for (auto const& chat : chats) {
        for (ChatMessage const& message : chat->messages)
            held.push_back(&message);
    }
    std::sort(held.begin(), held.end(),
        [](ChatMessage const* a, ChatMessage const* b) { return Blob::compare(a->entry_id, b->entry_id) < 0; });
    for (std::size_t i = 1; i < held.size(); ++i) {
        ChatMessage const* a = held[i - 1];
        ChatMessage const* b = held[i];
        if (a->entry_id == b->entry_id && (a->folder == folder_inbox || b->folder == folder_inbox))
            return true;
    }
    return false;
}

} // namespace

void save_cache(ChatList const& chats)
{
    get_log() << u"save_cache:" << static_cast<int>(chats.size()) << u" chats\n";
    if (chats.empty()) {
        remove_file(cache_file_path);
        return;
    }
    if (!write_cache_file(new_cache_file_path, chats) || !replace_file(new_cache_file_path, cache_file_path)) {
        remove_file(new_cache_file_path);
        return;
    }
    get_log() << u"save_cache success:" << static_cast<int>(chats.size()) << u" chats\n";
}

bool load_cache(Blob const& image, ChatList& chats)
{
    BlobInputStream in(image);
    int version = 0;
    if (!read_int(in, version, 4))
        version = 0;
    if (version != cache_version) {
        get_log() << u"load_cache3 " << version << u"\n";
        return false;
    }
    while (in.tell() < in.size()) {
        if (!read_chat(in, image, chats))
            return false;
    }
    // The update never writes such a file; its unread counts would count a message twice.
    if (holds_an_inbox_id_twice(chats)) {
        get_log() << u"load_cache12\n";
        return false;
    }
    return true;
}

bool load_cache(ChatList& chats)
{
    MsStopwatch stopwatch;
    Blob image;
    {
        FileStream file(cache_file_path, FileMode::Read);
        if (!file.is_open()) {
            get_log() << u"load_cache1\n";
            return false;
        }
        int const size = file.size();
        if (size < 0 || size > max_cache_file_size) {
            get_log() << u"load_cache2 " << size << u"\n";
            return false;
        }
        image = Blob(size);
        if (file.read(image.writable_data(), size) != size) {
            get_log() << u"load_cache2 " << size << u"\n";
            return false;
        }
    }
    if (!load_cache(image, chats))
        return false;
    get_log() << u"load_cache success:" << static_cast<int>(chats.size()) << u" chats time:"
              << static_cast<int>(stopwatch.lap()) << u"\n";
    return true;
}
