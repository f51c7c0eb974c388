// minizip's file calls over the phone's files, so that an archive is a file of the device and not
// of the host. minizip hands the table an 8-bit path, which is read in the ANSI code page.
// minizip writes its headers a few bytes at a time, so writes wait in a buffer, as they would in
// the host's stdio, and reach the file in large blocks.
#pragma once

#include <minizip/ioapi.h>

class DeviceZipFile;

// Where the table keeps the file it has open, so that the archive's writer can flush it.
struct DeviceZipFileSlot {
    DeviceZipFile* file = nullptr;
};

// The table; the slot must outlive every file opened through it.
zlib_filefunc_def device_zip_file_functions(DeviceZipFileSlot& slot);

// Writes what waits in the buffer. False when no file is open or a write to it has failed: the
// archive's offsets are then wrong and nothing more reaches the file.
bool flush_device_zip_file(DeviceZipFileSlot const& slot);
