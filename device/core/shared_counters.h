// Counters every process of one phone shares: a small file, system/counters, mapped into each
// process and changed with atomic operations, so reading one costs no system call. Internal to
// device/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace device::detail {

// Makes the counters of a new root (a host path), so that no process needs room to make them
// later; false when they cannot be made.
bool create_counters(std::string const& root);

// A stamp for an entry made now in the phone's file system: the host clock's nanoseconds since
// 1970, raised where needed above every stamp handed out before on this phone, in any process, so
// that entries made one after the other are in order however fast they come. Comparable with the
// host's birth times of entries the device did not make. Nullopt when there is no root or its
// counters cannot be written.
std::optional<std::uint64_t> next_creation_stamp();

// The count of committed registry changes on this phone; nullopt when it cannot be had (then no
// process may trust a remembered read).
std::optional<std::uint64_t> registry_change_count();
// Called by every registry write once it has committed.
void count_registry_change();

// The creation stamp of a host entry (an extended attribute), and recording one. Recording fails
// quietly where the host file system keeps no such attributes: the entry is then ordered by its
// birth time.
std::optional<std::uint64_t> creation_stamp_of(std::string const& host_path);
void record_creation(std::string const& host_path);
void record_creation(int fd);

} // namespace device::detail
