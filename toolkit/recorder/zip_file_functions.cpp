#include <toolkit/recorder/zip_file_functions.h>

#include <device/files.h>
#include <device/text.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

bool wide_path(char const* path, std::u16string& out)
{
    int const units = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (units <= 0)
        return false;
    out.assign(std::size_t(units), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, out.data(), units) != units)
        return false;
    out.pop_back();
    return true;
}

} // namespace

class DeviceZipFile {
public:
    DeviceZipFile(HANDLE handle, DeviceZipFileSlot& slot)
        : m_handle(handle)
        , m_slot(slot)
    {
        m_slot.file = this;
    }
    ~DeviceZipFile()
    {
        m_slot.file = nullptr;
        CloseHandle(m_handle);
    }
    DeviceZipFile(DeviceZipFile const&) = delete;
    DeviceZipFile& operator=(DeviceZipFile const&) = delete;

    std::uint32_t write(void const* data, std::uint32_t size)
    {
        if (m_failed)
            return 0;
        if (m_pending.size() + size > buffer_size && !flush())
            return 0;
        if (size >= buffer_size)
            return write_through(data, size);
        auto const* bytes = static_cast<std::uint8_t const*>(data);
        m_pending.insert(m_pending.end(), bytes, bytes + size);
        return size;
    }

    std::uint32_t read(void* data, std::uint32_t size)
    {
        DWORD done = 0;
        if (!flush() || !ReadFile(m_handle, data, size, &done, nullptr))
            return 0;
        return done;
    }

    // The position after moving by distance from the origin, or -1.
    long long move(long long distance, DWORD method)
    {
        if (distance == 0 && method == FILE_CURRENT && !m_failed) {
            long long const position = move_pointer(0, FILE_CURRENT);
            return position < 0 ? -1 : position + static_cast<long long>(m_pending.size());
        }
        if (!flush())
            return -1;
        return move_pointer(distance, method);
    }

    // False when a byte given to write did not reach the file.
    bool flush()
    {
        if (m_failed)
            return false;
        if (!m_pending.empty() && write_through(m_pending.data(), std::uint32_t(m_pending.size())) != m_pending.size())
            m_failed = true;
        m_pending.clear();
        return !m_failed;
    }

private:
    static constexpr std::size_t buffer_size = 64 * 1024;

    std::uint32_t write_through(void const* data, std::uint32_t size)
    {
        DWORD done = 0;
        if (!WriteFile(m_handle, data, size, &done, nullptr) || done != size)
            m_failed = true;
        return done;
    }

    // The low word of a position can equal the failure value, so the last error tells.
    long long move_pointer(long long distance, DWORD method)
    {
        LONG high = LONG(distance >> 32);
        SetLastError(NO_ERROR);
        DWORD const low = SetFilePointer(m_handle, LONG(distance & 0xFFFFFFFF), &high, method);
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR)
            return -1;
        return static_cast<long long>((static_cast<std::uint64_t>(std::uint32_t(high)) << 32) | low);
    }

    HANDLE m_handle;
    DeviceZipFileSlot& m_slot;
    std::vector<std::uint8_t> m_pending;
    bool m_failed { false };
};

namespace {

DeviceZipFile& file_of(voidpf stream) { return *static_cast<DeviceZipFile*>(stream); }

voidpf ZCALLBACK open_file(voidpf slot, char const* path, int mode)
{
    std::u16string device_path;
    if (!path || !wide_path(path, device_path))
        return nullptr;
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    if (mode & ZLIB_FILEFUNC_MODE_CREATE) {
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
    } else if (mode & ZLIB_FILEFUNC_MODE_EXISTING) {
        access = GENERIC_READ | GENERIC_WRITE;
    } else if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    HANDLE handle = CreateFileW(device_path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    // minizip holds the file until close_file.
    return new DeviceZipFile(handle, *static_cast<DeviceZipFileSlot*>(slot));
}

uLong ZCALLBACK read_file(voidpf, voidpf stream, void* buffer, uLong size)
{
    return size > 0xFFFFFFFFu ? 0 : file_of(stream).read(buffer, std::uint32_t(size));
}

uLong ZCALLBACK write_file(voidpf, voidpf stream, void const* buffer, uLong size)
{
    return size > 0xFFFFFFFFu ? 0 : file_of(stream).write(buffer, std::uint32_t(size));
}

long ZCALLBACK tell_file(voidpf, voidpf stream) { return long(file_of(stream).move(0, FILE_CURRENT)); }

long ZCALLBACK seek_file(voidpf, voidpf stream, uLong offset, int origin)
{
    DWORD method = FILE_BEGIN;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        method = FILE_CURRENT;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        method = FILE_END;
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // minizip passes a backward move as the unsigned image of a negative offset.
    return file_of(stream).move(static_cast<long long>(offset), method) < 0 ? -1 : 0;
}

int ZCALLBACK close_file(voidpf, voidpf stream)
{
    std::unique_ptr<DeviceZipFile> file(&file_of(stream));
    return file->flush() ? 0 : -1;
}

// Every call reports its own failure through its result.
int ZCALLBACK error_file(voidpf, voidpf) { return 0; }

} // namespace

zlib_filefunc_def device_zip_file_functions(DeviceZipFileSlot& slot)
{
    zlib_filefunc_def table {};
    table.zopen_file = open_file;
    table.zread_file = read_file;
    table.zwrite_file = write_file;
    table.ztell_file = tell_file;
    table.zseek_file = seek_file;
    table.zclose_file = close_file;
    table.zerror_file = error_file;
    table.opaque = &slot;
    return table;
}

bool flush_device_zip_file(DeviceZipFileSlot const& slot) { return slot.file && slot.file->flush(); }
