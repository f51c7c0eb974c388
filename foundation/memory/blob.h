// Blob: the system's byte buffer, a view (offset and length) onto a reference-counted block.
// Copies share the block and cost one interlocked increment; writers go through writable_data,
// which gives a shared Blob a private copy first (copy-on-write).
//
// One Blob object is used by one thread at a time; copies of it may live on other threads.
#pragma once

#include <cstdint>

class Blob {
public:
    // An empty Blob on a block of its own.
    Blob();
    // size bytes, all zero. A negative size counts as 0.
    explicit Blob(std::int32_t size);
    // A copy of size bytes.
    Blob(std::int32_t size, void const* bytes);
    Blob(Blob const& other);
    Blob& operator=(Blob const& other);
    ~Blob();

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
    void release();

    Block* m_block;
    std::int32_t m_offset { 0 };
    std::int32_t m_length { 0 };
};
