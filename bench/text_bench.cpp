// Text against FreeType's own cache subsystem (FTC) doing the same job: a 40-character line in
// Tahoma at a 14-pixel em drawn grey anti-aliased into its box of a 480-wide RGB565 surface
// through the two box copies the toolkit makes, and measured with partial extents.
#include "bench_device.h"
#include "compare.h"

#include <toolkit/graphics/font.h>
#include <toolkit/graphics/pixel.h>
#include <toolkit/graphics/render_surface.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_MODULE_H

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::u16string const line = u"Hello Anna, see you at the station at 9!";
static_assert(sizeof(u"Hello Anna, see you at the station at 9!") / 2 - 1 == 40);

std::u16string long_text()
{
    std::u16string text;
    std::u16string const words = u"Привет, как дела? Meet me at the cafe tomorrow, ok? ";
    while (text.size() < 1000)
        text += words;
    text.resize(1000);
    return text;
}

constexpr int surface_width = 480;
constexpr int surface_height = 64;
constexpr int em = 14;

// The font on the run's phone (the toolkit keeps its fonts for the whole process).
Font tahoma()
{
    return get_font(FontDesc(u"Tahoma", 10, 1)); // lfHeight -14
}

// The file the device's "Tahoma" is: fonts-wine's, else DejaVu Sans.
std::string tahoma_file()
{
    struct stat info {};
    char const* wine = "/usr/share/wine/fonts/tahoma.ttf";
    return ::stat(wine, &info) == 0 ? wine : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

// FreeType's cache over the same face: character map, and small grey bitmaps with advances.
// Its library allocates zeroed memory: FreeType 2.12's cache reads memory it never initialised
// (valgrind shows it), and over the benchmark runner's heap it then evicts every glyph at every
// lookup, which a plain program does not see.
class FtcReference {
public:
    FtcReference()
        : m_path(tahoma_file())
    {
        m_memory.alloc = [](FT_Memory, long size) -> void* { return std::calloc(1, std::size_t(size)); };
        m_memory.free = [](FT_Memory, void* block) { std::free(block); };
        m_memory.realloc = [](FT_Memory, long, long size, void* block) { return std::realloc(block, std::size_t(size)); };
        if (FT_New_Library(&m_memory, &m_library) || (FT_Add_Default_Modules(m_library), false) || FTC_Manager_New(m_library, 4, 4, 1 << 22, &request, this, &m_manager)
            || FTC_CMapCache_New(m_manager, &m_cmaps) || FTC_SBitCache_New(m_manager, &m_sbits))
            throw std::runtime_error("FreeType cache");
        m_type.face_id = FTC_FaceID(this);
        m_type.width = 0;
        m_type.height = em;
        m_type.flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;
        FT_Face face = nullptr;
        FTC_Manager_LookupFace(m_manager, m_type.face_id, &face);
        FTC_ScalerRec scaler { m_type.face_id, 0, em, 1, 0, 0 };
        FT_Size size = nullptr;
        FTC_Manager_LookupSize(m_manager, &scaler, &size);
        m_ascent = int((size->metrics.ascender + 63) >> 6);
    }
    ~FtcReference()
    {
        FTC_Manager_Done(m_manager);
        FT_Done_Library(m_library);
    }
    FtcReference(FtcReference const&) = delete;
    FtcReference& operator=(FtcReference const&) = delete;

    FTC_SBit glyph(char16_t c)
    {
        FT_UInt index = FTC_CMapCache_Lookup(m_cmaps, m_type.face_id, -1, c);
        FTC_SBit sbit = nullptr;
        FTC_SBitCache_Lookup(m_sbits, &m_type, index, &sbit, nullptr);
        return sbit;
    }
    int ascent() const { return m_ascent; }

private:
    static FT_Error request(FTC_FaceID, FT_Library library, FT_Pointer data, FT_Face* face)
    {
        auto* self = static_cast<FtcReference*>(data);
        return FT_New_Face(library, self->m_path.c_str(), 0, face);
    }

    std::string m_path;
    FT_MemoryRec_ m_memory {};
    FT_Library m_library = nullptr;
    FTC_Manager m_manager = nullptr;
    FTC_CMapCache m_cmaps = nullptr;
    FTC_SBitCache m_sbits = nullptr;
    FTC_ImageTypeRec m_type {};
    int m_ascent = 0;
};

Pixel blend(Pixel d, unsigned coverage, int r, int g, int b)
{
    int a = int((coverage + (coverage >> 7)) >> 3);
    int dr = d >> 11, dg = (d >> 5) & 0x3F, db = d & 0x1F;
    dr += ((r - dr) * a) >> 5;
    dg += ((g - dg) * a) >> 5;
    db += ((b - db) * a) >> 5;
    return Pixel(dr << 11 | dg << 5 | db);
}

void fill_background(PixelBuffer& buffer)
{
    for (int y = 0; y < buffer.height; ++y)
        for (int x = 0; x < buffer.width; ++x)
            pixel_row(buffer, y)[x] = Pixel(0xEF5D ^ ((x ^ y) & 1));
}

void draw_ours(benchmark::State& state)
{
    bench::BenchPhone const phone;
    Font font = tahoma();
    RenderSurface surface({ surface_width, surface_height });
    fill_background(*surface.target());
    for (auto _ : state) {
        font.draw(surface, Colour { 16, 32, 96, 255 }, line, { 0, 8 }, { surface_width, font.height() }, align_left,
            align_top, false);
        benchmark::ClobberMemory();
    }
}

void draw_reference(benchmark::State& state)
{
    bench::BenchPhone const phone;
    Font font = tahoma();
    int const box_height = font.height();
    FtcReference ftc;
    RenderSurface surface({ surface_width, surface_height });
    fill_background(*surface.target());
    PixelBuffer& destination = *surface.target();
    std::vector<Pixel> box(std::size_t(surface_width) * std::size_t(box_height));
    int const r = 16 >> 3, g = 32 >> 2, b = 96 >> 3;
    Pixel const solid = Pixel(r << 11 | g << 5 | b);
    for (auto _ : state) {
        for (int y = 0; y < box_height; ++y)
            std::memcpy(&box[std::size_t(y) * surface_width], pixel_row(destination, 8 + y), surface_width * 2);
        int pen = 0;
        for (char16_t c : line) {
            FTC_SBit sbit = ftc.glyph(c);
            int x0 = pen + sbit->left;
            int y0 = ftc.ascent() - sbit->top;
            for (int gy = 0; gy < sbit->height; ++gy) {
                int y = y0 + gy;
                if (y < 0 || y >= box_height)
                    continue;
                Pixel* out = &box[std::size_t(y) * surface_width];
                unsigned char const* coverage = sbit->buffer + gy * sbit->pitch;
                for (int gx = 0; gx < sbit->width; ++gx) {
                    int x = x0 + gx;
                    unsigned cov = coverage[gx];
                    if (x < 0 || x >= surface_width || cov == 0)
                        continue;
                    out[x] = cov == 255 ? solid : blend(out[x], cov, r, g, b);
                }
            }
            pen += sbit->xadvance;
        }
        for (int y = 0; y < box_height; ++y) {
            Pixel const* in = &box[std::size_t(y) * surface_width];
            Pixel* out = pixel_row(destination, 8 + y);
            for (int x = 0; x < surface_width; ++x) {
                if (in[x] != out[x])
                    out[x] = Pixel(in[x] | opaque_mark);
            }
        }
        benchmark::ClobberMemory();
    }
}

bench::Body measure_ours(std::u16string text)
{
    return [text](benchmark::State& state) {
        bench::BenchPhone const phone;
        Font font = tahoma();
        std::vector<std::int32_t> extents;
        for (auto _ : state) {
            Size size = font.measure(text, &extents);
            benchmark::DoNotOptimize(size);
            benchmark::DoNotOptimize(extents.data());
        }
    };
}

bench::Body measure_reference(std::u16string text)
{
    return [text](benchmark::State& state) {
        FtcReference ftc;
        std::vector<std::int32_t> extents;
        for (auto _ : state) {
            extents.assign(text.size(), 0);
            int width = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                width += ftc.glyph(text[i])->xadvance;
                extents[i] = width;
            }
            benchmark::DoNotOptimize(width);
            benchmark::DoNotOptimize(extents.data());
        }
    };
}

} // namespace

static bench::Comparison text_draw("text_draw", draw_ours, draw_reference);
static bench::Comparison text_measure("text_measure", measure_ours(line), measure_reference(line));
static bench::Comparison text_measure_long("text_measure_1000", measure_ours(long_text()), measure_reference(long_text()));
