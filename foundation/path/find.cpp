#include <foundation/path/find.h>

#include <foundation/log/log.h>
#include <foundation/path/file_ops.h>
#include <foundation/path/path_macros.h>
#include <foundation/path/path_text.h>
#include <foundation/platform/library.h>

#include <device/modules.h>
#include <device/shell.h>

#include <algorithm>
#include <iterator>

namespace {

// Cards of this size or smaller are not offered.
constexpr std::uint64_t smallest_card_offered = 1000000;

// The entry's name, never read past the end of its field.
std::u16string entry_name(WIN32_FIND_DATAW const& data)
{
    auto end = std::find(std::begin(data.cFileName), std::end(data.cFileName), u'\0');
    return std::u16string(std::begin(data.cFileName), end);
}

bool is_directory(WIN32_FIND_DATAW const& data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_dot_entry(std::u16string const& name)
{
    static std::u16string const dot = u".";
    static std::u16string const dot_dot = u"..";
    return name == dot || name == dot_dot;
}

// Calls visit for every entry matching the pattern until it returns false; false then.
template<typename Visit>
bool for_each_entry(std::u16string const& pattern, Visit visit)
{
    WIN32_FIND_DATAW data {};
    ScopedFind find(FindFirstFileW(pattern.c_str(), &data));
    if (!find.is_valid())
        return true;
    do {
        if (!visit(data))
            return false;
    } while (FindNextFileW(find.handle(), &data));
    return true;
}

}

ScopedFind::~ScopedFind()
{
    if (m_find != INVALID_HANDLE_VALUE)
        FindClose(m_find);
}

bool find_files(FileVisitor& visitor, std::u16string const& folder, std::u16string const& file_pattern,
    std::u16string const& folder_pattern, bool recurse)
{
    bool files_done = for_each_entry(join_path(folder, file_pattern), [&](WIN32_FIND_DATAW const& data) {
        if (is_directory(data))
            return true;
        return visitor.on_file(join_path(folder, entry_name(data)));
    });
    if (!files_done)
        return true;

    for_each_entry(join_path(folder, folder_pattern), [&](WIN32_FIND_DATAW const& data) {
        auto name = entry_name(data);
        if (!is_directory(data) || is_dot_entry(name))
            return true;
        auto path = join_path(folder, name);
        if (!visitor.on_directory(path))
            return false;
        if (recurse)
            find_files(visitor, path, file_pattern, folder_pattern, recurse);
        return true;
    });
    return true;
}

bool find_drives(FileVisitor& visitor)
{
    auto my_documents = expand_path(u"%my_documents%");
    get_log() << u"find_drives: mydoc={" << my_documents << u"}\n";

    Library cards(u"note_prj.dll");
    if (!cards.handle())
        return true;
    auto find_first = reinterpret_cast<FindFirstFlashCardProc>(
        GetProcAddressW(cards.handle(), ordinal_name(NOTE_PRJ_FIND_FIRST_FLASH_CARD)));
    auto find_next = reinterpret_cast<FindNextFlashCardProc>(
        GetProcAddressW(cards.handle(), ordinal_name(NOTE_PRJ_FIND_NEXT_FLASH_CARD)));
    if (!find_first || !find_next)
        return true;

    WIN32_FIND_DATAW data {};
    ScopedFind find(find_first(&data));
    if (!find.is_valid())
        return true;
    do {
        auto path = join_path(u"\\", entry_name(data));
        if (path_lies_in(path, my_documents) || total_disk_space(path) <= smallest_card_offered) {
            get_log() << u"skipping result={" << path << u"}\n";
            continue;
        }
        get_log() << u"returning result={" << path << u"}\n";
        if (!visitor.on_directory(path))
            break;
    } while (find_next(find.handle(), &data));
    return true;
}
