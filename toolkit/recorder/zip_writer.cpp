#include <toolkit/recorder/zip_writer.h>
#include <toolkit/recorder/zip_file_functions.h>

#include <foundation/path/path_macros.h>
#include <foundation/text/convert.h>

#include <algorithm>

namespace {

constexpr char const* no_comment = "no comment";

} // namespace

ZipWriter::ZipWriter(std::u16string const& path)
{
    zlib_filefunc_def functions = device_zip_file_functions(m_file);
    m_zip = zipOpen2(expand_path_narrow(path).c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
}

ZipWriter::~ZipWriter() { close(); }

void ZipWriter::close()
{
    if (!m_zip)
        return;
    zipCloseFileInZip(m_zip);
    zipClose(m_zip, no_comment);
    m_zip = nullptr;
}

int ZipWriter::write(void const* data, int n)
{
    if (!m_zip || n < 0)
        return 0;
    return zipWriteInFileInZip(m_zip, data, unsigned(n)) == ZIP_OK ? n : 0;
}

bool ZipWriter::add_file(std::u16string const& name)
{
    if (!m_zip)
        return false;
    zipCloseFileInZip(m_zip);

    std::string narrow;
    if (!to_narrow(name.data(), name.size(), narrow))
        return false;
    std::replace(narrow.begin(), narrow.end(), '\\', '/');

    // Parents first: every prefix that ends at a separator is a folder of the name; a separator at
    // the start names no folder.
    for (std::size_t end = narrow.find('/', 1); end != std::string::npos; end = narrow.find('/', end + 1)) {
        std::string folder = narrow.substr(0, end + 1);
        if (std::find(m_folders.begin(), m_folders.end(), folder) != m_folders.end())
            continue;
        m_folders.push_back(folder);
        if (!open_entry(folder))
            return false;
        zipCloseFileInZip(m_zip);
    }
    return open_entry(narrow);
}

bool ZipWriter::open_entry(std::string const& name)
{
    // minizip keeps the directory record of an entry it failed to open for ever. An entry is only
    // opened while every byte so far has reached the file, and its headers then wait in the
    // emptied buffer, so opening it writes nothing that could fail.
    if (!flush_device_zip_file(m_file))
        return false;
    zip_fileinfo info {};
    info.internal_fa = 2;
    info.external_fa = 0;
    return zipOpenNewFileInZip(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, no_comment, Z_DEFLATED,
               Z_DEFAULT_COMPRESSION)
        == ZIP_OK;
}
