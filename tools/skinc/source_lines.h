// Where each start tag of a skin source and each of its attributes begin. libxml2 gives an element
// and its attributes the line where the start tag ends; an error about one attribute of a tag that
// spans several lines names the attribute's own line from here.
#pragma once

#include <string>
#include <vector>

namespace skinc {

struct TagLines {
    std::string name;
    int line = 0;  // of its '<'
    int depth = 0; // the root element is at 0
    struct Attribute {
        std::string name;
        int line;
    };
    std::vector<Attribute> attributes; // in source order
};

struct SourceMarks {
    std::vector<TagLines> tags;   // the start tags in document order
    std::vector<int> cdata_lines; // where each CDATA section begins, in document order
};

// Read as well-formed XML in an ASCII-compatible encoding; the scan stops at the first thing it
// cannot read, with what it found before it.
SourceMarks scan_source(std::string const& text);

} // namespace skinc
