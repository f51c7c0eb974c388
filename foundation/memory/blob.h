// Blob: the system's byte buffer, a view (offset and length) onto a reference-counted block.
// Copies share the block and cost one interlocked increment; writers go through writable_data,
// which gives a shared Blob a private copy first (copy-on-write). A move takes the block over
// without touching its count.
//
// An empty Blob made by the default constructor or a size of 0, or left behind by a move, holds
// no block: it views one process-wide empty byte range, costs no allocation and no count, and
// counts as unshared (share count 1).
//
// One Blob object is used by one thread at a time; copies of it may live on other threads.
#pragma once

#include <cstdint>
#include <utility>

class Blob {
public:
    // An empty Blob.
    Blob() = default;
    // size bytes, all zero. A negative size counts as 0.
    explicit Blob(std::int32_t size);
    // A copy of size bytes.
    Blob(std::int32_t size, void const* bytes);
    Blob(Blob const& other);
    Blob& operator=(Blob const& other);
    // Takes other's view over; other is left an empty Blob.
    Blob(Blob&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr))
        , m_offset(std::exchange(other.m_offset, 0))
        , m_length(std::exchange(other.m_length, 0))
    {
    }
    Blob& operator=(Blob&& other) noexcept
    {
        if (this != &other) {
            release();
            m_block = std::exchange(other.m_block, nullptr);
            m_offset = std::exchange(other.m_offset, 0);
            m_length = std::exchange(other.m_length, 0);
        }
        return *this;
    }
    ~Blob() { release(); }

    // A view onto length bytes of source's block, starting delta bytes into source's view. The
    // view is kept inside source's view: delta and length are clamped to it.
    static Blob slice(Blob const& source, std::int32_t delta, std::int32_t length);
    // Length first (the shorter orders first, whatever the bytes), then the bytes.
    static int compare(Blob const& lhs, Blob const& rhs);

    std::int32_t length() const { return m_length; }
    bool is_empty() const { return m_length == 0; }
    std::uint8_t const* data() const;
    // The view's bytes for writing; copies them into a block of their own first when shared.
    std::uint8_t* writable_data();
    // How many Blobs share this one's block.
    std::int32_t share_count() const;

    void fill(std::uint8_t byte);
    // Copies as much of source's view as fits into this view from position; returns the bytes
    // copied (0 for a position outside the view). The length does not change.
    std::int32_t copy_from(std::int32_t position, Blob const& source);

    bool operator==(Blob const& other) const { return compare(*this, other) == 0; }
    bool operator!=(Blob const& other) const { return compare(*this, other) != 0; }

private:
    struct Block;
    Blob(Block* block, std::int32_t offset, std::int32_t length);
    // Drops this Blob's reference, if it holds one; the block goes with its last reference.
    void release()
    {
        if (m_block)
            release_block();
    }
    void release_block();

    // Null for an empty Blob that holds no block.
    Block* m_block { nullptr };
    std::int32_t m_offset { 0 };
    std::int32_t m_length { 0 };
};
