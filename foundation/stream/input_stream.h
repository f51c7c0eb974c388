// A source of bytes. Sizes and positions are 32-bit signed byte counts; failure is reported by
// the result (0, false) and leaves the stream usable.
#pragma once

class InputStream {
public:
    // Bytes copied into buffer: 0 at the end or on failure.
    virtual int read(void* buffer, int n) = 0;
    // Bytes actually moved forward.
    virtual int skip(int n) = 0;
    virtual bool is_open() const = 0;
    // Total bytes of the source.
    virtual int size() const = 0;
    // Sets the absolute position.
    virtual bool seek(int position) = 0;
    virtual int tell() const = 0;

    virtual ~InputStream() = default;
};
