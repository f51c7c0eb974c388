// The loaded skin: the named nodes of a compiled skin file with their typed attributes, the
// skin's pictures, fonts and strings, and the language table (the KeyValueFile base) that every
// visible text is translated through. One live PropertiesImpl serves the whole run; load_skin
// replaces its skin in place and send_reload_skin makes every screen rebuild from it.
#pragma once

#include <toolkit/graphics/colour.h>
#include <toolkit/graphics/font.h>
#include <toolkit/graphics/picture.h>
#include <toolkit/graphics/point.h>
#include <toolkit/shell/screen_metrics.h>
#include <toolkit/skin/skin_image.h>

#include <foundation/kv/key_value_file.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PropertiesImpl;

// Told when the skin changes. Registers with its properties on construction and leaves on
// destruction; the list never owns its listeners.
class SkinListener {
public:
    explicit SkinListener(PropertiesImpl& properties);
    virtual ~SkinListener();

    SkinListener(SkinListener const&) = delete;
    SkinListener& operator=(SkinListener const&) = delete;

    virtual void reload_skin(PropertiesImpl& properties) = 0;

    PropertiesImpl& properties() const { return m_properties; }

private:
    PropertiesImpl& m_properties;
};

class PropertiesImpl : public KeyValueFile {
public:
    // No skin, an empty language table.
    PropertiesImpl();
    // Reads the skin file; has_skin() tells whether it was valid.
    PropertiesImpl(std::u16string const& file, ScreenMetrics const& metrics);
    ~PropertiesImpl() override;

    PropertiesImpl(PropertiesImpl const&) = delete;
    PropertiesImpl& operator=(PropertiesImpl const&) = delete;

    // Whether a valid skin is loaded (its pictures, fonts and strings with it).
    bool has_skin() const { return m_has_skin; }
    // Exchanges the skin (pictures, fonts, strings, data and scale) with other's.
    void swap_skin(PropertiesImpl& other);
    // Calls reload_skin on every listener, walking the list as it stands at each step.
    void send_reload_skin();

    SkinNodeRecord const* find_node(std::u16string_view name) const;
    // The address of a file offset inside the data; null outside it or without a skin.
    std::uint8_t const* data_address(std::int32_t offset) const;
    int child_count(SkinNodeRecord const* node) const;
    // The number of entries in one of the node's attribute tables.
    int attribute_count(SkinNodeRecord const* node, skin_format::AttributeTable table) const;
    SkinNodeRecord const* child(SkinNodeRecord const* node, int index) const;

    // The node's attribute of that name, or the fallback unchanged when it has none.
    std::int32_t get_int(SkinNodeRecord const* node, std::u16string_view name, std::int32_t fallback) const;
    Font const& get_font(SkinNodeRecord const* node, std::u16string_view name, Font const& fallback) const;
    // Shifted left by the dpi class (multiplied, for negative values); the fallback is not.
    Point get_point(SkinNodeRecord const* node, std::u16string_view name, Point fallback) const;
    std::u16string const& get_string(SkinNodeRecord const* node, std::u16string_view name, std::u16string const& fallback) const;
    // Shares the skin's picture, with the stored points (held inside its bitmap) shifted by the
    // dpi class, the class as its zoom and the stored flag.
    Picture get_picture(SkinNodeRecord const* node, std::u16string_view name, Picture const& fallback) const;
    // Alpha 255.
    Colour get_color(SkinNodeRecord const* node, std::u16string_view name, Colour fallback) const;

    int scale_shift() const { return m_scale_shift; }
    std::u16string const& skin_file() const { return m_skin_file; }
    void set_skin_file(std::u16string file) { m_skin_file = std::move(file); }
    std::vector<Picture> const& pictures() const { return m_pictures; }
    std::vector<Font> const& fonts() const { return m_fonts; }
    std::vector<std::u16string> const& strings() const;
    std::vector<SkinListener*> const& skin_listeners() const { return m_listeners; }

private:
    friend class SkinListener;

    void add_listener(SkinListener& listener);
    void remove_listener(SkinListener& listener);
    bool load_pictures(std::u16string const& file);
    std::uint8_t const* attribute(SkinNodeRecord const* node, skin_format::AttributeTable table, std::u16string_view name) const;

    std::vector<SkinListener*> m_listeners;
    // Where a walk of send_reload_skin stands, so removals during it keep it in step.
    std::vector<std::size_t*> m_walks;
    std::unique_ptr<SkinImage> m_image;
    bool m_has_skin { false };
    std::vector<Picture> m_pictures;
    std::vector<Font> m_fonts;
    int m_scale_shift { 0 };
    std::u16string m_skin_file;
};

class Properties {
public:
    // Loads the skin into a new PropertiesImpl and, when valid, swaps it into the live one and
    // records the file. False, with the live skin untouched, otherwise. Tells no listener.
    static bool load_skin(PropertiesImpl& live, std::u16string const& file, ScreenMetrics const& metrics);
};

// The record sizes, as fourteen log lines; every load writes them.
void log_node_sizes();
