/*
 * Walks the text once, character by character, and notes the line and depth of start tags, the
 * lines of their attributes and the lines of CDATA sections. The main loop jumps from one '<' to
 * the next and picks a skipper by what follows it. The skippers move through one shared position
 * and line counter, so newlines inside comments, declarations and quoted values are counted too.
 * Input that cannot be read ends the loop, and the marks gathered so far are returned.
 */
#include "source_lines.h"

#include <cstring>

namespace skinc {
namespace {

class Scanner {
public:
    explicit Scanner(std::string const& text)
        : m_text(text)
    {
    }

    SourceMarks run()
    {
        while (skip_to('<')) {
            // The longer openings are tested first, because "<!" also begins comments and CDATA
            // sections.
            if (starts("<!--")) {
                if (!skip_past("-->"))
                    break;
            } else if (starts("<![CDATA[")) {
                m_marks.cdata_lines.push_back(m_line);
                if (!skip_past("]]>"))
                    break;
            } else if (starts("<?")) {
                if (!skip_past("?>"))
                    break;
            } else if (starts("<!")) {
                if (!skip_declaration())
                    break;
            } else if (starts("</")) {
                if (!skip_past(">"))
                    break;
                --m_depth;
            } else if (!start_tag()) {
                break;
            }
        }
        return std::move(m_marks);
    }

private:
    bool at_end() const { return m_at >= m_text.size(); }
    char peek() const { return m_text[m_at]; }
    // Near the end of the text compare sees fewer characters and simply reports no match.
    bool starts(char const* token) const { return m_text.compare(m_at, std::strlen(token), token) == 0; }
    static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Needs a character at m_at, so callers check at_end first. Only '\n' counts, which makes CRLF
    // one line.
    void advance()
    {
        if (m_text[m_at] == '\n')
            ++m_line;
        ++m_at;
    }

    bool skip_to(char wanted)
    {
        while (!at_end() && peek() != wanted)
            advance();
        return !at_end();
    }

    bool skip_past(char const* token)
    {
        while (!at_end() && !starts(token))
            advance();
        if (at_end())
            return false;
        for (std::size_t i = std::strlen(token); i > 0; --i)
            advance();
        return true;
    }

    // "<!DOCTYPE ...>", with an internal subset in brackets and quoted literals.
    bool skip_declaration()
    {
        int brackets = 0;
        while (!at_end()) {
            char const c = peek();
            if (c == '"' || c == '\'') {
                // Steps off the opening quote; the advance shared by all branches steps off the
                // closing one. A '>' or bracket inside the literal is thereby ignored.
                advance();
                if (!skip_to(c))
                    return false;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets == 0) {
                advance();
                return true;
            }
            advance();
        }
        return false;
    }

    std::string name()
    {
        std::size_t const start = m_at;
        while (!at_end() && !is_space(peek()) && peek() != '=' && peek() != '/' && peek() != '>')
            advance();
        return m_text.substr(start, m_at - start);
    }

    void skip_spaces()
    {
        while (!at_end() && is_space(peek()))
            advance();
    }

    bool start_tag()
    {
        TagLines tag;
        // Taken before moving on, since the tag may span lines. In "<skin><a/><b></b></skin>" skin
        // gets depth 0, a and b depth 1: only a tag that stays open raises m_depth.
        tag.line = m_line;
        tag.depth = m_depth;
        advance();
        tag.name = name();
        for (;;) {
            skip_spaces();
            if (at_end())
                return false;
            if (starts("/>")) {
                advance();
                advance();
                break;
            }
            if (peek() == '>') {
                advance();
                ++m_depth;
                break;
            }
            // The line is read before the name and value are passed, so a value spanning lines
            // does not shift it.
            TagLines::Attribute attribute { {}, m_line };
            attribute.name = name();
            skip_spaces();
            // The empty-name test rejects input such as <a ="x">, where the '=' alone would pass.
            if (attribute.name.empty() || at_end() || peek() != '=')
                return false;
            advance();
            skip_spaces();
            if (at_end() || (peek() != '"' && peek() != '\''))
                return false;
            char const quote = peek();
            advance();
            if (!skip_to(quote))
                return false;
            advance();
            tag.attributes.push_back(std::move(attribute));
        }
        // Reached only when the tag was closed, so a half-read tag leaves no mark.
        m_marks.tags.push_back(std::move(tag));
        return true;
    }

    std::string const& m_text;
    std::size_t m_at = 0;
    int m_line = 1;
    int m_depth = 0;
    SourceMarks m_marks;
};

} // namespace

SourceMarks scan_source(std::string const& text) { return Scanner(text).run(); }

} // namespace skinc
