// registry_read: what each log call of a skin load does to learn whether logging is on, opening
// HKEY_CURRENT_USER\Software\Quor, reading its DWORD "Log" and closing the key; against a plain
// program that keeps its settings in a table in memory, behind a lock, and looks the value up.
#include "bench_device.h"
#include "compare.h"

#include <device/registry.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace {

void registry_ours(benchmark::State& state)
{
    bench::BenchPhone phone;
    HKEY made = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quor", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr)
        != ERROR_SUCCESS)
        throw std::runtime_error("registry_read: cannot make the key");
    DWORD on = 1;
    RegSetValueExW(made, u"Log", 0, REG_DWORD, reinterpret_cast<BYTE const*>(&on), sizeof on);
    RegCloseKey(made);
    for (auto _ : state) {
        HKEY key = nullptr;
        DWORD value = 0, type = 0, size = sizeof value;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quor", 0, KEY_READ, &key) != ERROR_SUCCESS
            || RegQueryValueExW(key, u"Log", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
            throw std::runtime_error("registry_read: cannot read Log");
        RegCloseKey(key);
        benchmark::DoNotOptimize(value);
    }
}

void registry_reference(benchmark::State& state)
{
    std::mutex lock;
    std::unordered_map<std::u16string, std::unordered_map<std::u16string, std::uint32_t>> settings;
    settings[u"software\\quor"][u"log"] = 1;
    for (auto _ : state) {
        std::lock_guard guard(lock);
        auto key = settings.find(u"software\\quor");
        if (key == settings.end())
            throw std::runtime_error("registry_read: no key");
        auto value = key->second.find(u"log");
        benchmark::DoNotOptimize(value->second);
    }
}

bench::Comparison const g_registry_read("registry_read", registry_ours, registry_reference);

} // namespace
