// Volume sizes, and the conversion between UTC and local file times.
#include "volumes.h"

#include "clock.h"
#include "letter_case.h"
#include "paths.h"
#include "state.h"
#include "utf.h"

#include <device/files.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <sys/stat.h>

namespace device::detail {
namespace {

constexpr std::string_view k_card_prefix = "card.";

bool parse_sizes(const std::string& text, ULONGLONG& free, ULONGLONG& total)
{
    std::istringstream in(text);
    return static_cast<bool>(in >> free >> total);
}

} // namespace

std::vector<Volume> storage_cards()
{
    std::vector<Volume> cards;
    auto base = fs_dir();
    if (base.empty())
        return cards;
    for (auto const& [key, value] : *config_snapshot()) {
        if (key.compare(0, k_card_prefix.size(), k_card_prefix) != 0 || key.size() == k_card_prefix.size())
            continue;
        Volume card;
        if (!parse_sizes(value, card.free, card.total))
            continue;
        auto stored = find_entry(base, to_utf16(key.substr(k_card_prefix.size())));
        struct stat info {};
        if (stored.empty() || ::lstat((base + "/" + stored).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        card.folder = to_utf16(stored);
        cards.push_back(std::move(card));
    }
    std::sort(cards.begin(), cards.end(), [](Volume const& a, Volume const& b) { return a.folder < b.folder; });
    return cards;
}

Volume volume_of(std::u16string_view first_component)
{
    if (!first_component.empty()) {
        auto wanted = fold(first_component);
        for (auto& card : storage_cards()) {
            if (fold(card.folder) == wanted)
                return card;
        }
    }
    Volume main;
    main.free = static_cast<ULONGLONG>(config_int("main_free", 0));
    main.total = static_cast<ULONGLONG>(config_int("main_total", 0));
    return main;
}

bool is_card_folder(std::u16string_view name) { return !volume_of(name).folder.empty(); }

} // namespace device::detail

using namespace device::detail;

BOOL GetDiskFreeSpaceExW(LPCWSTR path, ULARGE_INTEGER* free_to_caller, ULARGE_INTEGER* total, ULARGE_INTEGER* total_free)
{
    if (enter("GetDiskFreeSpaceExW")) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    ResolvedPath resolved;
    if (!resolve_or_fail(path ? path : u"\\", resolved))
        return FALSE;
    auto volume = volume_of(resolved.components.empty() ? std::u16string_view() : resolved.components.front());
    if (free_to_caller)
        free_to_caller->QuadPart = volume.free;
    if (total)
        total->QuadPart = volume.total;
    if (total_free)
        total_free->QuadPart = volume.free;
    return TRUE;
}

namespace {

BOOL shift_filetime(const FILETIME* from, FILETIME* to, std::int64_t shift)
{
    if (!from || !to) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto ticks = filetime_ticks(*from) + shift;
    if (ticks < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *to = ticks_filetime(ticks);
    return TRUE;
}

} // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local)
{
    if (enter("FileTimeToLocalFileTime")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return shift_filetime(utc, local, -std::int64_t(zone_bias_minutes()) * k_ticks_per_minute);
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc)
{
    if (enter("LocalFileTimeToFileTime")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return shift_filetime(local, utc, std::int64_t(zone_bias_minutes()) * k_ticks_per_minute);
}
