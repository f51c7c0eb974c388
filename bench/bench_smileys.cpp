#include "bench_smileys.h"

#include "bench_device.h"

#include <toolkit/rich/smiley_set.h>

#include <foundation/path/path_macros.h>

#include <device/control.h>

#include <filesystem>
#include <string>

namespace bench {
namespace {

bool copy_installed_smileys()
{
    device_root();
    std::filesystem::path const target = device::host_path(expand_path(u"%app_path%/smiles"));
    std::filesystem::create_directories(target);
    std::filesystem::copy(std::string(PARVELA_INSTALL_DIR) + "/smiles", target,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return true;
}

} // namespace

SmileySet& installed_smileys()
{
    static bool const copied = copy_installed_smileys();
    static SmileySet set;
    (void)copied;
    return set;
}

} // namespace bench
