// A face from a font file realised at one size through FreeType, with the faces of other files
// for the characters it lacks. Callers hold the text lock.
#pragma once

#include "face_files.h"
#include "glyph_cache.h"

#include <memory>
#include <string>
#include <vector>

struct FT_FaceRec_;

namespace device::gdi {

struct FontRequest {
    std::string face; // UTF-8
    std::int32_t height = 0; // < 0 the em, > 0 the cell, 0 the default
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

class FreeTypeFont final : public RealizedFont {
public:
    // None when no face can be opened.
    static std::unique_ptr<FreeTypeFont> create(FontRequest const& request);
    ~FreeTypeFont() override;

protected:
    void load(char32_t c, Glyph& glyph, bool render) override;

private:
    struct Face {
        FaceFile file;
        FT_FaceRec_* face = nullptr;
        bool embolden = false;
        bool thicken = false;
        bool slant = false;
    };

    FreeTypeFont() = default;
    bool open(FaceFile const& file, Face& out) const;
    // The face that has the character, and the glyph's index there (0, the missing-glyph box of
    // the first face, when no installed face has it).
    Face& face_for(char32_t c, unsigned& index);

    std::vector<Face> m_faces;
    std::int32_t m_em = 0;
    bool m_bold = false;
    bool m_italic = false;
};

} // namespace device::gdi
