/*
 * Checks a parsed skin against a fixed table of what must be in it. profile picks the table by
 * name, and check_profile goes through it in order, finding each required node among the skin's
 * named nodes and then each required child anywhere below that node. The check stops at the first
 * requirement missed, so one run reports one error. The tables are constants and the skin is only
 * read.
 */
#include "profile.h"

namespace skinc {
namespace {

// Each screen adds its node and children here as it is built.
std::vector<ScreenRequirement> const program_screens {
    { "FormSplash", {} },
    { "Menu", { { "panel", "node", "visibility_animation" }, { "vlist", "vlist", "highlight" } } },
    { "MenuElement", { { "#text", "text" } } },
    { "MenuElementRed", { { "#text", "text" } } },
    { "MenuElement4Buttons", { { "About", "button" }, { "Help", "button" }, { "Minimize", "button" }, { "Exit", "button" } } },
    { "SMSItem", { { "body", "richtext" }, { "day", "text" }, { "day_node", "node" }, { "time", "text" }, { "icon", "multinode" } } },
    { "SMSItemOut", { { "body", "richtext" }, { "day", "text" }, { "day_node", "node" }, { "time", "text" }, { "icon", "multinode" } } },
    { "FormLink", { { "btnInstall", "button" }, { "btnAbout", "button" } } },
    { "FormChat", { { "title", "text" }, { "type", "text" }, { "symbols", "text" }, { "list", "vlist" }, { "edit", "edit" },
        { "btnClose", "button" }, { "btnTitle", "button" }, { "btnCopy", "button" }, { "btnMenu", "button" },
        { "btnSend", "button" }, { "list_offset", "node" }, { "scroll", "node" }, { "scroll_button", "button" },
        { "scroll_indicator", "node" } } },
    { "FormMain", { { "btnNew", "button" }, { "btnMenu", "button" }, { "list", "vlist" } } },
    { "ChatItem",
        { { "title", "text" }, { "type", "text" }, { "unread", "text" }, { "day", "text" }, { "body", "richtext" },
            { "icon", "multinode" } } },
    { "FormTemplates", { { "btnClose", "button" }, { "btnAdd", "button" }, { "list", "vlist" }, { "edit", "edit" } } },
    { "TemplateItem", { { "text", "richtext" } } },
    { "About", { { "about_panel", "node" }, { "list", "vlist" }, { "back", "button" } } },
    { "AboutElementTop",
        { { "app", "text" }, { "version", "text" }, { "portal", "text" }, { "btn_portal", "button" }, { "quor", "button" } } },
    { "FormContacts", { { "title", "text" }, { "list", "vlist" }, { "edit", "edit" }, { "btnClose", "button" },
                          { "btnWrite", "button" }, { "btnAdd", "button" }, { "hint", "node" },
                          { "ruler_button", "button" }, { "ruler_table", "vtable" } } },
    { "ContactItem", { { "title", "richtext" }, { "number", "richtext" }, { "active", "image" },
                         { "checkbox", "image" }, { "checkbox_place", "image" } } },
    { "FormAlert", { { "title", "text" }, { "body", "richtext" }, { "btnView", "button" }, { "btnCancel", "button" } } },
};

// The splash skin holds the splash screen alone.
std::vector<ScreenRequirement> const splash_screens {
    { "FormSplash", {} },
};

// Gives a pointer into the node's own attribute list, valid as long as the node is unchanged. Null
// means the key is absent; a key set to an empty value is still found.
SourceAttribute const* attribute(SourceNode const& node, char const* name)
{
    for (auto const& a : node.attributes) {
        if (a.name == name)
            return &a;
    }
    return nullptr;
}

// The first child anywhere below the node with the id and type, as the screens find their
// children; null when none.
SourceNode const* find_child(SourceNode const& node, RequiredChild const& wanted)
{
    for (auto const& child : node.children) {
        SourceAttribute const* id = attribute(child, "id");
        // Both id and type must match: if a button with the id "list" stands before a vlist with
        // the same id, the button is passed over and the search goes on.
        if (id && id->value == wanted.id && child.type == wanted.type)
            return &child;
        // The search is depth first, so a match below an earlier child wins over a match in a
        // later sibling.
        if (SourceNode const* found = find_child(child, wanted))
            return found;
    }
    return nullptr;
}

} // namespace

// The name must match exactly, case included. The tables live as long as the program, so the
// caller owns nothing, but it must test for null before passing the result on to check_profile.
std::vector<ScreenRequirement> const* profile(std::string const& name)
{
    if (name == "program")
        return &program_screens;
    if (name == "splash")
        return &splash_screens;
    return nullptr;
}

bool check_profile(SkinSource const& source, std::vector<ScreenRequirement> const& requirements, SourceError& error)
{
    for (auto const& screen : requirements) {
        SourceNode const* found = nullptr;
        // The loop does not stop at a match, so of several nodes with one name the last is the one
        // checked.
        for (auto const& named : source.nodes) {
            if (named.name == screen.node)
                found = &named.node;
        }
        if (!found) {
            error = { source.file, 1, std::string("the program binds the node ") + screen.node + ", which the skin lacks" };
            return false;
        }
        // An empty list, as FormSplash has, asks for the node alone.
        for (auto const& child : screen.children) {
            SourceNode const* bound = find_child(*found, child);
            if (!bound) {
                // The line is that of the screen's node, since a missing child has none of its
                // own.
                error = { source.file, found->line,
                    std::string(screen.node) + " needs a child " + child.type + " with id " + child.id };
                return false;
            }
            // Only the presence of the key is tested here, not its value: Menu's vlist must set
            // highlight, whatever it is set to. The test applies to the first matching child, with
            // no search for another that has the key.
            if (child.key && !attribute(*bound, child.key)) {
                error = { source.file, bound->line,
                    std::string(screen.node) + "'s " + child.id + " needs a " + child.key };
                return false;
            }
        }
    }
    return true;
}

} // namespace skinc
