// The SDL2 presenter: a desktop window that shows the device's screen, scaled by a whole factor
// (DEVICE_SCALE), and turns the mouse into the pen and the keyboard into the phone's keys. It runs
// on a thread of its own, which reads the screen file after each present and posts the input to
// the window that presented last, as the phone's input would reach it.
#include "presenter.h"
#include "screen_scale.h"
#include "screen.h"

#include "../window/input.h"

#include <SDL.h>

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace device::detail {
namespace {

// SDL2 is opened only when a program shows the screen in a desktop window, so a headless one
// (every test and benchmark run) maps neither it nor the X, audio and codec libraries it pulls in.
struct SdlCalls {
    decltype(&SDL_CreateRenderer) create_renderer = nullptr;
    decltype(&SDL_CreateTexture) create_texture = nullptr;
    decltype(&SDL_CreateWindow) create_window = nullptr;
    decltype(&SDL_DestroyRenderer) destroy_renderer = nullptr;
    decltype(&SDL_DestroyTexture) destroy_texture = nullptr;
    decltype(&SDL_DestroyWindow) destroy_window = nullptr;
    decltype(&SDL_Init) init = nullptr;
    decltype(&SDL_PollEvent) poll_event = nullptr;
    decltype(&SDL_PushEvent) push_event = nullptr;
    decltype(&SDL_Quit) quit = nullptr;
    decltype(&SDL_RegisterEvents) register_events = nullptr;
    decltype(&SDL_RenderClear) render_clear = nullptr;
    decltype(&SDL_RenderCopy) render_copy = nullptr;
    decltype(&SDL_RenderPresent) render_present = nullptr;
    decltype(&SDL_UpdateTexture) update_texture = nullptr;
    decltype(&SDL_WaitEventTimeout) wait_event_timeout = nullptr;
};

template <typename Call>
bool bind(void* library, char const* name, Call& call)
{
    call = reinterpret_cast<Call>(::dlsym(library, name));
    return call != nullptr;
}

// The calls, bound once; null when the library or one of them is missing.
SdlCalls const* sdl_calls()
{
    static SdlCalls const* const bound = []() -> SdlCalls const* {
        void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static SdlCalls calls;
        bool const all = bind(library, "SDL_CreateRenderer", calls.create_renderer)
            && bind(library, "SDL_CreateTexture", calls.create_texture)
            && bind(library, "SDL_CreateWindow", calls.create_window)
            && bind(library, "SDL_DestroyRenderer", calls.destroy_renderer)
            && bind(library, "SDL_DestroyTexture", calls.destroy_texture)
            && bind(library, "SDL_DestroyWindow", calls.destroy_window)
            && bind(library, "SDL_Init", calls.init)
            && bind(library, "SDL_PollEvent", calls.poll_event)
            && bind(library, "SDL_PushEvent", calls.push_event)
            && bind(library, "SDL_Quit", calls.quit)
            && bind(library, "SDL_RegisterEvents", calls.register_events)
            && bind(library, "SDL_RenderClear", calls.render_clear)
            && bind(library, "SDL_RenderCopy", calls.render_copy)
            && bind(library, "SDL_RenderPresent", calls.render_present)
            && bind(library, "SDL_UpdateTexture", calls.update_texture)
            && bind(library, "SDL_WaitEventTimeout", calls.wait_event_timeout);
        return all ? &calls : nullptr;
    }();
    return bound;
}

// The virtual key of a desktop key, or 0 for keys the phone has no counterpart of.
UINT virtual_key_of(SDL_Keycode key)
{
    if (key >= SDLK_0 && key <= SDLK_9)
        return UINT('0' + (key - SDLK_0));
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return UINT('1' + (key - SDLK_KP_1));
    switch (key) {
    case SDLK_KP_0:
        return '0';
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_F1:
        return VK_TSOFT1;
    case SDLK_F2:
        return VK_TSOFT2;
    case SDLK_F3:
        return VK_TTALK;
    case SDLK_F4:
        return VK_TEND;
    default:
        return 0;
    }
}

class SdlPresenter final : public Presenter {
public:
    bool start()
    {
        m_sdl = sdl_calls();
        if (!m_sdl)
            return false;
        std::string problem;
        m_scale = screen_scale(std::getenv("DEVICE_SCALE"), problem);
        if (!problem.empty())
            std::fprintf(stderr, "device: %s\n", problem.c_str());
        m_thread = std::thread([this] { run(); });
        std::unique_lock<std::mutex> held(m_lock);
        m_changed.wait(held, [this] { return m_state != State::starting; });
        if (m_state == State::failed) {
            held.unlock();
            m_thread.join();
            return false;
        }
        return true;
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> held(m_lock);
            if (m_state != State::running)
                return;
            m_state = State::stopping;
        }
        wake();
        m_thread.join();
    }

    void frame_presented(HWND window) override
    {
        {
            std::lock_guard<std::mutex> held(m_lock);
            m_window = window;
            m_dirty = true;
        }
        wake();
    }

    std::string name() const override { return "sdl"; }

private:
    enum class State { starting, running, failed, stopping };

    void wake()
    {
        SDL_Event event {};
        event.type = m_wake_event;
        if (m_wake_event != 0)
            m_sdl->push_event(&event);
    }

    void set_state(State state)
    {
        std::lock_guard<std::mutex> held(m_lock);
        m_state = state;
        m_changed.notify_all();
    }

    bool stopping()
    {
        std::lock_guard<std::mutex> held(m_lock);
        return m_state == State::stopping;
    }

    HWND target()
    {
        std::lock_guard<std::mutex> held(m_lock);
        return m_window;
    }

    void post_input(WPARAM kind, LPARAM value)
    {
        if (HWND window = target())
            PostMessageW(window, device_input_message, kind, value);
    }

    void pen(WPARAM kind, int x, int y)
    {
        post_input(kind, MAKELPARAM(WORD(std::int16_t(x / m_scale)), WORD(std::int16_t(y / m_scale))));
    }

    void draw(SDL_Renderer* renderer, SDL_Texture* texture, ScreenSize size)
    {
        auto frame = read_screen();
        if (frame.width == size.width && frame.height == size.height)
            m_sdl->update_texture(texture, nullptr, frame.pixels.data(), frame.width * 2);
        m_sdl->render_clear(renderer);
        m_sdl->render_copy(renderer, texture, nullptr, nullptr);
        m_sdl->render_present(renderer);
    }

    void handle(SDL_Event const& event)
    {
        switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                m_pen_down = true;
                pen(input_pen_down, event.button.x, event.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (m_pen_down)
                pen(input_pen_move, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && m_pen_down) {
                m_pen_down = false;
                pen(input_pen_up, event.button.x, event.button.y);
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (UINT key = virtual_key_of(event.key.keysym.sym))
                post_input(event.type == SDL_KEYDOWN ? input_key_down : input_key_up, LPARAM(key));
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                std::lock_guard<std::mutex> held(m_lock);
                m_dirty = true;
            }
            break;
        case SDL_QUIT:
            if (HWND window = target())
                PostMessageW(window, WM_CLOSE, 0, 0);
            break;
        default:
            break;
        }
    }

    void run()
    {
        if (m_sdl->init(SDL_INIT_VIDEO) != 0) {
            set_state(State::failed);
            return;
        }
        auto size = screen_size();
        SDL_Window* window = m_sdl->create_window("Parvela phone", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
            size.width * m_scale, size.height * m_scale, 0);
        SDL_Renderer* renderer = window ? m_sdl->create_renderer(window, -1, 0) : nullptr;
        if (window && !renderer)
            renderer = m_sdl->create_renderer(window, -1, SDL_RENDERER_SOFTWARE);
        SDL_Texture* texture = renderer
            ? m_sdl->create_texture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, size.width, size.height)
            : nullptr;
        m_wake_event = texture ? m_sdl->register_events(1) : 0;
        if (!texture || m_wake_event == Uint32(-1)) {
            if (renderer)
                m_sdl->destroy_renderer(renderer);
            if (window)
                m_sdl->destroy_window(window);
            m_sdl->quit();
            m_wake_event = 0;
            set_state(State::failed);
            return;
        }
        set_state(State::running);
        draw(renderer, texture, size);
        while (!stopping()) {
            SDL_Event event;
            bool got = m_sdl->wait_event_timeout(&event, 100) != 0;
            while (got) {
                handle(event);
                got = m_sdl->poll_event(&event) != 0;
            }
            bool dirty = false;
            {
                std::lock_guard<std::mutex> held(m_lock);
                dirty = m_dirty;
                m_dirty = false;
            }
            if (dirty)
                draw(renderer, texture, size);
        }
        m_sdl->destroy_texture(texture);
        m_sdl->destroy_renderer(renderer);
        m_sdl->destroy_window(window);
        m_sdl->quit();
    }

    SdlCalls const* m_sdl = nullptr;
    int m_scale = 1;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    State m_state = State::starting;
    HWND m_window = nullptr;
    bool m_dirty = false;
    bool m_pen_down = false; // the SDL thread's own
    std::atomic<Uint32> m_wake_event { 0 };
};

SdlPresenter* g_running = nullptr;

} // namespace

std::unique_ptr<Presenter> make_sdl_presenter()
{
    auto presenter = std::make_unique<SdlPresenter>();
    if (!presenter->start())
        return nullptr;
    g_running = presenter.get();
    std::atexit([] {
        if (g_running)
            g_running->stop();
    });
    return presenter;
}

} // namespace device::detail
