// Which font file serves a face name, and which installed file has a character the chosen one
// lacks, through fontconfig. Callers hold the text lock.
#pragma once

#include <optional>
#include <string>

namespace device::gdi {

struct FaceFile {
    std::string path;
    int index = 0;
    // A bold face whose strokes are as thin as the regular one's (fonts-wine's Tahoma Bold): its
    // outlines are thickened, its advances kept.
    bool thin_bold = false;

    bool operator==(FaceFile const& other) const { return path == other.path && index == other.index; }
};

// The file for a face name (UTF-8). "Tahoma" is the installed Tahoma, else fonts-wine's, else
// DejaVu Sans; any other name is fontconfig's best match, which is some installed face even for
// a name that exists nowhere. None only when no font is installed at all.
std::optional<FaceFile> face_file(std::string const& name, bool bold, bool italic);

// An installed file with a glyph for the character, in the style asked for where one has it, or
// none; answers are kept.
std::optional<FaceFile> fallback_file(char32_t c, bool bold, bool italic);

} // namespace device::gdi
