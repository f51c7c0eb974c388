// FileStream: one file of the device, read and written through the platform's file calls.
// A stream whose open failed stays closed and answers every operation with 0 or false, so callers
// test is_open once after construction.
#pragma once

#include <foundation/stream/input_stream.h>
#include <foundation/stream/output_stream.h>

#include <device/base.h>

#include <string>

enum class FileMode {
    Read = 0,      // an existing file
    Write = 1,     // created, or emptied when it exists
    Append = 2,    // created, or opened at its end when it exists
    ReadWrite = 3, // created, or opened when it exists (every value other than the three above)
};

class FileStream : public InputStream, public OutputStream {
public:
    // The path goes through expand_path. Other programs may read the file while it is open.
    FileStream(std::u16string const& path, FileMode mode);
    virtual ~FileStream();
    FileStream(FileStream const&) = delete;
    FileStream& operator=(FileStream const&) = delete;

    int read(void* buffer, int n) override;
    int skip(int n) override;
    bool is_open() const override { return m_handle != INVALID_HANDLE_VALUE; }
    // The low 32 bits of the file's size.
    int size() const override;
    bool seek(int position) override;
    int tell() const override;
    int write(void const* buffer, int n) override;

    // Pushes what the platform holds to the file; false when closed or when that fails.
    bool flush();

private:
    HANDLE m_handle { INVALID_HANDLE_VALUE };
};
