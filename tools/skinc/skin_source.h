// A skin's readable source: an XML file whose root <skin> holds the named nodes, one element per
// node (the element's name is the node type), children nested in child order, attributes by name.
// A <template name="NAME"> holds one node written once; <use template="NAME" .../> anywhere a node
// may stand copies it, its own attributes replacing or joining the template's and its children
// following the template's.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace skinc {

struct SourceAttribute {
    std::string name;
    std::string value;
    int line = 0; // where the attribute's name stands
};

struct SourceNode {
    std::string type;
    int line = 0; // of the start tag's '<'
    std::vector<SourceAttribute> attributes; // in source order; "name" of a named node removed
    std::vector<SourceNode> children;
};

struct NamedSourceNode {
    std::string name;
    SourceNode node;
};

// How a picture file is converted: <picture file="x.png" opaque="1" mask="1"/>.
struct PictureOptions {
    bool opaque = false;
    bool mask = false;
    int line = 0;
};

struct SkinSource {
    std::string file;
    int line = 0; // of <skin>
    std::vector<NamedSourceNode> nodes;
    std::map<std::string, PictureOptions> pictures; // by file name as written
    std::map<std::string, SourceNode> templates; // by name, each already copied where used
};

// An error that names the source file and line (0: about the file as a whole).
struct SourceError {
    std::string file;
    int line = 0;
    std::string message;
    std::string text() const { return file + ":" + (line > 0 ? std::to_string(line) + ":" : "") + " " + message; }
};

// Parses the file (no network, no DTD loading, no entity expansion beyond the predefined ones).
// False with the error filled when it cannot be read or is not a well-formed skin source: text or
// CDATA where elements belong, children nested deeper than the reader takes, a second <picture>
// for one file.
bool read_skin_source(std::string const& file, SkinSource& out, SourceError& error);

} // namespace skinc
