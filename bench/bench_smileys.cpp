/*
 * Copies the install folder's smiley files into the phone's program folder, overwriting same-named
 * ones, and only then creates the SmileySet, so the files are there first.
 */
#include "bench_smileys.h"

#include <foundation/path/path_macros.h>

#include <device/control.h>

#include <filesystem>
#include <string>

namespace bench {

SmileyPhone::SmileyPhone()
{
    std::filesystem::path const target = device::host_path(expand_path(u"%app_path%/smiles"));
    std::filesystem::create_directories(target);
    std::filesystem::copy(std::string(PARVELA_INSTALL_DIR) + "/smiles", target,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    m_smileys = std::make_unique<SmileySet>();
}

} // namespace bench
