// CreateFontIndirectW, SelectObject and DeleteObject.
#include "fixed_font.h"
#include "freetype_font.h"
#include "objects.h"

#include "../core/state.h"
#include "../core/utf.h"

#include <strings.h>

using namespace device::gdi;

namespace {

constexpr LONG max_font_height = 2048;

std::shared_ptr<RealizedFont> realise(LOGFONTW const& font)
{
    std::size_t length = 0;
    while (length < std::size_t(LF_FACESIZE) && font.lfFaceName[length] != 0)
        ++length;
    std::string face = device::detail::utf16_to_utf8(font.lfFaceName, length);
    bool underline = font.lfUnderline != 0;
    // fonts=fixed draws every face in the built-in one, so that whole screens come out exact.
    bool all_fixed = device::detail::config_text(*device::detail::config_snapshot(), "fonts", "host") == "fixed";
    if (all_fixed || strcasecmp(face.c_str(), "DeviceFixed") == 0) {
        LONG h = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
        return std::make_shared<FixedFont>(h == 0 ? 12 : h, underline);
    }
    FontRequest request;
    request.face = face;
    request.height = font.lfHeight;
    request.bold = font.lfWeight >= FW_BOLD;
    request.italic = font.lfItalic != 0;
    request.underline = underline;
    return FreeTypeFont::create(request);
}

} // namespace

HFONT CreateFontIndirectW(LOGFONTW const* font)
{
    if (device::detail::enter("CreateFontIndirectW"))
        return nullptr;
    if (!font || font->lfHeight < -max_font_height || font->lfHeight > max_font_height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard guard(gdi_lock());
    auto realized = realise(*font);
    if (!realized) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HFONT>(add_object(std::make_shared<FontObject>(std::move(realized), false)));
}

BOOL DeleteObject(HGDIOBJ object)
{
    if (device::detail::enter("DeleteObject"))
        return FALSE;
    std::lock_guard guard(gdi_lock());
    auto font = find_as<FontObject>(object);
    if (!font) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!font->is_stock)
        remove_object(object);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    if (device::detail::enter("SelectObject"))
        return nullptr;
    std::lock_guard guard(gdi_lock());
    auto context = find_as<DeviceContext>(dc);
    auto font = find_as<FontObject>(object);
    if (!context || !font) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ previous = context->font_handle;
    context->font_handle = object;
    context->font = std::move(font);
    return previous;
}
