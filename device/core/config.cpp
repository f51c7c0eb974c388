// system/device.conf: key=value lines, re-read when the file changes (another process may write it).
#include "config_checks.h"
#include "state.h"

#include <device/control.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace device {
namespace {

struct FileStamp {
    std::string path;
    long long mtime_ns = -1;
    long long size = -1;
    long long inode = -1;
    bool operator==(FileStamp const& other) const
    {
        return path == other.path && mtime_ns == other.mtime_ns && size == other.size && inode == other.inode;
    }
};

struct ConfigCache {
    std::mutex lock;
    FileStamp stamp;
    std::chrono::steady_clock::time_point checked;
    // Replaced whole on a change, so a reader's snapshot stays as it was.
    std::shared_ptr<detail::ConfigValues const> values = std::make_shared<detail::ConfigValues const>();
    // The lines refused in the last read, each with what was wrong.
    std::shared_ptr<std::vector<std::string> const> problems = std::make_shared<std::vector<std::string> const>();
};

// How long a read of the file stays current. Changes made in this process are seen at once;
// those of another process within this time. It keeps a stat() off every configuration read,
// which the time-zone and locale calls make several times per call.
constexpr auto recheck_interval = std::chrono::milliseconds(20);

ConfigCache& cache()
{
    static ConfigCache instance;
    return instance;
}

// Another root is another file, whatever its name: a test root may reuse a removed one's name.
struct RootHook {
    RootHook()
    {
        detail::on_root_change([] {
            auto& c = cache();
            std::lock_guard guard(c.lock);
            c.stamp = {};
        });
    }
} const g_root_hook;

std::string config_path()
{
    auto dir = detail::system_dir();
    return dir.empty() ? dir : dir + "/device.conf";
}

FileStamp stamp_of(const std::string& path)
{
    FileStamp stamp;
    stamp.path = path;
    struct stat info {};
    if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
        stamp.mtime_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        stamp.size = static_cast<long long>(info.st_size);
        stamp.inode = static_cast<long long>(info.st_ino);
    }
    return stamp;
}

std::string trim(const std::string& text)
{
    auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    auto end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// The key=value lines; with `problems`, a value the device cannot take is left out and named
// there with its line ("device.conf line 2: screen_height=-5 takes a whole number from 1 to 4096").
std::map<std::string, std::string> parse(std::istream& in, std::vector<std::string>* problems = nullptr)
{
    std::map<std::string, std::string> values;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        auto t = trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        auto eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        auto key = trim(t.substr(0, eq));
        auto value = trim(t.substr(eq + 1));
        if (problems) {
            auto problem = detail::config_value_problem(key, value);
            if (!problem.empty()) {
                problems->push_back("device.conf line " + std::to_string(number) + ": " + key + "=" + value + " "
                    + problem);
                values.erase(key);
                continue;
            }
        }
        values[key] = value;
    }
    return values;
}

// Brings the cache up to date with the file; the caller holds the lock.
void refresh(ConfigCache& c)
{
    auto const now = std::chrono::steady_clock::now();
    auto path = config_path();
    if (path == c.stamp.path && now - c.checked < recheck_interval)
        return;
    c.checked = now;
    auto stamp = stamp_of(path);
    if (stamp == c.stamp)
        return;
    c.stamp = stamp;
    detail::ConfigValues values;
    std::vector<std::string> problems;
    if (stamp.size >= 0) {
        std::ifstream in(stamp.path);
        values = parse(in, &problems);
    }
    c.values = std::make_shared<detail::ConfigValues const>(std::move(values));
    c.problems = std::make_shared<std::vector<std::string> const>(std::move(problems));
}

} // namespace

std::string config(const std::string& key, const std::string& fallback)
{
    return detail::config_text(*detail::config_snapshot(), key, fallback);
}

std::vector<std::string> config_problems()
{
    auto& c = cache();
    std::lock_guard guard(c.lock);
    refresh(c);
    return *c.problems;
}

void set_config(const std::string& key, const std::string& value)
{
    auto path = config_path();
    if (path.empty())
        return;
    auto& c = cache();
    std::lock_guard guard(c.lock);
    std::map<std::string, std::string> values;
    {
        std::ifstream in(path);
        values = parse(in);
    }
    values[key] = value;
    // Write a new file and rename it over the old one, so a reader never sees half a file.
    auto temporary = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (auto const& [k, v] : values)
            out << k << '=' << v << '\n';
    }
    std::rename(temporary.c_str(), path.c_str());
    c.stamp = {};
}

namespace detail {

std::shared_ptr<ConfigValues const> config_snapshot()
{
    auto& c = cache();
    std::lock_guard guard(c.lock);
    refresh(c);
    return c.values;
}

std::string config_text(ConfigValues const& values, const std::string& key, const std::string& fallback)
{
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
}

long long config_int(const std::string& key, long long fallback)
{
    return config_int(*config_snapshot(), key, fallback);
}

long long config_int(ConfigValues const& values, const std::string& key, long long fallback)
{
    auto text = config_text(values, key, {});
    if (text.empty())
        return fallback;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0')
        return fallback;
    return value;
}

} // namespace detail
} // namespace device
