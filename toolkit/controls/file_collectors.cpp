/*
 * Gathers the paths a file search offers into lists, with collect_files starting the search for a
 * collector the caller supplies.
 */
#include <toolkit/controls/file_collectors.h>

#include <foundation/path/path_macros.h>
#include <foundation/path/path_text.h>
#include <foundation/text/string_utils.h>

bool FileCollector::add_file(std::u16string const& path)
{
    m_files.push_back(path);
    return true;
}

bool FileCollector::add_dir(std::u16string const& path)
{
    m_dirs.push_back(path);
    return true;
}

bool SkinFileCollector::accept(std::u16string const& path)
{
    // Lower-casing serves the comparison alone; the path is kept as it was found.
    std::u16string const base = to_lower(base_name(path));
    if (!path_starts_with(u"splash", base) && !path_starts_with(u"today", base))
        paths().push_back(path);
    // A left-out file gives true as well, so the result does not tell it from a kept one.
    return true;
}

void collect_files(FileVisitor& collector, std::u16string const& folder, std::u16string const& pattern)
{
    find_files(collector, expand_path(folder), pattern, u"do_not_search", false);
}
