#include "profile.h"

namespace skinc {
namespace {

// Each screen adds its node and children here as it is built.
std::vector<ScreenRequirement> const program_screens {
    { "FormSplash", {} },
};

std::string attribute(SourceNode const& node, char const* name)
{
    for (auto const& a : node.attributes) {
        if (a.name == name)
            return a.value;
    }
    return {};
}

// Anywhere below the node, as the screens find their children.
bool has_child(SourceNode const& node, RequiredChild const& wanted)
{
    for (auto const& child : node.children) {
        if ((attribute(child, "id") == wanted.id && child.type == wanted.type) || has_child(child, wanted))
            return true;
    }
    return false;
}

} // namespace

std::vector<ScreenRequirement> const* profile(std::string const& name)
{
    if (name == "program")
        return &program_screens;
    return nullptr;
}

bool check_profile(SkinSource const& source, std::vector<ScreenRequirement> const& requirements, SourceError& error)
{
    for (auto const& screen : requirements) {
        SourceNode const* found = nullptr;
        for (auto const& named : source.nodes) {
            if (named.name == screen.node)
                found = &named.node;
        }
        if (!found) {
            error = { source.file, 1, std::string("the program binds the node ") + screen.node + ", which the skin lacks" };
            return false;
        }
        for (auto const& child : screen.children) {
            if (!has_child(*found, child)) {
                error = { source.file, found->line,
                    std::string(screen.node) + " needs a child " + child.type + " with id " + child.id };
                return false;
            }
        }
    }
    return true;
}

} // namespace skinc
