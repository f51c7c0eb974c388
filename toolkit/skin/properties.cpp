#include <toolkit/skin/properties.h>

#include <toolkit/skin/skin_limits.h>

#include <foundation/log/log.h>
#include <foundation/path/path_text.h>
#include <foundation/stream/file_stream.h>
#include <foundation/time/stopwatch.h>

#include <algorithm>
#include <utility>

using namespace skin_format;

namespace {

std::vector<std::u16string> const& no_strings()
{
    static std::vector<std::u16string> const none;
    return none;
}

// Multiplied rather than shifted: a left shift of a negative value is undefined.
std::int32_t scaled(std::int32_t value, int shift) { return value * (1 << shift); }

Blob read_skin_file(std::u16string const& file)
{
    FileStream stream(file, FileMode::Read);
    int const size = stream.size();
    if (size <= 0)
        return {};
    if (size > skin_limits::max_file_size) {
        get_log() << u"Error: skin [" << file << u"] failed to load\n";
        return {};
    }
    Blob data(size);
    if (stream.read(data.writable_data(), size) != size) {
        get_log() << u"Error: skin [" << file << u"] failed to load\n";
        return {};
    }
    return data;
}

} // namespace

// Listeners.

SkinListener::SkinListener(PropertiesImpl& properties)
    : m_properties(properties)
{
    m_properties.add_listener(*this);
}

SkinListener::~SkinListener() { m_properties.remove_listener(*this); }

void PropertiesImpl::add_listener(SkinListener& listener) { m_listeners.push_back(&listener); }

void PropertiesImpl::remove_listener(SkinListener& listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), &listener);
    if (it == m_listeners.end())
        return;
    std::size_t const removed = std::size_t(it - m_listeners.begin());
    m_listeners.erase(it);
    // A walk past the removed one steps back with the list.
    for (std::size_t* walk : m_walks) {
        if (removed < *walk)
            --*walk;
    }
}

void PropertiesImpl::send_reload_skin()
{
    Stopwatch watch;
    std::size_t next = 0;
    m_walks.push_back(&next);
    while (next < m_listeners.size()) {
        SkinListener* listener = m_listeners[next];
        ++next;
        listener->reload_skin(*this);
    }
    m_walks.pop_back();
    get_log() << u"PropertiesImpl::send_reload_skin the rest time=" << watch.lap() << u"\n";
}

// Loading.

void log_node_sizes()
{
    struct Line {
        char16_t const* text;
        int size;
    } const lines[] = {
        { u"sizeof(Node*4)=", 8 }, { u"sizeof(IntegerNode*4)=", 32 }, { u"sizeof(PointNode*4)=", 32 },
        { u"sizeof(Node)=", 2 }, { u"sizeof(IntegerNode)=", 8 }, { u"IntegerNode::Size=", 8 },
        { u"sizeof(PointNode)=", 8 }, { u"PointNode::Size=", 8 }, { u"sizeof(ColorNode)=", 8 },
        { u"ColorNode::Size=", 8 }, { u"sizeof(StringNode)=", 4 }, { u"StringNode::Size=", 4 },
        { u"sizeof(PictureNode)=", 20 }, { u"PictureNode::Size=", 20 },
    };
    for (auto const& line : lines)
        get_log() << line.text << line.size << u"\n";
}

PropertiesImpl::PropertiesImpl() = default;

PropertiesImpl::PropertiesImpl(std::u16string const& file, ScreenMetrics const& metrics)
{
    log_node_sizes();
    Blob data = read_skin_file(file);
    if (data.length() == 0)
        return;
    auto image = std::make_unique<SkinImage>(std::move(data));
    if (!image->is_valid())
        return;
    m_image = std::move(image);
    m_scale_shift = std::clamp(metrics.dpi_class, 0, 2);
    Stopwatch watch;
    if (!load_pictures(file))
        return;
    for (std::u16string const& text : m_image->font_texts()) {
        FontDesc description = default_font_desc(1 << m_scale_shift);
        description.parse(text.data(), text.data() + text.size());
        m_fonts.push_back(::get_font(description));
    }
    get_log() << u"PropertiesImpl::PropertiesImpl fonts create time=" << watch.lap() << u"\n";
    m_has_skin = true;
}

bool PropertiesImpl::load_pictures(std::u16string const& file)
{
    Stopwatch watch;
    std::u16string const folder = parent_directory(file);
    for (std::u16string const& name : m_image->picture_names()) {
        bool const safe = skin_limits::is_safe_picture_name(name);
        Picture picture;
        if (safe)
            picture = load_565(join_path(folder, name));
        if (!safe || picture.source().size() == Size {}) {
            get_log() << u"PropertiesImpl::PropertiesImpl picture failed to load {" << name << u"}\n";
            m_pictures.clear();
            return false;
        }
        get_log() << u"PropertiesImpl::PropertiesImpl picture load time=" << watch.lap() << u" {" << name << u"}\n";
        m_pictures.push_back(std::move(picture));
    }
    return true;
}

PropertiesImpl::~PropertiesImpl() = default;

void PropertiesImpl::swap_skin(PropertiesImpl& other)
{
    std::swap(m_pictures, other.m_pictures);
    std::swap(m_fonts, other.m_fonts);
    std::swap(m_image, other.m_image);
    std::swap(m_has_skin, other.m_has_skin);
    std::swap(m_scale_shift, other.m_scale_shift);
}

bool Properties::load_skin(PropertiesImpl& live, std::u16string const& file, ScreenMetrics const& metrics)
{
    get_log() << u"Properties::load_skin 1\n";
    PropertiesImpl loaded(file, metrics);
    get_log() << u"Properties::load_skin 2\n";
    if (!loaded.has_skin())
        return false;
    get_log() << u"Properties::load_skin 3\n";
    live.swap_skin(loaded);
    live.set_skin_file(file);
    return true;
}

// Reading.

std::vector<std::u16string> const& PropertiesImpl::strings() const
{
    return m_has_skin ? m_image->strings() : no_strings();
}

SkinNodeRecord const* PropertiesImpl::find_node(std::u16string_view name) const
{
    return m_has_skin ? m_image->find_node(name) : nullptr;
}

std::uint8_t const* PropertiesImpl::data_address(std::int32_t offset) const
{
    return m_has_skin ? m_image->data_address(offset) : nullptr;
}

int PropertiesImpl::child_count(SkinNodeRecord const* node) const { return m_has_skin ? m_image->child_count(node) : 0; }

int PropertiesImpl::attribute_count(SkinNodeRecord const* node, AttributeTable table) const
{
    return m_has_skin ? m_image->attribute_count(node, table) : 0;
}

SkinNodeRecord const* PropertiesImpl::child(SkinNodeRecord const* node, int index) const
{
    return m_has_skin ? m_image->child(node, index) : nullptr;
}

std::uint8_t const* PropertiesImpl::attribute(SkinNodeRecord const* node, AttributeTable table, std::u16string_view name) const
{
    return m_has_skin ? m_image->find_attribute(node, table, name) : nullptr;
}

std::int32_t PropertiesImpl::get_int(SkinNodeRecord const* node, std::u16string_view name, std::int32_t fallback) const
{
    auto const* entry = attribute(node, AttributeTable::Integers, name);
    return entry ? read_i32(entry + 4) : fallback;
}

Font const& PropertiesImpl::get_font(SkinNodeRecord const* node, std::u16string_view name, Font const& fallback) const
{
    auto const* entry = attribute(node, AttributeTable::Fonts, name);
    return entry ? m_fonts[std::size_t(read_i32(entry + 4))] : fallback;
}

Point PropertiesImpl::get_point(SkinNodeRecord const* node, std::u16string_view name, Point fallback) const
{
    auto const* entry = attribute(node, AttributeTable::Points, name);
    if (!entry)
        return fallback;
    return { scaled(read_i16(entry + 4), m_scale_shift), scaled(read_i16(entry + 6), m_scale_shift) };
}

std::u16string const& PropertiesImpl::get_string(
    SkinNodeRecord const* node, std::u16string_view name, std::u16string const& fallback) const
{
    auto const* entry = attribute(node, AttributeTable::Strings, name);
    return entry ? m_image->strings()[read_u16(entry + 2)] : fallback;
}

Picture PropertiesImpl::get_picture(SkinNodeRecord const* node, std::u16string_view name, Picture const& fallback) const
{
    auto const* entry = attribute(node, AttributeTable::Pictures, name);
    if (!entry)
        return fallback;
    Picture const& shared = m_pictures[entry[18]];
    // Held inside the bitmap, in order, before the shift: a bitmap that failed to load is the
    // 1 × 1 empty picture, whose points must not reach past it.
    Size const bitmap = shared.source().size();
    Point points[4];
    for (int i = 0; i < 4; ++i) {
        points[i] = { std::min<std::int32_t>(read_u16(entry + 2 + 4 * i), bitmap.x),
            std::min<std::int32_t>(read_u16(entry + 4 + 4 * i), bitmap.y) };
        if (i > 0)
            points[i] = point_max(points[i], points[i - 1]);
    }
    for (Point& point : points)
        point = { scaled(point.x, m_scale_shift), scaled(point.y, m_scale_shift) };
    return Picture(shared, points[0], points[1], points[2], points[3], entry[19] != 0, m_scale_shift);
}

Colour PropertiesImpl::get_color(SkinNodeRecord const* node, std::u16string_view name, Colour fallback) const
{
    auto const* entry = attribute(node, AttributeTable::Colours, name);
    if (!entry)
        return fallback;
    return Colour { entry[4], entry[5], entry[6], 255 };
}
