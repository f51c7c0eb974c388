// Path macros. Paths are written with forward slashes and an optional leading macro
// ("%app_path%/cache", "%my_documents%", "%windows%/tmail.exe") and become device paths only where
// a file is touched.
//
// Recognised only at the very start of a path, in exact case: "%app_full_name%", "%app_path%"
// (the program's folder, no trailing separator), "%app_name%" (its file name), "%my_documents%",
// "%windows%", "%startup%", "%favorites%", "%programs%", "%start_menu%", "%appdata%",
// "%program_files%". The three program values are computed on the first expansion and kept for
// the life of the process; special folders are looked up again at every expansion that uses one.
#pragma once

#include <string>

// The macro at the start replaced by its value, and every '/' and '\' of the rest written as '\'.
// A folder that cannot be looked up expands to nothing, so "%windows%/x" becomes "\x".
std::u16string expand_path_macros(std::u16string const& path);
// The expansion that the rest of the system uses.
std::u16string expand_path(std::u16string const& path);
// The expansion in the ANSI code page.
std::string expand_path_narrow(std::u16string const& path);

// The running program's full device path. A path of 1024 characters or more is fatal.
std::u16string get_app_path();
// The shell's folder for a CSIDL_* value; empty when the shell cannot give it.
std::u16string special_folder_path(int csidl);
