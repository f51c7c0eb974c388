// An entry id's sort key for long runs of comparisons: its length and first 16 bytes held as two
// integers, so that sorting and merging thousands of ids compares integers instead of reaching
// each id's bytes. Orders exactly as Blob::compare (the shorter first, then the bytes).
#pragma once

#include <foundation/memory/blob.h>

#include <cstdint>

class EntryKey {
public:
    explicit EntryKey(Blob const& id);

    Blob const& id() const { return *m_id; }

    static int compare(EntryKey const& a, EntryKey const& b)
    {
        if (a.m_length != b.m_length)
            return a.m_length < b.m_length ? -1 : 1;
        if (a.m_head[0] != b.m_head[0])
            return a.m_head[0] < b.m_head[0] ? -1 : 1;
        if (a.m_head[1] != b.m_head[1])
            return a.m_head[1] < b.m_head[1] ? -1 : 1;
        return a.m_length <= head_bytes ? 0 : Blob::compare(*a.m_id, *b.m_id);
    }
    friend bool operator<(EntryKey const& a, EntryKey const& b) { return compare(a, b) < 0; }
    friend bool operator==(EntryKey const& a, EntryKey const& b) { return compare(a, b) == 0; }

private:
    static constexpr std::int32_t head_bytes = 16;

    Blob const* m_id;
    std::int32_t m_length;
    std::uint64_t m_head[2] { 0, 0 };
};
