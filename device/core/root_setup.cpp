// A new phone: the folders of fs/ and system/ and the default configuration.
#include "registry_store.h"
#include "shared_counters.h"
#include "special_folders.h"
#include "state.h"
#include "utf.h"

#include <device/control.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// An exclusive lock on system/init.lock for the life of the object: several `device init` at
// once on one new phone take their turns, so none meets another's half-made databases.
class InitLock {
public:
    explicit InitLock(std::string const& path) : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~InitLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    InitLock(InitLock const&) = delete;
    InitLock& operator=(InitLock const&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Writes the default configuration unless the file exists: written aside and linked into place,
// so that a reader never sees a half-written file and an existing one is never replaced.
bool write_default_config(std::filesystem::path const& conf)
{
    std::error_code error;
    if (std::filesystem::exists(conf, error))
        return true;
    auto aside = conf;
    aside += ".new." + std::to_string(::getpid());
    {
        std::ofstream out(aside);
        out << k_default_config;
        if (!out.flush())
            return false;
    }
    bool linked = ::link(aside.c_str(), conf.c_str()) == 0 || errno == EEXIST;
    std::filesystem::remove(aside, error);
    return linked;
}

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
    InitLock lock((root / "system" / "init.lock").string());
    if (!lock.held())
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
    // Without them (a read-only phone) nothing is remembered and entries keep their birth order.
    detail::create_counters(root.string());
    return write_default_config(root / "system" / "device.conf");
}

} // namespace device
