#include "move_file.h"

#include <foundation/path/path_macros.h>

#include <device/files.h>

bool move_file(FileInfo& source, std::u16string const& destination)
{
    BOOL moved = MoveFileW(expand_path_macros(source.path()).c_str(), expand_path_macros(destination).c_str());
    source.set_last_error(GetLastError());
    return moved != FALSE;
}
