// From a skin source to the compiled skin and the BMP files of its pictures.
#pragma once

#include "compiled_skin.h"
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

// Resolves every attribute against the schema and loads the pictures from the source's folder.
// False with the error naming the file and line of the first fault.
bool compile_skin(SkinSource const& source, CompileResult& out, SourceError& error);

// UTF-8 to UTF-16; false for invalid UTF-8.
bool utf8_to_utf16(std::string const& text, std::u16string& out);

} // namespace skinc
