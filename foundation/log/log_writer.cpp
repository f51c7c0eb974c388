#include <foundation/log/log_writer.h>

FileLogWriter::FileLogWriter(std::u16string const& path, FileMode mode)
    : m_stream(path, mode)
{
    if (m_stream.size() == 0) {
        static std::uint8_t const byte_order_mark[] = { 0xFF, 0xFE };
        m_stream.write(byte_order_mark, sizeof byte_order_mark);
    }
}

void FileLogWriter::write(std::uint8_t const* begin, std::uint8_t const* end)
{
    // Whole UTF-16 units only.
    auto const count = static_cast<int>((end - begin) & ~std::ptrdiff_t(1));
    if (count > 0)
        m_stream.write(begin, count);
}

void FileLogWriter::flush()
{
    m_stream.flush();
}

LockedFileLogWriter::LockedFileLogWriter(std::u16string const& path)
    : FileLogWriter(path, FileMode::Write)
{
}

void LockedFileLogWriter::write(std::uint8_t const* begin, std::uint8_t const* end)
{
    m_lock.enter();
    ScopedLock guard(m_lock);
    FileLogWriter::write(begin, end);
}

void LockedFileLogWriter::flush()
{
    m_lock.enter();
    ScopedLock guard(m_lock);
    FileLogWriter::flush();
}
