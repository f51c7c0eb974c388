#include "presenter.h"

#include <device/window_control.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace device::detail {
namespace {

class HeadlessPresenter final : public Presenter {
public:
    void frame_presented(HWND) override { }
    std::string name() const override { return "headless"; }
};

// Made once and kept to the end of the process: the SDL presenter's thread is stopped by its own
// exit handler.
Presenter& presenter()
{
    static Presenter* const chosen = [] {
        char const* wanted = std::getenv("DEVICE_PRESENTER");
        if (wanted && std::strcmp(wanted, "sdl") == 0) {
            if (auto sdl = make_sdl_presenter())
                return sdl.release();
            std::fprintf(stderr, "device: no display for the SDL presenter, running headless\n");
        }
        return static_cast<Presenter*>(new HeadlessPresenter);
    }();
    return *chosen;
}

} // namespace

void frame_presented(HWND window) { presenter().frame_presented(window); }

} // namespace device::detail

std::string device::presenter_name() { return detail::presenter().name(); }
