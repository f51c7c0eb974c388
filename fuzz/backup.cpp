// Arbitrary bytes as a backup file, loaded through the device's DOM and read as the restore reads
// it: never a crash, no COM object left alive, and only messages the store may be given.
#include <chat/chats/backup_file.h>

#include "fuzz_device.h"

#include <device/com.h>
#include <device/com_control.h>
#include <device/control.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

char16_t const file_path[] = u"\\backup.html";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::make_device("backup");
    if (CoInitializeEx(nullptr, COINIT_MULTITHREADED) != S_OK)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    {
        std::ofstream out(device::host_path(file_path), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    std::uint64_t const objects = device::com_live_objects();
    std::vector<RestoredMessage> messages;
    bool const read = read_backup_file(file_path, messages);
    if (device::com_live_objects() != objects || (!read && !messages.empty()))
        std::abort();
    for (auto const& restored : messages) {
        SmsMessage const& message = restored.message;
        if (restored.folder < folder_inbox || restored.folder >= folder_count || (message.flags & ~backup_flag_mask) != 0
            || message.body.size() > max_backup_attribute_units)
            std::abort();
        bool const incoming = is_incoming(message);
        if (incoming ? !message.recipients.empty() : (message.recipients.size() != 1 || !message.sender.address.empty()))
            std::abort();
    }
    return 0;
}
