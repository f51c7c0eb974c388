// The shell's window services: menu bar, full screen, input panel, emergency numbers, phone calls.
#include "window_fixture.h"

#include <device/aygshell.h>
#include <device/control.h>
#include <device/gx.h>
#include <device/modules.h>
#include <device/phone.h>

namespace test {
namespace {

using AygshellShellTest = WindowTest;

TEST_F(AygshellShellTest, TheMenuBarSitsAtTheBottomAndChecksItsSize)
{
    device::set_config("dpi", "192");
    HWND window = make_window();
    SHMENUBARINFO bar {};
    bar.cbSize = 36; // the phone's 32-bit size is not this platform's
    bar.hwndParent = window;
    EXPECT_FALSE(SHCreateMenuBar(&bar));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    bar.cbSize = sizeof bar;
    bar.dwFlags = SHCMBF_EMPTYBAR;
    bar.nToolBarId = 1117;
    ASSERT_TRUE(SHCreateMenuBar(&bar));
    RECT rect {};
    ASSERT_TRUE(GetWindowRect(bar.hwndMB, &rect));
    EXPECT_EQ(rect.bottom - rect.top, 52); // 26 at 96 dpi
    EXPECT_EQ(rect.bottom, 640);
    EXPECT_EQ(GetParent(bar.hwndMB), nullptr);
    EXPECT_FALSE(SHCreateMenuBar(&bar)); // one per window
    EXPECT_EQ(SHFindMenuBar(bar.hwndMB), nullptr);
    EXPECT_TRUE(SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON));
    EXPECT_FALSE(SHFullScreen(nullptr, SHFS_SHOWTASKBAR));
}

TEST_F(AygshellShellTest, TheInputPanelTellsItsChangesToTheProcessesWindows)
{
    HWND window = make_window();
    SIPINFO info {};
    info.cbSize = 48;
    EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
    info.cbSize = sizeof info;
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
    EXPECT_FALSE(info.fdwFlags & SIPF_ON);
    int free_bottom = info.rcVisibleDesktop.bottom;
    ASSERT_TRUE(SHSipPreference(window, SIP_UP));
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
    EXPECT_TRUE(info.fdwFlags & SIPF_ON);
    EXPECT_LT(info.rcVisibleDesktop.bottom, free_bottom);
    EXPECT_EQ(info.rcVisibleDesktop.bottom, info.rcSipRect.top);
    SHSipPreference(window, SIP_UP); // no change: no message
    pump();
    int changes = 0;
    for (auto const& r : received())
        changes += r.message == WM_SETTINGCHANGE && r.wparam == SPI_SETSIPINFO;
    EXPECT_EQ(changes, 1);
    SHSipPreference(window, SIP_FORCEDOWN);
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
    EXPECT_FALSE(info.fdwFlags & SIPF_ON);
    EXPECT_TRUE(SHInitExtraControls());
    HWND preference = CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, 0, 0, 0, 0, window, nullptr, nullptr, nullptr);
    EXPECT_NE(preference, nullptr);
}

TEST_F(AygshellShellTest, TheEmergencyListComesFromTheConfigurationInABufferCountedInCharacters)
{
    device::set_config("emergency_numbers", "112, 911 08");
    WCHAR buffer[2048];
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    ASSERT_EQ(SHGetEmergencyCallList(buffer, 2048), S_OK);
    EXPECT_EQ(std::u16string(buffer, 12), std::u16string(u"112\0" u"911\0" u"08\0\0", 12));
    EXPECT_EQ(buffer[12], u'x');
    // The list is 12 characters: a buffer of 11 is too small, and nothing is written; 12 fit.
    std::fill(std::begin(buffer), std::end(buffer), u'x');
    EXPECT_EQ(SHGetEmergencyCallList(buffer, 11), E_INVALIDARG);
    EXPECT_EQ(buffer[0], u'x');
    ASSERT_EQ(SHGetEmergencyCallList(buffer, 12), S_OK);
    EXPECT_EQ(buffer[11], 0);
    EXPECT_EQ(buffer[12], u'x');
    device::set_config("emergency_numbers", "");
    ASSERT_EQ(SHGetEmergencyCallList(buffer, 2048), S_OK);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0);
    device::fail("SHGetEmergencyCallList", 1);
    EXPECT_NE(SHGetEmergencyCallList(buffer, 2048), S_OK);
}

TEST_F(AygshellShellTest, PhoneCallsAreRecordedAndTheEmergencyDiallerIsTold)
{
    device::set_config("emergency_numbers", "112 911");
    HMODULE phone = LoadLibraryW(u"phone.dll");
    ASSERT_NE(phone, nullptr);
    auto call = reinterpret_cast<PhoneMakeCallProc>(GetProcAddressW(phone, u"PhoneMakeCall"));
    ASSERT_NE(call, nullptr);
    PHONEMAKECALLINFO info {};
    info.cbSize = 28; // the phone's 32-bit size
    info.dwFlags = PMCF_DEFAULT;
    info.pszDestAddress = u"112";
    EXPECT_EQ(call(&info), E_INVALIDARG);
    info.cbSize = sizeof info;
    EXPECT_EQ(call(&info), 0);
    info.pszDestAddress = u"+4930123";
    info.pszCalledParty = u"Anna";
    EXPECT_EQ(call(&info), 0);
    info.pszDestAddress = u"";
    EXPECT_EQ(call(&info), E_INVALIDARG);
    FreeLibrary(phone);
    EXPECT_EQ(device::launched_log(), "phone:emergency:112\t\nphone:+4930123\tAnna\n");

    HMODULE gx = LoadLibraryW(u"gx.dll");
    EXPECT_NE(GetProcAddressW(gx, u"GXOpenInput"), nullptr);
    EXPECT_NE(GXOpenInput(), 0);
    EXPECT_NE(GXCloseInput(), 0);
    FreeLibrary(gx);
}

} // namespace
} // namespace test
