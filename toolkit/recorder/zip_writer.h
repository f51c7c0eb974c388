// ZipWriter: a zip archive of the device being written, one deflated entry after another. It has
// the writer operations of BufferedOutputStream (write, is_open), so the record and BMP writers
// write into the entry being added.
#pragma once

#include <toolkit/recorder/zip_file_functions.h>

#include <minizip/zip.h>

#include <string>
#include <vector>

class ZipWriter {
public:
    // Creates (or empties) the archive at path, which goes through expand_path and is passed to
    // minizip in the ANSI code page. A failure to create it is not reported: every later call fails.
    explicit ZipWriter(std::u16string const& path);
    // Writes the archive's directory (close).
    ~ZipWriter();
    ZipWriter(ZipWriter const&) = delete;
    ZipWriter& operator=(ZipWriter const&) = delete;

    // Into the entry being added: n when minizip took the bytes, else 0.
    int write(void const* data, int n);
    bool is_open() const { return true; }

    // Closes the entry being written, adds the folders of name's folder part that are not in the
    // archive yet ("a\b\c.bmp" adds "a/" and "a/b/"), and opens the entry name, '\' written as
    // '/'. True when the entry is open; false, with no entry open, once a write to the file has
    // failed.
    bool add_file(std::u16string const& name);

    // Closes the open entry and writes the directory: the archive is complete and every later
    // call fails. A second close does nothing. Safe where no destructor runs (a fatal error).
    void close();

private:
    bool open_entry(std::string const& name);

    DeviceZipFileSlot m_file;
    zipFile m_zip { nullptr };
    std::vector<std::string> m_folders;
};
