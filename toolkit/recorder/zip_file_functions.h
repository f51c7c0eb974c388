// minizip's file calls over the phone's files, so that an archive is a file of the device and not
// of the host. minizip hands the table an 8-bit path, which is read in the ANSI code page.
#pragma once

#include <minizip/ioapi.h>

zlib_filefunc_def device_zip_file_functions();
