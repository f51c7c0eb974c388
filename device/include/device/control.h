// The device's own controls: which emulated phone this process uses, its configuration, and the
// switches and counters that tests use. The program never includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace device {

// The device root (a host folder). Read from DEVICE_ROOT on first use unless set here. Setting
// it closes everything the process held of the previous root (handles, databases).
void set_root(const std::string& host_path);
std::string root();

// Makes the folders and databases of a new phone (fs/, system/, the special folders and a default
// configuration). Existing content is kept.
bool init_root(const std::string& host_path);

// The host path of a device path ("\Program Files\Quor\Parvela\cache"), resolving each existing
// component case-insensitively; missing components keep the case given.
std::string host_path(const std::u16string& device_path);

// Gives an entry the host put into the phone's file system (a host path below fs/) its place in
// its folder's order as if the device had made it now: after every entry made before. Tools and
// tests that write the phone's files directly call it for each entry, in the order they make them.
void record_host_creation(const std::string& host_path);

// The configuration of system/device.conf (key=value lines): screen_width, screen_height, dpi,
// orientation, platform ("PocketPC" or "SmartPhone"), os_version, language (user language id),
// time_zone_bias, time_zone_standard_bias, time_zone_daylight_bias, time_zone_mode (0 unknown,
// 1 standard, 2 daylight), locale ("en-US", "de-DE"), emergency_numbers, main_free, main_total,
// card.<folder name> = "<free> <total>" (a folder of fs/ that is a storage card).
// A value the device cannot take (screen_height=-5, dpi=0) is left out, as if the line
// were not there, and named by config_problems.
std::string config(const std::string& key, const std::string& fallback = {});
void set_config(const std::string& key, const std::string& value);
// The lines of device.conf left out, each as "device.conf line N: KEY=VALUE takes ...".
std::vector<std::string> config_problems();

// The device path the running program is, for GetModuleFileNameW (also from DEVICE_MODULE).
void set_module_path(const std::u16string& device_path);

// Moves the tick count: GetTickCount = host milliseconds + offset (mod 2^32).
void set_tick_offset(std::uint32_t offset);
// Stops the host's part of the tick count where it is (true) or lets it run again (false), so a
// test moves time only with set_tick_offset.
void freeze_tick_count(bool frozen);

// Failure switches, by the name of the platform call ("CreateFileW", "RegOpenKeyExW", ...): the
// next `count` calls fail (-1: every call until cleared), each with the platform's failure result;
// with `after`, that many calls succeed first.
void fail(const std::string& call, int count = -1, int after = 0);
void clear_failures();
// Consumes one failure of `call` when one is armed; the services ask this first.
bool should_fail(const std::string& call);

// Calls made to each platform function since the last reset.
std::uint64_t call_count(const std::string& call);
void reset_call_counts();
void count_call(const std::string& call);

// The module table: a test can remove a built-in module or one of its exports (by name, or by
// ordinal as "#7"); restore_modules brings all back.
void remove_module(const std::u16string& name);
void remove_export(const std::u16string& module, const std::string& export_name);
void restore_modules();

// Lines of system/launched.log, the programs and documents started with no host program behind
// them: the file as given, a tab, the parameters; in both fields a backslash is written "\\",
// a tab "\t", a newline "\n" and a carriage return "\r", so each start is exactly one line.
std::string launched_log();

} // namespace device
