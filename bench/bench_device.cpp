#include "bench_device.h"

#include <device/control.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace bench {
namespace {

class BenchDevice {
public:
    BenchDevice()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "parvela-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()) || !device::init_root(pattern))
            throw std::runtime_error("cannot make a device root for the benchmarks");
        m_root = pattern;
        device::set_root(m_root);
        device::set_module_path(u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
    }

    // The root is not deselected: the device's own lazily made state may already be gone at this
    // point of the exit, and deselecting would run its hooks. Removing the folder is enough.
    ~BenchDevice()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    std::string const& root() const { return m_root; }

private:
    std::string m_root;
};

} // namespace

std::string const& device_root()
{
    static BenchDevice device;
    return device.root();
}

} // namespace bench
