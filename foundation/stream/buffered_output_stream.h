// Collects small writes in a buffer and passes them to a target stream a whole buffer at a time.
// The target must outlive the buffered stream.
#pragma once

#include <foundation/memory/blob.h>
#include <foundation/stream/output_stream.h>

class BufferedOutputStream {
public:
    // capacity below 1 counts as 1.
    BufferedOutputStream(OutputStream& target, int capacity);
    // Writes what is still waiting; its result is lost, so a writer that must know calls flush.
    ~BufferedOutputStream();
    BufferedOutputStream(BufferedOutputStream const&) = delete;
    BufferedOutputStream& operator=(BufferedOutputStream const&) = delete;

    // Returns n, or 0 when the target took less than a full buffer.
    int write(void const* src, int n);
    bool is_open() const { return m_target.is_open(); }
    // Writes what is waiting. True when the target took every byte given to it since this stream
    // was made.
    bool flush();

private:
    bool pass_on(int count);

    OutputStream& m_target;
    Blob m_buffer;
    int m_used { 0 };
    bool m_failed { false };
};
