// In-memory streams for the stream tests: a sink that records each write and can refuse bytes,
// and a source whose size claims more than it holds.
#pragma once

#include <foundation/memory/blob.h>
#include <foundation/stream/blob_input_stream.h>
#include <foundation/stream/output_stream.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace test {

class MemorySink final : public OutputStream {
public:
    // Takes at most `limit` bytes in all; the write that reaches it falls short.
    explicit MemorySink(std::size_t limit = SIZE_MAX) : m_limit(limit) { }

    int write(void const* buffer, int n) override
    {
        writes.push_back(n);
        auto taken = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(n), m_limit - bytes.size()));
        bytes.append(static_cast<char const*>(buffer), static_cast<std::size_t>(taken));
        return taken;
    }
    bool is_open() const override { return true; }
    int size() const override { return static_cast<int>(bytes.size()); }
    bool seek(int) override { return false; }
    int tell() const override { return static_cast<int>(bytes.size()); }

    std::string bytes;
    std::vector<int> writes;

private:
    std::size_t m_limit;
};

inline Blob blob_of(std::string const& bytes)
{
    return Blob(static_cast<std::int32_t>(bytes.size()), bytes.data());
}

// A BlobInputStream whose size() claims `extra` bytes more than the data holds, as a file that
// shrinks while it is read.
class ShortSource final : public InputStream {
public:
    ShortSource(std::string const& bytes, int extra) : m_stream(blob_of(bytes)), m_extra(extra) { }

    int read(void* buffer, int n) override { return m_stream.read(buffer, n); }
    int skip(int n) override { return m_stream.skip(n); }
    bool is_open() const override { return true; }
    int size() const override { return m_stream.size() + m_extra; }
    bool seek(int position) override { return m_stream.seek(position); }
    int tell() const override { return m_stream.tell(); }

private:
    BlobInputStream m_stream;
    int m_extra;
};

} // namespace test
