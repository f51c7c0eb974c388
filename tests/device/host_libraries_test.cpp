#include "file_helpers.h"
#include "support/test_device.h"

#include <device/modules.h>

namespace {

using HostLibraries = test::DeviceTest;

TEST_F(HostLibraries, APathThatIsNoLibraryFileIsRefusedWithItsReason)
{
    EXPECT_EQ(LoadLibraryW(u"\\Windows\\AppMgr\\missing.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(u"\\Windows"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    ASSERT_TRUE(test::write_file(u"\\Windows\\AppMgr\\text.dll", "not a library"));
    EXPECT_EQ(LoadLibraryW(u"\\Windows\\AppMgr\\text.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(LoadLibraryW(u"\\Windows\\..\\Temp\\x.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);

    // A handle that was never given out.
    auto bogus = reinterpret_cast<HMODULE>(std::uintptr_t(0x40000000));
    EXPECT_FALSE(FreeLibrary(bogus));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetProcAddressW(bogus, u"Install_Init"), nullptr);
    WCHAR path[8];
    EXPECT_EQ(GetModuleFileNameW(bogus, path, 8), 0u);
}

} // namespace
