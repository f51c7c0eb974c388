#include <foundation/memory/atomic.h>
#include <foundation/memory/blob.h>

#include <algorithm>
#include <cstring>
#include <memory>

// The shared bytes. Its count is the number of Blobs that refer to it.
struct Blob::Block {
    explicit Block(std::int32_t size)
        : data(new std::uint8_t[static_cast<std::size_t>(size)]())
        , capacity(size)
    {
    }

    std::int32_t volatile count { 1 };
    std::unique_ptr<std::uint8_t[]> data;
    std::int32_t capacity;
};

namespace {

// What every Blob without a block views: no bytes, at an address that is never null.
std::uint8_t no_bytes[1];

} // namespace

Blob::Blob(std::int32_t size)
{
    if (size <= 0)
        return;
    m_block = new Block(size);
    m_length = size;
}

Blob::Blob(std::int32_t size, void const* bytes)
    : Blob(size)
{
    if (m_length > 0)
        std::memcpy(m_block->data.get(), bytes, static_cast<std::size_t>(m_length));
}

Blob::Blob(Block* block, std::int32_t offset, std::int32_t length)
    : m_block(block)
    , m_offset(offset)
    , m_length(length)
{
    if (m_block)
        atomic_increment(&m_block->count);
}

Blob::Blob(Blob const& other)
    : Blob(other.m_block, other.m_offset, other.m_length)
{
}

Blob& Blob::operator=(Blob const& other)
{
    // Counting other's block first keeps it alive when it is this Blob's own.
    if (other.m_block)
        atomic_increment(&other.m_block->count);
    Block* block = other.m_block;
    std::int32_t offset = other.m_offset;
    std::int32_t length = other.m_length;
    release();
    m_block = block;
    m_offset = offset;
    m_length = length;
    return *this;
}

void Blob::release_block()
{
    if (atomic_decrement(&m_block->count) == 0)
        delete m_block;
    m_block = nullptr;
}

Blob Blob::slice(Blob const& source, std::int32_t delta, std::int32_t length)
{
    delta = std::clamp(delta, 0, source.m_length);
    length = std::clamp(length, 0, source.m_length - delta);
    return Blob(source.m_block, source.m_offset + delta, length);
}

int Blob::compare(Blob const& lhs, Blob const& rhs)
{
    if (lhs.m_length != rhs.m_length)
        return lhs.m_length - rhs.m_length;
    if (lhs.m_length == 0)
        return 0;
    return std::memcmp(lhs.data(), rhs.data(), static_cast<std::size_t>(lhs.m_length));
}

std::uint8_t const* Blob::data() const
{
    return m_block ? m_block->data.get() + m_offset : no_bytes;
}

std::uint8_t* Blob::writable_data()
{
    if (m_block && atomic_read(&m_block->count) != 1) {
        // An empty view's copy holds no block at all.
        Blob copy(m_length, data());
        std::swap(m_block, copy.m_block);
        std::swap(m_offset, copy.m_offset);
        std::swap(m_length, copy.m_length);
    }
    return m_block ? m_block->data.get() + m_offset : no_bytes;
}

std::int32_t Blob::share_count() const
{
    return m_block ? atomic_read(&m_block->count) : 1;
}

void Blob::fill(std::uint8_t byte)
{
    if (m_length > 0)
        std::memset(writable_data(), byte, static_cast<std::size_t>(m_length));
}

std::int32_t Blob::copy_from(std::int32_t position, Blob const& source)
{
    if (position < 0 || position >= m_length)
        return 0;
    std::int32_t n = std::min(source.m_length, m_length - position);
    if (n <= 0)
        return 0;
    // source may share this Blob's block: take its address after the private copy is made, and
    // let memmove handle overlapping views.
    Blob keep(source);
    std::uint8_t* target = writable_data() + position;
    std::memmove(target, keep.data(), static_cast<std::size_t>(n));
    return n;
}
