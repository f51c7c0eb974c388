#include "shared_counters.h"

#include "state.h"

#include <device/control.h>

#include <ctime>
#include <fcntl.h>
#include <atomic>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace device::detail {
namespace {

// The file's layout: one 64-bit counter per slot.
enum Slot : std::size_t { k_creation = 0, k_registry = 1, k_slots = 8 };
constexpr std::size_t k_file_size = k_slots * sizeof(std::uint64_t);

const char* const k_stamp_attribute = "user.device.made";

std::string counters_path(std::string const& root) { return root + "/system/counters"; }

// The file opened for writing at its full size, made where missing; -1 when it cannot be.
int open_sized(std::string const& path)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat info {};
    // Only ever grown: two processes making it at once both give it the same size.
    if (::fstat(fd, &info) != 0 || (info.st_size < static_cast<off_t>(k_file_size) && ::ftruncate(fd, k_file_size) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class Mapping {
public:
    explicit Mapping(std::string const& path)
    {
        int fd = open_sized(path);
        if (fd >= 0) {
            void* base = ::mmap(nullptr, k_file_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (base != MAP_FAILED)
                m_base = static_cast<std::uint64_t*>(base);
            ::close(fd);
        }
    }
    ~Mapping()
    {
        if (m_base)
            ::munmap(m_base, k_file_size);
    }
    Mapping(Mapping const&) = delete;
    Mapping& operator=(Mapping const&) = delete;

    std::uint64_t* slot(Slot which) const { return m_base ? m_base + which : nullptr; }

private:
    std::uint64_t* m_base { nullptr };
};

// Set when the counters below are destroyed at exit: an exit handler that runs later (one that
// moves the root away) then finds none instead of a destroyed object.
std::atomic<bool> g_counters_gone { false };

struct Counters {
    ~Counters() { g_counters_gone = true; }

    std::mutex lock;
    std::string root;
    std::shared_ptr<Mapping const> mapping;
};

Counters& counters()
{
    static Counters instance;
    static bool const hooked = [] {
        on_root_change([] {
            if (g_counters_gone)
                return;
            std::lock_guard guard(instance.lock);
            instance.mapping.reset();
            instance.root.clear();
        });
        return true;
    }();
    (void)hooked;
    return instance;
}

// The current root's mapping; kept alive by the caller while it uses a slot.
std::shared_ptr<Mapping const> mapping()
{
    if (g_counters_gone)
        return nullptr;
    auto& c = counters();
    auto root = current_root();
    std::lock_guard guard(c.lock);
    if (root.empty())
        return nullptr;
    if (!c.mapping || c.root != root) {
        c.mapping = std::make_shared<Mapping const>(counters_path(root));
        c.root = root;
    }
    return c.mapping->slot(k_creation) ? c.mapping : nullptr;
}

std::uint64_t now_nanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

} // namespace

bool create_counters(std::string const& root)
{
    int fd = open_sized(counters_path(root));
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

std::optional<std::uint64_t> next_creation_stamp()
{
    auto m = mapping();
    if (!m)
        return std::nullopt;
    auto* last = m->slot(k_creation);
    auto seen = __atomic_load_n(last, __ATOMIC_ACQUIRE);
    for (;;) {
        auto now = now_nanoseconds();
        auto next = now > seen ? now : seen + 1;
        if (__atomic_compare_exchange_n(last, &seen, next, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return next;
    }
}

std::optional<std::uint64_t> registry_change_count()
{
    auto m = mapping();
    if (!m)
        return std::nullopt;
    return __atomic_load_n(m->slot(k_registry), __ATOMIC_ACQUIRE);
}

void count_registry_change()
{
    if (auto m = mapping())
        __atomic_fetch_add(m->slot(k_registry), 1, __ATOMIC_ACQ_REL);
}

std::optional<std::uint64_t> creation_stamp_of(std::string const& host_path)
{
    std::uint64_t stamp = 0;
    if (::lgetxattr(host_path.c_str(), k_stamp_attribute, &stamp, sizeof stamp) != sizeof stamp)
        return std::nullopt;
    return stamp;
}

void record_creation(std::string const& host_path)
{
    if (auto stamp = next_creation_stamp())
        ::lsetxattr(host_path.c_str(), k_stamp_attribute, &*stamp, sizeof *stamp, 0);
}

void record_creation(int fd)
{
    if (auto stamp = next_creation_stamp())
        ::fsetxattr(fd, k_stamp_attribute, &*stamp, sizeof *stamp, 0);
}

} // namespace device::detail

void device::record_host_creation(const std::string& host_path) { detail::record_creation(host_path); }
