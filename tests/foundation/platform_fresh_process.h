// A device for death tests that need a process of their own ("threadsafe" style re-runs the test
// in a new process): the parent makes the root, the child uses the same one, so the parent can
// look at what the child left behind, and removes it afterwards.
#pragma once

#include <device/control.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace test {

class SharedDeviceRoot {
public:
    SharedDeviceRoot()
    {
        if (char const* inherited = std::getenv(variable)) {
            m_root = inherited;
        } else {
            std::string pattern = (std::filesystem::temp_directory_path() / "parvela-shared-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                throw std::runtime_error("cannot make a temporary device root");
            m_root = pattern;
            m_owner = true;
            setenv(variable, m_root.c_str(), 1);
            device::init_root(m_root);
        }
        device::set_root(m_root);
    }
    ~SharedDeviceRoot()
    {
        if (!m_owner)
            return;
        unsetenv(variable);
        device::clear_failures();
        device::set_root({});
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    SharedDeviceRoot(SharedDeviceRoot const&) = delete;
    SharedDeviceRoot& operator=(SharedDeviceRoot const&) = delete;

private:
    static constexpr char const* variable = "PARVELA_SHARED_DEVICE_ROOT";
    std::string m_root;
    bool m_owner { false };
};

} // namespace test
