#include "freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace device::gdi {
namespace {

// Kept until exit: fonts live in caches that are torn down in no fixed order.
FT_Library library()
{
    static FT_Library instance = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return instance;
}

// A face of the file. Its bytes are mapped once and shared by every face opened on it, until
// exit: FT_New_Face would map the whole file again for each size and style of a font, as many
// copies in the process's resident memory. A file that cannot be mapped is opened as usual.
FT_Error new_face(FaceFile const& file, FT_Face* face)
{
    struct Mapping {
        FT_Byte const* bytes;
        FT_Long size;
    };
    static std::mutex lock;
    static std::map<std::string, Mapping> mapped;
    std::lock_guard guard(lock);
    auto found = mapped.find(file.path);
    if (found == mapped.end()) {
        int const fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        void* base = MAP_FAILED;
        if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > 0)
            base = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (fd >= 0)
            ::close(fd);
        if (base == MAP_FAILED)
            return FT_New_Face(library(), file.path.c_str(), file.index, face);
        found = mapped.emplace(file.path, Mapping { static_cast<FT_Byte const*>(base), FT_Long(info.st_size) }).first;
    }
    return FT_New_Memory_Face(library(), found->second.bytes, found->second.size, file.index, face);
}

constexpr std::int32_t default_em = 12;

std::int32_t scaled(long units, std::int32_t pixels, long units_per_em)
{
    return std::int32_t(std::lround(double(units) * pixels / double(units_per_em)));
}

// The cell above and below the baseline in font units, as Windows sizes it.
void cell_units(FT_Face face, long& ascent, long& descent)
{
    auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    } else {
        ascent = face->ascender;
        descent = -face->descender;
    }
    if (ascent + descent <= 0) {
        ascent = face->units_per_EM;
        descent = 0;
    }
}

} // namespace

std::unique_ptr<FreeTypeFont> FreeTypeFont::create(FontRequest const& request)
{
    if (!library())
        return nullptr;
    auto file = face_file(request.face, request.bold, request.italic);
    if (!file)
        file = face_file("DejaVu Sans", request.bold, request.italic);
    if (!file)
        return nullptr;
    std::unique_ptr<FreeTypeFont> font(new FreeTypeFont);
    font->m_bold = request.bold;
    font->m_italic = request.italic;
    Face primary;
    primary.file = *file;
    if (new_face(*file, &primary.face) != 0)
        return nullptr;
    font->m_faces.push_back(primary);
    FT_Face face = primary.face;
    long units = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    long ascent_units = 0;
    long descent_units = 0;
    cell_units(face, ascent_units, descent_units);

    FontMetrics& m = font->m_metrics;
    if (request.height > 0) {
        std::int32_t cell = request.height;
        m.ascent = scaled(ascent_units, cell, ascent_units + descent_units);
        m.descent = cell - m.ascent;
        m.em = std::max<std::int32_t>(1, scaled(units, cell, ascent_units + descent_units));
    } else {
        m.em = request.height < 0 ? -request.height : default_em;
        m.ascent = scaled(ascent_units, m.em, units);
        m.descent = scaled(descent_units, m.em, units);
    }
    font->m_em = m.em;
    if (!font->open(*file, font->m_faces[0])) {
        font->m_faces.clear(); // open has closed the face
        return nullptr;
    }
    auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    m.average_width = os2 && os2->version != 0xFFFF ? scaled(os2->xAvgCharWidth, m.em, units) : m.em / 2;
    m.max_width = scaled(face->max_advance_width, m.em, units);
    m.underline_rows = std::max<std::int32_t>(1, scaled(face->underline_thickness, m.em, units));
    m.underline_top = m.ascent + std::max<std::int32_t>(1, scaled(-face->underline_position, m.em, units))
        - m.underline_rows / 2;
    m.underline = request.underline;
    return font;
}

FreeTypeFont::~FreeTypeFont()
{
    for (auto& f : m_faces)
        FT_Done_Face(f.face);
}

// Sizes a face (opened already, or opened here) and notes which styles it must fake.
bool FreeTypeFont::open(FaceFile const& file, Face& out) const
{
    if (!out.face && new_face(file, &out.face) != 0) {
        out.face = nullptr;
        return false;
    }
    out.file = file;
    if (FT_Set_Pixel_Sizes(out.face, 0, FT_UInt(m_em)) != 0) {
        FT_Done_Face(out.face);
        out.face = nullptr;
        return false;
    }
    out.embolden = m_bold && !(out.face->style_flags & FT_STYLE_FLAG_BOLD);
    out.thicken = m_bold && file.thin_bold;
    out.slant = m_italic && !(out.face->style_flags & FT_STYLE_FLAG_ITALIC);
    return true;
}

FreeTypeFont::Face& FreeTypeFont::face_for(char32_t c, unsigned& index)
{
    for (auto& f : m_faces) {
        index = FT_Get_Char_Index(f.face, c);
        if (index != 0)
            return f;
    }
    index = 0;
    auto file = fallback_file(c, m_bold, m_italic);
    if (!file)
        return m_faces[0];
    for (auto const& f : m_faces) {
        if (f.file == *file)
            return m_faces[0]; // that face was asked already and has no glyph after all
    }
    Face added;
    if (!open(*file, added))
        return m_faces[0];
    index = FT_Get_Char_Index(added.face, c);
    m_faces.push_back(added);
    if (index == 0)
        return m_faces[0];
    return m_faces.back();
}

void FreeTypeFont::load(char32_t c, Glyph& glyph, bool render)
{
    unsigned index = 0;
    Face& f = face_for(c, index);
    FT_Face face = f.face;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0)
        return;
    FT_GlyphSlot slot = face->glyph;
    if (f.slant)
        FT_GlyphSlot_Oblique(slot);
    if (f.embolden)
        FT_GlyphSlot_Embolden(slot);
    if (f.thicken && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_EmboldenXY(&slot->outline, std::max<FT_Pos>(32, FT_Pos(m_em) * 64 / 16), 0);
    glyph.advance = std::int32_t((slot->advance.x + 32) >> 6);
    if (!render || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    FT_Bitmap const& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
        return;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = std::int32_t(bitmap.width);
    glyph.rows = std::int32_t(bitmap.rows);
    glyph.coverage.resize(std::size_t(glyph.width) * std::size_t(glyph.rows));
    for (std::int32_t y = 0; y < glyph.rows; ++y) {
        unsigned char const* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        std::memcpy(glyph.coverage.data() + std::size_t(y) * std::size_t(glyph.width), row, std::size_t(glyph.width));
    }
}

} // namespace device::gdi
