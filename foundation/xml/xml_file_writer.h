// An XML document written to a file element by element, in the bytes the DOM's save gives the
// same tree (UTF-16LE after the mark FF FE, no declaration, "<a/>" for an element without
// content, a line break after the top element), so a large document is never held whole.
// Names are written as given; text and attribute values are escaped as the save escapes them,
// and a character XML cannot hold fails the document, as it fails the save.
#pragma once

#include <foundation/stream/file_stream.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class XmlFileWriter {
public:
    // Creates the file at expand_path(path), or empties it.
    explicit XmlFileWriter(std::u16string const& path);
    XmlFileWriter(XmlFileWriter const&) = delete;
    XmlFileWriter& operator=(XmlFileWriter const&) = delete;

    bool is_open() const { return m_file.is_open(); }

    // "<name"; its attributes follow until it gets content or is closed.
    void open_element(std::u16string_view name);
    // An attribute of the element just opened (ignored once it has content).
    void attribute(std::u16string_view name, std::u16string_view value);
    void attribute(std::u16string_view name, std::int64_t value);
    // A text child of the open element; empty text adds nothing.
    void text(std::u16string_view text);
    // Ends the innermost open element: "/>" without content, else its end tag.
    void close_element();
    // Closes what is still open and writes what is buffered; true when the file holds the whole
    // document.
    bool finish();

    // What a written text escapes: nothing (names), markup (text), markup and the white space and
    // quote an attribute value would lose.
    enum class Escape { none, text, attribute };

private:
    void raw(char const* ascii);
    void escaped(std::u16string_view text, Escape escape);
    void end_start_tag();
    void put(char16_t unit);
    void write_buffer();

    FileStream m_file;
    std::vector<unsigned char> m_buffer; // UTF-16LE, written a whole buffer at a time
    std::vector<std::u16string> m_open;
    bool m_in_start_tag { false };
    bool m_failed { false };
};
