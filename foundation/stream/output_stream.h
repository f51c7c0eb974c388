// A sink of bytes. Sizes and positions are 32-bit signed byte counts.
#pragma once

class OutputStream {
public:
    // Bytes written.
    virtual int write(void const* buffer, int n) = 0;
    virtual bool is_open() const = 0;
    virtual int size() const = 0;
    virtual bool seek(int position) = 0;
    virtual int tell() const = 0;

    virtual ~OutputStream() = default;
};
