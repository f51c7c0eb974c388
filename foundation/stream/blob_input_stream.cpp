#include <foundation/stream/blob_input_stream.h>

#include <algorithm>
#include <cstring>

int BlobInputStream::available(int n) const
{
    return std::clamp(n, 0, m_blob.length() - m_position);
}

int BlobInputStream::read(void* buffer, int n)
{
    int const count = available(n);
    if (count > 0)
        std::memcpy(buffer, m_blob.data() + m_position, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

int BlobInputStream::skip(int n)
{
    int const count = available(n);
    m_position += count;
    return count;
}

bool BlobInputStream::seek(int position)
{
    if (position < 0 || position > m_blob.length())
        return false;
    m_position = position;
    return true;
}

int BlobInputStream::read_blob(Blob& out, int n)
{
    int const count = available(n);
    out = Blob(count, m_blob.data() + m_position);
    m_position += count;
    return count;
}
