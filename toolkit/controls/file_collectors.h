// The visitors that list the language and skin files of the install folder.
#pragma once

#include <foundation/path/find.h>

#include <string>
#include <vector>

// Keeps every file and every folder the search offers, in the order it found them.
class FileCollector : public FileVisitor {
public:
    bool on_file(std::u16string const& path) override { return add_file(path); }
    bool on_directory(std::u16string const& path) override { return add_dir(path); }

    bool add_file(std::u16string const& path);
    bool add_dir(std::u16string const& path);

    std::vector<std::u16string> const& files() const { return m_files; }
    std::vector<std::u16string> const& dirs() const { return m_dirs; }

private:
    std::vector<std::u16string> m_files;
    std::vector<std::u16string> m_dirs;
};

// Keeps the skins a user may choose: every file but those whose lower-cased base name begins with
// "splash" or "today" (a plain prefix: "splashx" and "Today_Blue" are left out too). Folders are
// passed over.
class SkinFileCollector : public PathCollector {
public:
    bool on_file(std::u16string const& path) override { return accept(path); }

    bool accept(std::u16string const& path);
};

// The files of folder itself (no subfolders) that match pattern, through the collector.
void collect_files(FileVisitor& collector, std::u16string const& folder, std::u16string const& pattern);
