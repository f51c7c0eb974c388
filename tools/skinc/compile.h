// From a skin source to the compiled skin and the BMP files of its pictures.
#pragma once

#include "compiled_skin.h"
#include "palette.h"
#include "png_pictures.h"
#include "skin_source.h"

#include <map>
#include <string>

namespace skinc {

struct CompileResult {
    CompiledSkin skin;
    // The BMP files to write beside the skin, by file name ("bubble.bmp", "bubble_mask.bmp").
    std::map<std::string, std::string> bitmaps;
};

// How one source is compiled into a skin of its own: another palette, another pictures' folder,
// and a prefix for its pictures' names, so two skins of one source lie side by side.
struct CompileOptions {
    Palette const* palette = nullptr; // none: the colours as written
    std::string pictures_folder; // the PNG files; empty: the source's folder
    std::string picture_prefix; // "night_": pictures named "night_NAME" and written as night_NAME.bmp
};

// Resolves every attribute against the schema and loads the pictures from the source's folder.
// False with the error naming the file and line of the first fault.
bool compile_skin(SkinSource const& source, CompileResult& out, SourceError& error);
bool compile_skin(SkinSource const& source, CompileOptions const& options, CompileResult& out, SourceError& error);

// UTF-8 to UTF-16; false for invalid UTF-8.
bool utf8_to_utf16(std::string const& text, std::u16string& out);

} // namespace skinc
