// A window class whose procedure records what it receives, for the message tests.
#pragma once

#include "support/test_device.h"

#include <device/window.h>

#include <mutex>
#include <string>
#include <vector>

namespace test {

struct Received {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam = 0;
};

class WindowTest : public DeviceTest {
protected:
    static constexpr UINT k_add = WM_USER + 1; // returns wparam * 2 + lparam
    static constexpr UINT k_throw = WM_USER + 5;

    void SetUp() override;
    void TearDown() override;

    HWND make_window(std::u16string const& title = u"test", HWND parent = nullptr);
    // Messages the procedure received, in order (WM_CREATE and WM_DESTROY included).
    std::vector<Received> received();
    std::vector<UINT> received_messages();
    // Dispatches everything PeekMessageW gives with PM_REMOVE; returns the messages taken.
    std::vector<UINT> pump();

    static LRESULT procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    std::u16string class_name = u"WindowTestClass";
    std::vector<HWND> windows;

private:
    static std::mutex s_lock;
    static std::vector<Received> s_received;
};

} // namespace test
