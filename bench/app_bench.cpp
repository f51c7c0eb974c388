// The application's frame step and painting, and the single-instance hand-over:
//   frame_idle: AppWindow::tick_frame with nothing dirty over a 100-element form, against a loop
//     calling a virtual no-op tick on the same 100 elements plus GetTickCount;
//   frame_popup: one painted 480 × 640 frame under a popup at dim level 192 (the screen below a
//     form of a test skin's "color" elements and one nine-patch "image"), against pixman copying
//     the stored picture and darkening it as an OVER of solid black;
//   handover: show_running_instance_open_bracket("message") against a running copy in another
//     process, against bare CreateMutexW, WaitForSingleObject, EnumWindows and SendMessageW of the
//     same 14 bytes.
#include "bench_device.h"
#include "bench_skin.h"
#include "bench_process.h"
#include "compare.h"
#include "graphics_bench.h"

#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/nine_patch.h>
#include <toolkit/graphics/span_ops.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/single_instance.h>
#include <toolkit/skin/form.h>

#include <device/sync.h>
#include <device/time.h>


#include <memory>
#include <optional>
#include <stdexcept>

namespace {

using namespace gfx_bench;

constexpr int element_count = 100;

// The painted form's skin: "color" elements and, at 55, an "image" of a 24 × 24 picture with
// borders of 8. Loaded onto the run's phone, which must be there.
std::unique_ptr<PropertiesImpl> load_painted_skin()
{
    return [] {
        skin_test::SkinSpec spec;
        spec.pictures.push_back(u"bench_patch");
        bench::BenchNode form(spec, u"node");
        for (int i = 0; i < element_count; ++i) {
            if (i == 55) {
                form.child(bench::BenchNode(spec, u"image").picture(u"src", 0, 24, 24, 8));
                continue;
            }
            form.child(bench::BenchNode(spec, u"color").colour(u"color", std::uint8_t(i * 37), std::uint8_t(i * 11), 128));
        }
        spec.nodes.push_back({ u"BenchForm", form.sorted() });
        auto patch = create_pixel_buffer(24, 24);
        fill_pattern(*patch, 5, false);
        bench::BenchPicture rows(24, std::vector<std::uint16_t>(24, 0));
        for (int y = 0; y < 24; ++y)
            std::copy(pixel_row(*patch, y), pixel_row(*patch, y) + 24, rows[std::size_t(y)].begin());
        return bench::load_bench_skin(u"bench_form", spec, { rows });
    }();
}

// A form whose children are laid out in a grid over the screen.
class GridForm : public Form {
public:
    void layout_x() override
    {
        for (std::size_t i = 0; i < child_count(); ++i)
            child(i)->place_x(x() + int(i % 10) * (width() / 10), width() / 10);
    }
    void layout_y() override
    {
        std::size_t const rows = (child_count() + 9) / 10;
        for (std::size_t i = 0; i < child_count(); ++i)
            child(i)->place_y(y() + int(i / 10) * (height() / int(rows)), height() / int(rows));
    }
};

// Bound to the skin when one is given, else of plain elements.
std::unique_ptr<GridForm> make_form(PropertiesImpl const* skin)
{
    auto form = std::make_unique<GridForm>();
    if (skin) {
        form->bind_to_node(*skin, u"BenchForm");
        return form;
    }
    for (int i = 0; i < element_count; ++i)
        form->insert_child(std::make_unique<Element>(), std::size_t(i), nullptr, nullptr, u"node");
    return form;
}

// The application on the run's own phone; its windows go with the phone.
class BenchApplication {
public:
    BenchApplication()
    {
        m_app.emplace(u"Bench");
        m_app->use_gdi_display(false);
        m_app->use_direct_display(0);
    }
    Application& operator*() { return *m_app; }
    Application* operator->() { return &*m_app; }

private:
    bench::BenchPhone m_phone;
    std::optional<Application> m_app;
};

void ours_frame_idle(benchmark::State& state)
{
    BenchApplication app;
    auto form = make_form(nullptr);
    app->show_screen(*form, false, false);
    AppWindow& host = app->window();
    for (int i = 0; i < 3; ++i) {
        host.tick_frame(false);
        Sleep(2);
    }
    for (auto _ : state)
        host.tick_frame(false);
    if (app->needs_repaint(true))
        state.SkipWithError("the form was dirty");
    app->close_screen(*form, false);
}

void reference_frame_idle(benchmark::State& state)
{
    auto form = make_form(nullptr);
    std::vector<Element*> elements;
    for (std::size_t i = 0; i < form->child_count(); ++i)
        elements.push_back(form->child(i));
    DWORD last = GetTickCount();
    for (auto _ : state) {
        DWORD const now = GetTickCount();
        double const dt = double(now - last) * 0.001;
        last = now;
        for (Element* element : elements)
            element->tick(dt);
        benchmark::ClobberMemory();
    }
}

bench::Comparison frame_idle("frame_idle", ours_frame_idle, reference_frame_idle);

// A popup box in the middle of the screen.
class PopupBox : public Element {
public:
    void paint(RenderSurface& surface, Point origin) override
    {
        surface.fill(origin + Point(120, 240), { 240, 160 }, SolidFillOp(rgb_pixel(250, 250, 250)));
    }
};

void ours_frame_popup(benchmark::State& state)
{
    BenchApplication app;
    auto const skin = load_painted_skin();
    auto form = make_form(skin.get());
    if (form->child_count() != std::size_t(element_count)) {
        state.SkipWithError("the form's skin did not bind");
        return;
    }
    PopupBox popup;
    app->show_screen(*form, false, false);
    app->show_screen(popup, true, false);
    PixelBuffer* back = app->window().display()->back_buffer();
    if (!back || back->width != screen_width || back->height != screen_height) {
        state.SkipWithError("the display is not 480 x 640");
        return;
    }
    RenderSurface target(*back);
    for (auto _ : state) {
        app->set_dim_level(192);
        app->paint(target);
        benchmark::ClobberMemory();
    }
    app->close_screen(popup, false);
    app->close_screen(*form, false);
}

#ifdef PARVELA_BENCH_PIXMAN

void pixman_frame_popup(benchmark::State& state)
{
    auto picture = create_pixel_buffer(screen_width, screen_height);
    fill_pattern(*picture, 9, false);
    PixmanImage stored(*picture);
    PixmanImage frame(PIXMAN_r5g6b5, screen_width, screen_height, 2);
    // 192 / 256 of the picture stays: black at a quarter of full opacity over it.
    PixmanSolid black(0, 0, 0, 0x4000);
    PixmanSolid box(0xFAFA, 0xFAFA, 0xFAFA, 0xFFFF);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, stored.get(), nullptr, frame.get(), 0, 0, 0, 0, 0, 0, screen_width,
            screen_height);
        pixman_image_composite32(PIXMAN_OP_OVER, black.get(), nullptr, frame.get(), 0, 0, 0, 0, 0, 0, screen_width,
            screen_height);
        pixman_image_composite32(PIXMAN_OP_SRC, box.get(), nullptr, frame.get(), 0, 0, 0, 0, 120, 240, 240, 160);
        benchmark::ClobberMemory();
    }
}

bench::Comparison frame_popup("frame_popup", ours_frame_popup, pixman_frame_popup);

#endif

// A running copy of the program "BenchCopy" (bench/programs/running_copy.cpp) on the run's own
// phone, closed with the run.
class RunningCopy {
public:
    RunningCopy()
        : m_process(PARVELA_BENCH_RUNNING_COPY)
    {
        for (int i = 0; i < 2000 && !m_window && m_process.running(); ++i) {
            m_window = FindWindowW(u"DravellClass_BenchCopy", nullptr);
            if (!m_window)
                Sleep(5);
        }
        if (!m_window)
            throw std::runtime_error("the running copy made no window");
    }
    ~RunningCopy()
    {
        if (m_window)
            PostMessageW(m_window, WM_CLOSE, 0, 0);
    }
    RunningCopy(RunningCopy const&) = delete;
    RunningCopy& operator=(RunningCopy const&) = delete;

private:
    bench::BenchPhone m_phone;
    bench::PhoneProcess m_process;
    HWND m_window = nullptr;
};

void ours_handover(benchmark::State& state)
{
    RunningCopy copy;
    for (auto _ : state) {
        if (!show_running_instance_open_bracket(u"message", u"BenchCopy"))
            state.SkipWithError("no running copy found");
        release_instance_mutex();
    }
}

struct FindCopy {
    char16_t const* class_name;
    bool found;
};

BOOL find_and_send(HWND window, LPARAM parameter)
{
    auto& find = *reinterpret_cast<FindCopy*>(parameter);
    char16_t name[40] = {};
    GetClassNameW(window, name, 40);
    if (GetParent(window) || std::u16string(name) != find.class_name)
        return TRUE;
    static char16_t const text[] = u"message";
    COPYDATASTRUCT record { 0, 14, const_cast<char16_t*>(text) };
    SendMessageW(window, WM_COPYDATA, 0, LPARAM(&record));
    find.found = true;
    return FALSE;
}

void reference_handover(benchmark::State& state)
{
    RunningCopy copy;
    for (auto _ : state) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, u"DravellClass_BenchCopy");
        WaitForSingleObject(mutex, INFINITE);
        FindCopy find { u"DravellClass_BenchCopy", false };
        EnumWindows(&find_and_send, LPARAM(&find));
        if (!find.found)
            state.SkipWithError("no running copy found");
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
}

bench::Comparison handover("handover", ours_handover, reference_handover);

} // namespace
