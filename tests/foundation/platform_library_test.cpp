#include <foundation/platform/library.h>

#include "support/test_device.h"

#include <device/control.h>

namespace {

class LibraryTest : public test::DeviceTest { };

TEST_F(LibraryTest, LoadsByExpandedPathAndFreesOnce)
{
    {
        Library library(u"%windows%/ceshell.dll");
        ASSERT_NE(library.handle(), nullptr);
        // Expanding %windows% used the shell library too.
        device::reset_call_counts();
        EXPECT_NE(GetProcAddressW(library.handle(), u"SHGetSpecialFolderLocation"), nullptr);
        library.release();
        EXPECT_EQ(library.handle(), nullptr);
        EXPECT_EQ(device::call_count("FreeLibrary"), 1u);
        library.release();
    }
    EXPECT_EQ(device::call_count("FreeLibrary"), 1u);

    {
        Library library(u"phone.dll");
        EXPECT_NE(library.handle(), nullptr);
    }
    EXPECT_EQ(device::call_count("FreeLibrary"), 2u);
}

TEST_F(LibraryTest, MissingLibraryHasNoHandle)
{
    device::remove_module(u"pimstore.dll");
    Library library(u"pimstore.dll");
    EXPECT_EQ(library.handle(), nullptr);
    library.release();
    EXPECT_EQ(library.handle(), nullptr);
    EXPECT_EQ(device::call_count("FreeLibrary"), 0u);

    Library unknown(u"\\Windows\\nothing.dll");
    EXPECT_EQ(unknown.handle(), nullptr);
}

} // namespace
