// File and folder operations. Every path goes through expand_path.
#pragma once

#include <cstdint>
#include <string>

bool remove_file(std::u16string const& path);

// Bytes available to the caller on the volume that holds the path (a card path measures the
// card); 0 on failure.
std::uint64_t free_disk_space(std::u16string const& path);
// Total bytes of the volume that holds the path; 0 on failure.
std::uint64_t total_disk_space(std::u16string const& path);

// Creates the folder and every missing folder above it, logging each level.
void create_directories(std::u16string const& path);
// The same on a path already expanded.
void create_directory_tree(std::u16string const& path);

// Finds an installed program from its InstallDir value under
// "HKEY_LOCAL_MACHINE\Software\Apps\<app key>": out becomes that folder + "\" + file name, and the
// result is whether that file exists. False when no folder is recorded.
bool find_install_dir(std::u16string const& app_key, std::u16string const& file_name, std::u16string& out);

// Starts a program or opens a document with the shell ("open"); true when the shell accepted it.
// Does not wait for the started program.
bool execute_file(std::u16string const& file, std::u16string const& parameters);
