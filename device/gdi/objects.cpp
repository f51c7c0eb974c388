#include "objects.h"

#include "freetype_font.h"

#include <unordered_map>

namespace device::gdi {
namespace {

struct ObjectTable {
    std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> entries;
    std::uintptr_t next = 0x10000;
};

// Never destroyed: programs delete their cached fonts while the process exits.
ObjectTable& table()
{
    static auto* instance = new ObjectTable;
    return *instance;
}

// The phone's stock font: Tahoma at an em of 12 pixels, made on first use.
HGDIOBJ stock_font()
{
    static HGDIOBJ handle = [] {
        FontRequest request;
        request.face = "Tahoma";
        request.height = -12;
        std::shared_ptr<RealizedFont> realized = FreeTypeFont::create(request);
        return static_cast<HGDIOBJ>(add_object(std::make_shared<FontObject>(std::move(realized), true)));
    }();
    return handle;
}

} // namespace

std::mutex& gdi_lock()
{
    static auto* instance = new std::mutex;
    return *instance;
}

void* add_object(std::shared_ptr<GdiObject> object)
{
    auto& t = table();
    auto value = t.next;
    t.next += 4;
    t.entries.emplace(value, std::move(object));
    return reinterpret_cast<void*>(value);
}

std::shared_ptr<GdiObject> find_object(void const* handle)
{
    auto& t = table();
    auto it = t.entries.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.entries.end() ? nullptr : it->second;
}

bool remove_object(void const* handle)
{
    return table().entries.erase(reinterpret_cast<std::uintptr_t>(handle)) > 0;
}

HDC create_context(PixelBuffer* target, bool from_get_dc)
{
    auto dc = std::make_shared<DeviceContext>();
    dc->target = target;
    dc->from_get_dc = from_get_dc;
    dc->font_handle = stock_font();
    dc->font = find_as<FontObject>(dc->font_handle);
    return static_cast<HDC>(add_object(std::move(dc)));
}

} // namespace device::gdi
