/*
 * Writes the schema out as plain text for people. schema_text walks the node types and their keys,
 * notes which keyword tables it met on the way, then prints those tables and the limits. The
 * shorter lists come from the same schema calls, so a list in an error message agrees with the
 * full text.
 */
#include "schema_text.h"

#include "compiler_limits.h"

#include <toolkit/skin/skin_limits.h>

#include <set>
#include <sstream>

namespace skinc {
namespace {

char const* kind_name(Kind kind)
{
    switch (kind) {
    case Kind::Integer:
        return "integer";
    case Kind::Font:
        return "font";
    case Kind::Point:
        return "point";
    case Kind::String:
        return "string";
    case Kind::Picture:
        return "picture";
    case Kind::Colour:
        return "colour";
    }
    return "";
}

std::string joined(std::vector<std::string> const& names)
{
    // The separator goes before each name but the first, so {"a", "b"} gives "a, b" and an empty
    // list gives an empty text.
    std::string text;
    for (auto const& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

std::string allowed_types() { return joined(node_types()); }

std::string allowed_keys(std::string const& type)
{
    std::vector<std::string> names;
    // An unknown type has no key list and so gives an empty text, not a failure.
    if (auto const* keys = keys_of(type)) {
        for (auto const& key : *keys) {
            // The type is written as the element's name, so it is not offered as a key.
            // schema_text leaves it out for the same reason.
            if (key.name != "type")
                names.push_back(key.name);
        }
    }
    return joined(names);
}

std::string allowed_keywords(Keyword keyword) { return joined(keyword_names(keyword)); }

std::string schema_text()
{
    std::ostringstream out;
    out << "Node types (the element's name), each with its keys and their kinds (a string of a keyword\n"
        << "table names it):\n";
    // A set, so that a table shared by many keys is printed once. The tables come out in the order
    // of the Keyword enumerators, not in the order of first use.
    std::set<Keyword> used;
    for (auto const& type : node_types()) {
        out << "  " << type << "\n";
        // The pointer is used without a null test because the type comes from node_types, which
        // reads the same map.
        for (auto const& key : *keys_of(type)) {
            if (key.name == "type")
                continue;
            out << "    " << key.name << ": " << kind_name(key.kind);
            if (key.keyword != Keyword::None) {
                out << " (" << keyword_name(key.keyword) << ")";
                used.insert(key.keyword);
            }
            out << "\n";
        }
    }
    out << "\nKeyword tables (exact, case-sensitive):\n";
    for (Keyword keyword : used) {
        // Number has no list of names, so the general branch would print nothing after the colon.
        if (keyword == Keyword::Number)
            out << "  " << keyword_name(keyword) << ": a decimal number (0.25, 2, 1e-1)\n";
        else
            out << "  " << keyword_name(keyword) << ": " << allowed_keywords(keyword) << "\n";
    }
    // The numbers are taken from the shared constants, so the text follows a change of a limit by
    // itself.
    out << "\nLimits:\n"
        << "  children nest at most " << skin_limits::max_child_depth << " levels below their named node\n"
        << "  a named node expands to at most " << skin_limits::max_expanded_elements << " elements, itself included\n"
        << "  child ids differ among the children of one node\n"
        << "  at most " << max_pictures << " pictures, each at most " << max_picture_side << " pixels on a side\n"
        << "  a picture is FILE.png beside the source; its name (FILE) is not absolute and has no drive,\n"
        << "  no ':' and no '..' component\n"
        << "  at most " << max_strings << " distinct strings\n"
        << "  a node's record (its attributes and child offsets) at most " << max_record_size << " bytes\n"
        << "  node and attribute names together within the first " << names_end << " bytes of the skin\n"
        << "  the compiled skin at most " << skin_limits::max_file_size << " bytes\n";
    return out.str();
}

} // namespace skinc
