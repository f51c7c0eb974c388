#include "support/test_device.h"

#include <device/control.h>
#include <device/files.h>
#include <device/modules.h>
#include <device/shell.h>

#include <filesystem>
#include <vector>

namespace {

class Volumes : public test::DeviceTest {
protected:
    void SetUp() override
    {
        device::set_config("main_free", "6000000000");
        device::set_config("main_total", "8000000000");
        device::set_config("card.Storage Card", "1000 1000000");
        device::set_config("card.SD2", "5 1000001");
        device::set_config("card.Gone", "1 2"); // configured, but no folder: not a card
        ASSERT_TRUE(CreateDirectoryW(u"\\Storage Card", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"\\Storage Card\\Backup", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"\\SD2", nullptr));
    }

    struct Space {
        ULONGLONG free, total, total_free;
    };
    Space space(LPCWSTR path)
    {
        ULARGE_INTEGER free {}, total {}, total_free {};
        EXPECT_TRUE(GetDiskFreeSpaceExW(path, &free, &total, &total_free));
        return { free.QuadPart, total.QuadPart, total_free.QuadPart };
    }
};

TEST_F(Volumes, SpaceOfTheVolumeHoldingThePath)
{
    struct Case {
        LPCWSTR path;
        ULONGLONG free, total;
    } const cases[] = {
        { u"\\", 6000000000ULL, 8000000000ULL },
        { u"\\My Documents", 6000000000ULL, 8000000000ULL },
        { u"\\Storage Card", 1000, 1000000 },
        { u"\\storage card\\Backup", 1000, 1000000 },
        { u"\\SD2\\", 5, 1000001 },
        { u"\\Gone", 6000000000ULL, 8000000000ULL },
    };
    for (auto const& c : cases) {
        auto s = space(c.path);
        EXPECT_EQ(s.free, c.free);
        EXPECT_EQ(s.total, c.total);
        EXPECT_EQ(s.total_free, c.free);
    }
    EXPECT_EQ(GetFileAttributesW(u"\\Storage Card"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_TEMPORARY);
    EXPECT_EQ(GetFileAttributesW(u"\\Storage Card\\Backup"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(Volumes, NotePrjWalksTheCards)
{
    HMODULE note = LoadLibraryW(u"note_prj.dll");
    ASSERT_NE(note, nullptr);
    auto first = reinterpret_cast<FindFirstFlashCardProc>(GetProcAddressW(note, ordinal_name(NOTE_PRJ_FIND_FIRST_FLASH_CARD)));
    auto next = reinterpret_cast<FindNextFlashCardProc>(GetProcAddressW(note, ordinal_name(NOTE_PRJ_FIND_NEXT_FLASH_CARD)));
    ASSERT_TRUE(first && next);
    std::vector<std::u16string> cards;
    WIN32_FIND_DATAW data {};
    HANDLE find = first(&data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do
        cards.emplace_back(data.cFileName);
    while (next(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    EXPECT_EQ(cards, (std::vector<std::u16string> { u"SD2", u"Storage Card" }));

    ASSERT_TRUE(RemoveDirectoryW(u"\\SD2"));
    ASSERT_TRUE(RemoveDirectoryW(u"\\Storage Card\\Backup"));
    ASSERT_TRUE(RemoveDirectoryW(u"\\Storage Card"));
    EXPECT_EQ(first(&data), INVALID_HANDLE_VALUE);
    FreeLibrary(note);
}

TEST_F(Volumes, LocalFileTimeUsesTheZoneBias)
{
    device::set_config("time_zone_bias", "-60"); // one hour east of UTC
    device::set_config("time_zone_mode", "1");
    device::set_config("time_zone_standard_bias", "0");
    ULONGLONG const hour = 36000000000ULL;
    ULARGE_INTEGER utc {};
    utc.QuadPart = 130000000000000000ULL;
    FILETIME u { utc.LowPart, utc.HighPart }, local {}, back {};
    ASSERT_TRUE(FileTimeToLocalFileTime(&u, &local));
    EXPECT_EQ(((ULONGLONG(local.dwHighDateTime) << 32) | local.dwLowDateTime) - utc.QuadPart, hour);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(back.dwLowDateTime, u.dwLowDateTime);
    EXPECT_EQ(back.dwHighDateTime, u.dwHighDateTime);
}

} // namespace
