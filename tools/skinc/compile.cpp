#include "compile.h"

#include "compiler_limits.h"
#include "schema.h"
#include "schema_text.h"

#include <toolkit/graphics/font_desc.h>
#include <toolkit/skin/skin_limits.h>

#include <charconv>
#include <filesystem>
#include <set>
#include <sstream>

namespace skinc {
namespace {

std::string trimmed(std::string text)
{
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Whole text, blanks around it aside, as one integer: decimal, or hexadecimal after "0x".
bool parse_integer(std::string const& text, std::int64_t& value)
{
    std::string body = trimmed(text);
    bool negative = false;
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
        negative = body[0] == '-';
        body.erase(0, 1);
    }
    int base = 10;
    if (body.size() > 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        base = 16;
        body.erase(0, 2);
    }
    if (body.empty())
        return false;
    std::uint64_t magnitude = 0;
    auto [end, problem] = std::from_chars(body.data(), body.data() + body.size(), magnitude, base);
    if (problem != std::errc() || end != body.data() + body.size() || magnitude > (std::uint64_t(1) << 32))
        return false;
    value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    return true;
}

// "X,Y" with both in [low, high].
bool parse_pair(std::string const& text, std::int64_t low, std::int64_t high, std::int64_t& x, std::int64_t& y)
{
    auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    return parse_integer(text.substr(0, comma), x) && parse_integer(text.substr(comma + 1), y) && x >= low && x <= high
        && y >= low && y <= high;
}

std::vector<std::string> words(std::string const& text)
{
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

class Compiler {
public:
    Compiler(SkinSource const& source, CompileOptions const& options, CompileResult& out, SourceError& error)
        : m_source(source)
        , m_options(options)
        , m_out(out)
        , m_error(error)
        , m_folder(options.pictures_folder.empty() ? std::filesystem::path(source.file).parent_path()
                                                   : std::filesystem::path(options.pictures_folder))
        , m_named_colours(named_colours(source))
    {
    }

    bool run()
    {
        // Declared pictures are the skin's own and load with it, in the order of their file names.
        for (auto const& [file, options] : m_source.pictures) {
            if (!check_picture_file(file, options.line) || !load(file, options.line))
                return false;
        }
        std::set<std::u16string> names;
        for (auto const& named : m_source.nodes) {
            CompiledNamedNode compiled;
            if (!text(named.name, named.node.line, compiled.name))
                return false;
            if (!names.insert(compiled.name).second)
                return fail(named.node.line, "a second node named " + named.name);
            m_elements = 0;
            if (!node(named.node, compiled.node))
                return false;
            if (m_elements > skin_limits::max_expanded_elements)
                return fail(named.node.line, "node " + named.name + " expands to " + std::to_string(m_elements)
                    + " elements, more than the reader takes (" + std::to_string(skin_limits::max_expanded_elements) + ")");
            m_out.skin.nodes.push_back(std::move(compiled));
        }
        return true;
    }

    // A template's node, checked as a node of the skin would be (its output is not kept).
    bool check_node(SourceNode const& source)
    {
        CompiledNode scratch;
        return node(source, scratch);
    }

private:
    bool fail(int line, std::string message)
    {
        m_error = { m_source.file, line, std::move(message) };
        return false;
    }

    bool text(std::string const& utf8, int line, std::u16string& out)
    {
        if (!utf8_to_utf16(utf8, out))
            return fail(line, "not UTF-8: " + utf8);
        return true;
    }

    // The value's place in the list, added at its end the first time.
    std::int32_t index_of(std::vector<std::u16string>& list, std::u16string const& value)
    {
        auto& indices = m_indices[&list];
        auto [it, added] = indices.try_emplace(value, std::int32_t(list.size()));
        if (added)
            list.push_back(value);
        return it->second;
    }

    bool node(SourceNode const& source, CompiledNode& out)
    {
        out.line = source.line;
        ++m_elements;
        auto const* keys = keys_of(source.type);
        if (!keys)
            return fail(source.line, "node type " + source.type + " is not registered (the types are " + allowed_types() + ")");
        std::set<std::string> seen;
        for (auto const& attribute : source.attributes) {
            if (attribute.name == "type")
                return fail(attribute.line, "type is the element's name, not an attribute");
            if (!seen.insert(attribute.name).second)
                return fail(attribute.line, "key " + attribute.name + " given twice");
            KeySpec const* wanted = nullptr;
            for (auto const& key : *keys) {
                if (attribute.name == key.name)
                    wanted = &key;
            }
            if (!wanted)
                return fail(attribute.line, "unknown key " + attribute.name + " for node type " + source.type
                    + " (its keys are " + allowed_keys(source.type) + ")");
            if (!value(*wanted, attribute, out))
                return false;
        }
        if (!distinct_child_ids(source))
            return false;
        std::u16string type;
        text(source.type, source.line, type);
        out.strings.push_back({ u"type", index_of(m_out.skin.strings, type) });
        if (m_out.skin.strings.size() > max_strings)
            return fail(source.line, "more than 65,536 strings");
        for (auto const& child : source.children) {
            out.children.emplace_back();
            if (!node(child, out.children.back()))
                return false;
        }
        return true;
    }

    // find_child finds the first child of an id: a second one under the same node is never found.
    bool distinct_child_ids(SourceNode const& source)
    {
        std::map<std::string, int> lines;
        for (auto const& child : source.children) {
            for (auto const& attribute : child.attributes) {
                if (attribute.name != "id" || attribute.value.empty())
                    continue;
                auto [it, added] = lines.try_emplace(attribute.value, attribute.line);
                if (!added)
                    return fail(attribute.line, "a second child with id " + attribute.value + " under one node (the first at line "
                        + std::to_string(it->second) + ")");
            }
        }
        return true;
    }

    bool value(KeySpec const& wanted, SourceAttribute const& attribute, CompiledNode& out)
    {
        int const line = attribute.line;
        std::u16string name;
        text(attribute.name, line, name);
        std::string const& v = attribute.value;
        auto wrong = [&](char const* expected) {
            return fail(line, "key " + attribute.name + " takes " + expected + ", not \"" + v + "\"");
        };
        switch (wanted.kind) {
        case Kind::Integer: {
            std::int64_t n = 0;
            if (!parse_integer(v, n) || n < INT32_MIN || n > INT32_MAX)
                return wrong("an integer");
            out.integers.push_back({ name, std::int32_t(n) });
            return true;
        }
        case Kind::Point: {
            std::int64_t x = 0, y = 0;
            if (!parse_pair(v, INT16_MIN, INT16_MAX, x, y))
                return wrong("a point X,Y within signed 16 bits");
            out.points.push_back({ name, std::int16_t(x), std::int16_t(y) });
            return true;
        }
        case Kind::Colour: {
            std::uint32_t rgb = 0;
            std::string colour_name;
            if (!parse_colour_value(v, rgb, colour_name))
                return wrong("a colour #RRGGBB, or #RRGGBB and a palette name");
            if (!in_palette(rgb, colour_name, line))
                return false;
            out.colours.push_back({ name, std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb) });
            return true;
        }
        case Kind::Font: {
            std::u16string font;
            if (!text(v, line, font))
                return false;
            FontDesc description;
            if (!description.parse(font.data(), font.data() + font.size()))
                return wrong("a font \"SIZE BOLD ITALIC UNDERLINE FACE\" with a size of 0 to 200");
            out.fonts.push_back({ name, index_of(m_out.skin.fonts, font) });
            return true;
        }
        case Kind::String: {
            std::u16string string;
            if (!text(v, line, string))
                return false;
            if (wanted.keyword == Keyword::Number && !is_keyword(wanted.keyword, string))
                return wrong("a number");
            if (!is_keyword(wanted.keyword, string))
                return fail(line, "key " + attribute.name + ": \"" + v + "\" is not one of the " + keyword_name(wanted.keyword)
                    + " names " + allowed_keywords(wanted.keyword));
            out.strings.push_back({ name, index_of(m_out.skin.strings, string) });
            if (m_out.skin.strings.size() > max_strings)
                return fail(line, "more than 65,536 strings");
            return true;
        }
        case Kind::Picture:
            return picture(name, attribute, out);
        }
        return false;
    }

    // The palette's value for a named colour, or for an unnamed one whose value the source names
    // once; other colours stay.
    bool in_palette(std::uint32_t& rgb, std::string name, int line)
    {
        Palette const* palette = m_options.palette;
        if (!palette)
            return true;
        if (name.empty()) {
            auto const names = m_named_colours.find(rgb);
            if (names == m_named_colours.end() || names->second.size() != 1)
                return true;
            name = *names->second.begin();
        }
        auto const found = palette->colours.find(name);
        if (found == palette->colours.end())
            return fail(line, "the palette " + palette->file + " has no colour " + name);
        rgb = found->second;
        return true;
    }

    // "FILE.png" for the whole picture, or "FILE.png X,Y X,Y X,Y X,Y" for its source origin,
    // border start, border end and source end; a last word "flag" sets its flag.
    bool picture(std::u16string const& name, SourceAttribute const& attribute, CompiledNode& out)
    {
        int const line = attribute.line;
        auto parts = words(attribute.value);
        bool flag = false;
        if (!parts.empty() && parts.back() == "flag") {
            flag = true;
            parts.pop_back();
        }
        if (parts.size() != 1 && parts.size() != 5)
            return fail(line, "key " + attribute.name + " takes a picture \"FILE.png [X,Y X,Y X,Y X,Y] [flag]\"");
        std::string const& file = parts[0];
        if (!check_picture_file(file, line))
            return false;
        Loaded const* loaded = load(file, line);
        if (!loaded)
            return false;
        std::uint16_t points[8] = { 0, 0, 0, 0, std::uint16_t(loaded->width), std::uint16_t(loaded->height),
            std::uint16_t(loaded->width), std::uint16_t(loaded->height) };
        for (std::size_t i = 1; i < parts.size(); ++i) {
            std::int64_t x = 0, y = 0;
            if (!parse_pair(parts[i], 0, 0xFFFF, x, y))
                return fail(line, "a picture point within unsigned 16 bits, not " + parts[i]);
            points[2 * (i - 1)] = std::uint16_t(x);
            points[2 * (i - 1) + 1] = std::uint16_t(y);
        }
        for (int i = 0; i < 4; ++i) {
            bool const inside = points[2 * i] <= loaded->width && points[2 * i + 1] <= loaded->height;
            bool const ordered = i == 0 || (points[2 * i] >= points[2 * i - 2] && points[2 * i + 1] >= points[2 * i - 1]);
            if (!inside || !ordered)
                return fail(line, "the picture's rectangle lies outside " + file + " or its points are out of order");
        }
        CompiledNode::Picture entry { name, {}, std::uint8_t(loaded->index), std::uint8_t(flag ? 1 : 0) };
        std::copy(std::begin(points), std::end(points), entry.points);
        out.pictures.push_back(entry);
        return true;
    }

    // The picture's name in the skin is the file's stem, which the reader must take too.
    bool check_picture_file(std::string const& file, int line)
    {
        std::filesystem::path const path(file);
        if (path.extension() != ".png" || path.has_parent_path() || file.find('\\') != std::string::npos)
            return fail(line, "a picture is a .png file beside the skin source, not " + file);
        std::u16string stem;
        if (!text(path.stem().string(), line, stem))
            return false;
        if (!skin_limits::is_safe_picture_name(stem))
            return fail(line, "the picture name " + path.stem().string()
                + " would leave the skin's folder (no drive, ':' or '..' component)");
        return true;
    }

    struct Loaded {
        int width, height;
        std::size_t index;
    };

    Loaded const* load(std::string const& file, int line)
    {
        if (auto it = m_loaded.find(file); it != m_loaded.end())
            return &it->second;
        RgbaImage image;
        std::string why;
        if (!read_png((m_folder / file).string(), image, why)) {
            fail(line, why);
            return nullptr;
        }
        PictureOptions options;
        if (auto it = m_source.pictures.find(file); it != m_source.pictures.end())
            options = it->second;
        ConvertedPicture converted;
        if (!convert_picture(image, options.opaque, options.mask, converted, why)) {
            fail(line, file + ": " + why);
            return nullptr;
        }
        std::string const stem = m_options.picture_prefix + std::filesystem::path(file).stem().string();
        m_out.bitmaps[stem + ".bmp"] = bmp_565(converted.width, converted.height, converted.pixels);
        if (options.mask)
            m_out.bitmaps[stem + "_mask.bmp"] = bmp_565(converted.width, converted.height, converted.mask);
        std::u16string picture_name;
        text(stem, line, picture_name);
        std::size_t const index = std::size_t(index_of(m_out.skin.pictures, picture_name));
        if (m_out.skin.pictures.size() > max_pictures) {
            fail(line, "more than " + std::to_string(max_pictures) + " pictures");
            return nullptr;
        }
        return &(m_loaded[file] = Loaded { image.width, image.height, index });
    }

    SkinSource const& m_source;
    CompileOptions const& m_options;
    CompileResult& m_out;
    SourceError& m_error;
    std::filesystem::path m_folder;
    std::map<std::string, Loaded> m_loaded;
    // Elements of the named node being compiled, itself included.
    std::int64_t m_elements = 0;
    std::map<std::vector<std::u16string> const*, std::map<std::u16string, std::int32_t>> m_indices;
    std::map<std::uint32_t, std::set<std::string>> m_named_colours;
};

} // namespace

bool utf8_to_utf16(std::string const& text, std::u16string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        auto const lead = std::uint8_t(text[i]);
        std::uint32_t code = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            length = 4;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto const next = std::uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        std::uint32_t const smallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += char16_t(0xD800 + (code >> 10));
            out += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out += char16_t(code);
        }
        i += length;
    }
    return true;
}

bool compile_skin(SkinSource const& source, CompileResult& out, SourceError& error)
{
    return compile_skin(source, CompileOptions {}, out, error);
}

bool compile_skin(SkinSource const& source, CompileOptions const& options, CompileResult& out, SourceError& error)
{
    out = CompileResult {};
    // Templates are checked where they are written, used or not.
    for (auto const& [name, body] : source.templates) {
        CompileResult scratch;
        if (!Compiler(source, options, scratch, error).check_node(body))
            return false;
    }
    return Compiler(source, options, out, error).run();
}

} // namespace skinc
