// The package the phone's installer installs: a build's install folder, laid out as the program's
// folder on the phone, with the setup library and the Start-menu shortcut beside the files.
#pragma once

#include <string>

namespace device::tool {

// What the package is on the phone.
constexpr char16_t k_app_name[] = u"Quor Parvela";
constexpr char16_t k_default_install_dir[] = u"\\Program Files\\Quor\\Parvela";
constexpr char k_setup_library_file[] = "ParvelaSetup.dll";
constexpr char k_shortcut_file[] = "Parvela.lnk";

struct Package {
    std::string folder;        // host path of the install folder
    std::string setup_library; // host path of its setup library
    std::u16string program;    // the shortcut's target file name ("Parvela.exe")
};

// Checks the install folder: a folder holding the setup library and a well-formed shortcut. False
// with the reason in `error` otherwise.
bool read_package(std::string const& folder, Package& out, std::string& error);

// The phone shell's shortcut text: the count of characters after '#', '#', the quoted target.
std::string shortcut_text(std::u16string const& target);
// The target of a shortcut text, unquoted; false when the text is not of that form.
bool parse_shortcut(std::string const& text, std::u16string& target);

} // namespace device::tool
