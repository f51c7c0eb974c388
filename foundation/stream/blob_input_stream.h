// Reading from a Blob held in memory, such as a whole file read at once.
#pragma once

#include <foundation/memory/blob.h>
#include <foundation/stream/input_stream.h>

class BlobInputStream final : public InputStream {
public:
    explicit BlobInputStream(Blob const& blob) : m_blob(blob) { }

    int read(void* buffer, int n) override;
    int skip(int n) override;
    bool is_open() const override { return true; }
    int size() const override { return m_blob.length(); }
    // False, position kept, when position is negative or beyond the end; the end itself is allowed.
    bool seek(int position) override;
    int tell() const override { return m_position; }

    // out = a new Blob holding a copy of the next n bytes (fewer at the end); returns the count.
    int read_blob(Blob& out, int n);

private:
    // How many of n bytes are left to read.
    int available(int n) const;

    Blob m_blob;
    int m_position { 0 };
};
