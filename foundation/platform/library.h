// A library loaded by path at run time. A library that cannot be loaded leaves a null handle, which
// users take as the service being unavailable.
#pragma once

#include <device/modules.h>

#include <string>

class Library {
public:
    // Loads the library at the path (macros expanded).
    explicit Library(std::u16string const& path);
    ~Library() { release(); }
    Library(Library const&) = delete;
    Library& operator=(Library const&) = delete;

    // Frees the library when one is loaded; the handle is null afterwards.
    void release();

    HMODULE handle() const { return m_module; }

private:
    HMODULE m_module { nullptr };
};
