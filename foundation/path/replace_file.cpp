#include <foundation/path/replace_file.h>

#include <foundation/path/path_macros.h>

#include <device/files.h>

bool replace_file(std::u16string const& from, std::u16string const& to)
{
    std::u16string const target = expand_path(to);
    std::u16string const aside = target + u".old";
    bool moved_aside = MoveFileW(target.c_str(), aside.c_str()) != FALSE;
    // A replacement that ended half-way left the old file aside: that one goes.
    if (!moved_aside && GetLastError() == ERROR_ALREADY_EXISTS && DeleteFileW(aside.c_str()))
        moved_aside = MoveFileW(target.c_str(), aside.c_str()) != FALSE;
    if (MoveFileW(expand_path(from).c_str(), target.c_str())) {
        if (moved_aside)
            DeleteFileW(aside.c_str());
        return true;
    }
    if (moved_aside)
        MoveFileW(aside.c_str(), target.c_str());
    return false;
}
