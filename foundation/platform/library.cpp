#include <foundation/platform/library.h>

#include <foundation/path/path_macros.h>

Library::Library(std::u16string const& path)
    : m_module(LoadLibraryW(expand_path_macros(path).c_str()))
{
}

void Library::release()
{
    if (m_module)
        FreeLibrary(m_module);
    m_module = nullptr;
}
