#include "face_files.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <tuple>
#include <strings.h>
#include <sys/stat.h>

namespace device::gdi {
namespace {

// Where Debian's fonts-wine puts its faces; fontconfig does not list them.
constexpr char const* wine_tahoma = "/usr/share/wine/fonts/tahoma.ttf";
constexpr char const* wine_tahoma_bold = "/usr/share/wine/fonts/tahomabd.ttf";

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

struct CharSetDeleter {
    void operator()(FcCharSet* s) const { FcCharSetDestroy(s); }
};

// Loaded once and kept until exit: fonts may be realised until the last moment.
FcConfig* config()
{
    static FcConfig* instance = FcInitLoadConfigAndFonts();
    return instance;
}

bool file_exists(char const* path)
{
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

Pattern request(std::string const& family, bool bold, bool italic)
{
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return pattern;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<FcChar8 const*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

std::optional<FaceFile> file_of(FcPattern* font, std::string* family)
{
    FcChar8* path = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path)
        return std::nullopt;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    if (family) {
        FcChar8* name = nullptr;
        family->clear();
        if (FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch && name)
            *family = reinterpret_cast<char const*>(name);
    }
    return FaceFile { reinterpret_cast<char const*>(path), index };
}

std::optional<FaceFile> best_match(std::string const& name, bool bold, bool italic, std::string* family)
{
    if (!config())
        return std::nullopt;
    Pattern pattern = request(name, bold, italic);
    if (!pattern)
        return std::nullopt;
    FcResult result = FcResultNoMatch;
    Pattern font(FcFontMatch(config(), pattern.get(), &result));
    if (!font)
        return std::nullopt;
    return file_of(font.get(), family);
}

} // namespace

std::optional<FaceFile> face_file(std::string const& name, bool bold, bool italic)
{
    if (strcasecmp(name.c_str(), "Tahoma") != 0)
        return best_match(name, bold, italic, nullptr);
    std::string family;
    auto installed = best_match(name, bold, italic, &family);
    if (installed && strcasecmp(family.c_str(), "Tahoma") == 0)
        return installed;
    if (bold && file_exists(wine_tahoma_bold))
        return FaceFile { wine_tahoma_bold, 0, true };
    if (file_exists(wine_tahoma))
        return FaceFile { wine_tahoma, 0 };
    return best_match("DejaVu Sans", bold, italic, nullptr);
}

std::optional<FaceFile> fallback_file(char32_t c, bool bold, bool italic)
{
    static std::map<std::tuple<char32_t, bool, bool>, std::optional<FaceFile>> known;
    auto key = std::make_tuple(c, bold, italic);
    auto it = known.find(key);
    if (it != known.end())
        return it->second;
    std::optional<FaceFile> found;
    std::unique_ptr<FcCharSet, CharSetDeleter> wanted(FcCharSetCreate());
    Pattern pattern(FcPatternCreate());
    if (config() && wanted && pattern && FcCharSetAddChar(wanted.get(), c)) {
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, wanted.get());
        FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config(), pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontSort(config(), pattern.get(), FcFalse, nullptr, &result));
        for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
            FcCharSet* has = nullptr;
            if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch && has
                && FcCharSetHasChar(has, c))
                found = file_of(fonts->fonts[i], nullptr);
        }
    }
    known.emplace(key, found);
    return found;
}

} // namespace device::gdi

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARVELA_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(PARVELA_LEAK_CHECKED)
// fontconfig loses a few blocks while it parses its own configuration files; the leak checker is
// told so, as it cannot be mended from here.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" char const* __lsan_default_options() { return "print_suppressions=0"; }
#endif
