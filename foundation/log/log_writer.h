// The sinks of the diagnostic log. A writer takes raw bytes; the insertion operators of log.h
// give it UTF-16LE text.
#pragma once

#include <foundation/lock/critical_section.h>
#include <foundation/stream/file_stream.h>

#include <cstdint>
#include <string>

class LogWriter {
public:
    virtual ~LogWriter() = default;
    // Writes the bytes from begin up to end.
    virtual void write(std::uint8_t const* begin, std::uint8_t const* end) = 0;
    virtual void flush() = 0;
};

// Drops everything.
class NullLogWriter final : public LogWriter {
public:
    void write(std::uint8_t const*, std::uint8_t const*) override { }
    void flush() override { }
};

// Writes straight to a file (no buffering), whole UTF-16 units only: an odd last byte is dropped.
// A file that starts empty gets the byte-order mark FF FE. When the file cannot be opened every
// write goes nowhere, and nothing is reported.
class FileLogWriter : public LogWriter {
public:
    FileLogWriter(std::u16string const& path, FileMode mode);

    void write(std::uint8_t const* begin, std::uint8_t const* end) override;
    void flush() override;

    bool is_open() const { return m_stream.is_open(); }

private:
    FileStream m_stream;
};

// A FileLogWriter on a file emptied when it is made, with every write and flush under a lock, so
// insertions from different threads never mix inside one another.
class LockedFileLogWriter final : public FileLogWriter {
public:
    explicit LockedFileLogWriter(std::u16string const& path);

    void write(std::uint8_t const* begin, std::uint8_t const* end) override;
    void flush() override;

private:
    CriticalSection m_lock;
};
