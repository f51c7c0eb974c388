// The main screen's chat list during a fling:
//   chat_list_scroll: one frame (a tick of 0.02 s, then painting the list at 480 x 640) of a
//     fling through 200 chats whose last messages each hold a link and a smiley, rows made and
//     destroyed as they pass, against a plain program that draws the same rows' texts, pictures
//     and fills at the same offsets with the same text and span calls, from lists of those calls
//     made once for every chat, with no element tree. Each of our frames starts a fling anew
//     (pen events, untimed) so every timed frame runs at 2,000 px/s; the reference moves 40
//     pixels a frame.
#include "bench_device.h"
#include "compare.h"
#include "graphics_bench.h"
#include "list_flick.h"

#include <chat/chats/chat_store.h>
#include <chat/screens/chat_item.h>
#include <chat/screens/form_main.h>

#include <toolkit/controls/color_element.h>
#include <toolkit/controls/image_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/graphics/span_ops.h>
#include <toolkit/shell/application.h>
#include <toolkit/shell/screen_metrics.h>
#include <toolkit/skin/properties.h>

#include <foundation/path/path_macros.h>
#include <foundation/time/file_time.h>

#include <device/com.h>
#include <device/control.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr int chat_count = 200;
constexpr double frame_time = 0.02;

// The phone with 200 chats of one incoming message each (a link and a smiley in every text),
// the program's folder with the default skin and the smiley set, COM for the store.
struct ListPhone {
    ListPhone()
    {
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
            throw std::runtime_error("no COM");
        auto const app = std::filesystem::path(device::host_path(expand_path(u"%app_path%")));
        std::filesystem::create_directories(app / "skins" / "bin");
        std::filesystem::copy_file(std::string(PARVELA_INSTALL_DIR) + "/skins/bin/default.skin", app / "skins/bin/default.skin");
        std::filesystem::copy(std::string(PARVELA_INSTALL_DIR) + "/smiles", app / "smiles",
            std::filesystem::copy_options::recursive);
        SmsStore store;
        std::int64_t ticks = 133000000000000000LL;
        for (int chat = 0; chat < chat_count; ++chat) {
            std::string const number = "+7912" + std::to_string(3000000 + chat);
            SmsMessage message;
            message.sender = { u"", std::u16string(number.begin(), number.end()) };
            message.body = u"See you :) at http://example.com/" + std::u16string(1, char16_t(u'a' + chat % 26));
            message.time = FileTime::from_ticks(ticks += 600000000);
            message.flags = message_flag_read;
            if (!store.folder(folder_inbox).save_sms(message))
                throw std::runtime_error("cannot fill the store");
        }
    }
    ~ListPhone() { CoUninitialize(); }
    ListPhone(ListPhone const&) = delete;
    ListPhone& operator=(ListPhone const&) = delete;

    bench::BenchPhone phone;
};

// The program on the phone: the application, the default skin, the chat store in step, the
// main screen placed over the screen.
struct MainScreen {
    MainScreen()
    {
        app.emplace(u"Bench");
        if (!Properties::load_skin(properties, u"%app_path%/skins/bin/default.skin", get_screen_metrics()))
            throw std::runtime_error("no skin");
        store.emplace();
        store->update_chats(false, false);
        if (store->chats().size() != std::size_t(chat_count))
            throw std::runtime_error("the chats are not all there");
        main.emplace(properties);
        app->show_screen(*main, false, false);
        main->place_x(0, gfx_bench::screen_width);
        main->place_y(0, gfx_bench::screen_height);
    }
    ~MainScreen()
    {
        app->close_screen(*main, false);
        main.reset();
        store.reset();
        app.reset();
    }
    MainScreen(MainScreen const&) = delete;
    MainScreen& operator=(MainScreen const&) = delete;

    ListPhone phone;
    std::optional<Application> app;
    PropertiesImpl properties;
    std::optional<ChatStore> store;
    std::optional<FormMain> main;
};

void ours_frame(benchmark::State& state)
{
    MainScreen screen;
    FormMain& main = *screen.main;
    VListElement& list = *main.list();
    RenderSurface surface(Size(gfx_bench::screen_width, gfx_bench::screen_height));
    main.paint(surface, {});
    int time = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        if (list.after_index() + 10 >= list.item_count()) {
            list.scroll_to_item(0);
            main.paint(surface, {});
        }
        bench::flick(list, time);
        main.paint(surface, {});
        if (list.velocity() != -2000.0 || list.rows().empty()) {
            state.SkipWithError("the flick gave another velocity, or no row shows");
            break;
        }
        state.ResumeTiming();
        main.tick(frame_time);
        list.paint(surface, Point(list.x(), list.y()));
        benchmark::ClobberMemory();
    }
}

// What drawing a row does, as plain calls: fills, pictures through their span operators, texts.
struct Fill {
    Point at;
    Size size;
    Pixel pixel;
};
struct PictureDraw {
    Picture const* picture;
    SpanOp const* op;
    Point at;
    Size size;
};
struct TextDraw {
    Font font;
    Colour colour;
    std::u16string text;
    Point at;
    Size size;
    int halign;
    int valign;
};
using DrawCall = std::variant<Fill, PictureDraw, TextDraw>;

// The calls of a laid-out row's visible elements, in painting order; the pictures and operators
// stay with the row, which the caller keeps.
void record_calls(Element const& element, std::vector<DrawCall>& calls, CopySpanOp const& copy)
{
    if (!element.effectively_visible())
        return;
    Point const at(element.x(), element.y());
    Size const size(element.width(), element.height());
    if (auto const* colour = dynamic_cast<ColorElement const*>(&element)) {
        calls.push_back(Fill { at, size, rgb_pixel(colour->color().r, colour->color().g, colour->color().b) });
    } else if (auto const* image = dynamic_cast<ImageElement const*>(&element)) {
        calls.push_back(PictureDraw { &image->picture(), image->blend_op() ? image->blend_op() : &copy, at, size });
    } else if (auto const* text = dynamic_cast<TextElement const*>(&element)) {
        calls.push_back(TextDraw { text->font(), text->color(), text->text(), at, size, text->halign(), text->valign() });
    }
    for (std::size_t i = 0; i < element.child_count(); ++i)
        record_calls(*element.child(i), calls, copy);
}

void reference_frame(benchmark::State& state)
{
    MainScreen screen;
    CopySpanOp const copy;
    // Every chat's row, laid out once; the frames use only the lists of calls.
    std::vector<std::unique_ptr<ChatItem>> rows;
    std::vector<std::vector<DrawCall>> calls(static_cast<std::size_t>(chat_count));
    VListElement& list = *screen.main->list();
    for (int i = 0; i < chat_count; ++i) {
        auto row = std::make_unique<ChatItem>(screen.properties);
        row->set_row_index(i);
        row->bind_row(list, 1);
        row->place_x(0, list.width());
        row->place_y(0, row->height() > 0 ? row->height() : 92);
        RenderSurface scratch(Size(list.width(), row->height()));
        row->draw(scratch, {});
        record_calls(*row, calls[std::size_t(i)], copy);
        rows.push_back(std::move(row));
    }
    int const row_height = rows.front()->height();
    int const view_top = list.y();
    int const view_height = list.height();
    RenderSurface surface(Size(gfx_bench::screen_width, gfx_bench::screen_height));
    screen.main->paint(surface, {});
    double position = 0.0;
    double const end = double(chat_count) * row_height - view_height;
    for (auto _ : state) {
        position += 2000.0 * frame_time;
        if (position + 10.0 * row_height >= end)
            position = 0.0;
        int const top = int(position);
        int const first = top / row_height;
        int const offset = top % row_height;
        ClipScope const view(surface, Point(0, view_top), Size(list.width(), view_height));
        for (int k = 0; first + k < chat_count; ++k) {
            int const y = view_top + k * row_height - offset;
            if (y >= view_top + view_height)
                break;
            ClipScope const band(surface, Point(0, y), Size(list.width(), row_height));
            for (DrawCall const& call : calls[std::size_t(first + k)]) {
                if (auto const* fill = std::get_if<Fill>(&call)) {
                    surface.fill(fill->at + Point(0, y), fill->size, SolidFillOp(fill->pixel));
                } else if (auto const* picture = std::get_if<PictureDraw>(&call)) {
                    picture->picture->draw(surface, picture->at + Point(0, y), picture->size, *picture->op);
                } else if (auto const* text = std::get_if<TextDraw>(&call)) {
                    ClipScope const clip(surface, text->at + Point(0, y), text->size);
                    text->font.draw(surface, text->colour, text->text, text->at + Point(0, y), text->size, text->halign,
                        text->valign, false);
                }
            }
        }
        benchmark::ClobberMemory();
    }
}

bench::Comparison chat_list_scroll("chat_list_scroll", ours_frame, reference_frame);

} // namespace
