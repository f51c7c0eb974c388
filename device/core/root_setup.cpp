// A new phone: the folders of fs/ and system/ and the default configuration.
#include "registry_store.h"
#include "special_folders.h"
#include "state.h"
#include "utf.h"

#include <device/control.h>

#include <filesystem>
#include <fstream>

namespace device {
namespace {

constexpr const char* k_default_config = "screen_width=480\n"
                                         "screen_height=640\n"
                                         "dpi=192\n"
                                         "orientation=0\n"
                                         "platform=PocketPC\n"
                                         "os_version=5.2\n"
                                         "language=0x0409\n"
                                         "time_zone_bias=0\n"
                                         "time_zone_standard_bias=0\n"
                                         "time_zone_daylight_bias=-60\n"
                                         "time_zone_mode=1\n"
                                         "locale=en-US\n"
                                         "emergency_numbers=112 911\n"
                                         "main_free=8589934592\n"
                                         "main_total=17179869184\n";

} // namespace

bool init_root(const std::string& host_path)
{
    namespace fs = std::filesystem;
    if (host_path.empty())
        return false;
    std::error_code error;
    fs::path root(host_path);
    fs::create_directories(root / "fs", error);
    if (error)
        return false;
    fs::create_directories(root / "system" / "run", error);
    if (error)
        return false;
    for (auto const& folder : detail::k_special_folders) {
        auto relative = detail::to_utf8(folder.path.substr(1));
        for (auto& c : relative) {
            if (c == '\\')
                c = '/';
        }
        fs::create_directories(root / "fs" / relative, error);
        if (error)
            return false;
    }
    if (!detail::create_registry((root / "system" / "registry.db").string()))
        return false;
    auto conf = root / "system" / "device.conf";
    if (!fs::exists(conf, error)) {
        std::ofstream out(conf);
        out << k_default_config;
        if (!out)
            return false;
    }
    return true;
}

} // namespace device
