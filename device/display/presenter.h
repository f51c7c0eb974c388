// Where this process shows the device's screen: nowhere (headless) or in an SDL2 desktop window
// that also turns the mouse and keyboard into the phone's input. Internal to device/.
#pragma once

#include <device/base.h>

#include <memory>
#include <string>

namespace device::detail {

class Presenter {
public:
    virtual ~Presenter() = default;
    // A frame was presented by the window (the screen file holds it).
    virtual void frame_presented(HWND window) = 0;
    virtual std::string name() const = 0;
};

// The SDL2 presenter, or none when SDL finds no video device (DEVICE_SCALE: a whole factor).
std::unique_ptr<Presenter> make_sdl_presenter();

// Tells the process's presenter, chosen on first use by DEVICE_PRESENTER.
void frame_presented(HWND window);

} // namespace device::detail
