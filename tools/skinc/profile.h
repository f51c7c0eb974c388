// What the program binds in a skin: for each screen, its node's name and the child ids (with
// their node types) that the screen requires. A skin that lacks one does not compile.
#pragma once

#include "skin_source.h"

#include <string>
#include <vector>

namespace skinc {

struct RequiredChild {
    char const* id;
    char const* type;
    char const* key = nullptr; // a key the child must set, or none
};

struct ScreenRequirement {
    char const* node;
    std::vector<RequiredChild> children;
};

// The requirements of a profile: "program" for the program's skins, "splash" for the splash
// skin; null for a profile of another name.
std::vector<ScreenRequirement> const* profile(std::string const& name);
// False with the error at the skin's first line (or the node's) for the first requirement missed.
bool check_profile(SkinSource const& source, std::vector<ScreenRequirement> const& requirements, SourceError& error);

} // namespace skinc
