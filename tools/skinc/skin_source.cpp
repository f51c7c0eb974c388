/*
 * Reads a skin's XML into a tree of plain nodes with line numbers, with templates already
 * expanded. The text is scanned once for the lines of its tags and parsed separately by libxml2;
 * SourceLines then pairs the two, so that errors can point at the exact tag or attribute. Reader
 * walks the children of the root in document order, storing pictures and templates and building
 * the named nodes. A template must therefore stand before its first use. The first error ends the
 * reading, with false passed up through each level, and what was read so far stays in the output.
 */
#include "skin_source.h"

#include "source_lines.h"

#include <toolkit/skin/skin_limits.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <unordered_map>

namespace skinc {
namespace {

// Lets a unique_ptr own the document, so that each return from read_skin_source frees it.
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// libxml2 gives null for some empty values, and a string cannot be made from null.
std::string text_of(xmlChar const* text) { return text ? reinterpret_cast<char const*>(text) : ""; }

std::string depth_message()
{
    return "children nested more than " + std::to_string(skin_limits::max_child_depth)
        + " levels below their named node";
}

// The lines of the source's start tags and CDATA sections by node, from the scan of the text;
// libxml2's own lines (where a start tag ends) for a document the scan does not match.
class SourceLines {
public:
    // The pairing is all or nothing. Tags or CDATA sections left over mean that the scan and the
    // parser saw different documents, and a partial pairing could give wrong lines, so both maps
    // are emptied and the lookups fall back to libxml2.
    SourceLines(xmlNode* root, SourceMarks marks)
        : m_marks(std::move(marks))
    {
        std::size_t next = 0, next_cdata = 0;
        if (!match(root, next, next_cdata) || next != m_marks.tags.size() || next_cdata != m_marks.cdata_lines.size()) {
            m_by_element.clear();
            m_cdata.clear();
        }
    }

    // Text's line; a CDATA section's where it begins.
    int text(xmlNode const* node) const
    {
        auto it = m_cdata.find(node);
        return it == m_cdata.end() ? int(xmlGetLineNo(node)) : it->second;
    }

    int element(xmlNode const* element) const
    {
        auto it = m_by_element.find(element);
        return it == m_by_element.end() ? int(xmlGetLineNo(element)) : it->second->line;
    }

    int attribute(xmlNode const* element, std::string const& name) const
    {
        auto it = m_by_element.find(element);
        if (it == m_by_element.end())
            return int(xmlGetLineNo(element));
        // The lookup goes from exact to rough: the attribute's own line, then the line of its tag
        // if the scan lists no such attribute, and libxml2's line when the tag was not paired at
        // all.
        for (auto const& attribute : it->second->attributes) {
            if (attribute.name == name)
                return attribute.line;
        }
        return it->second->line;
    }

private:
    // Walks the elements in document order while next counts through the scanned tags. The
    // counters are shared by the whole recursion: in <skin><a><b/></a><c/></skin> the elements
    // skin, a, b and c take tags 0, 1, 2 and 3. A differing name or a shortage of tags stops the
    // walk.
    bool match(xmlNode const* element, std::size_t& next, std::size_t& next_cdata)
    {
        std::string name = text_of(element->name);
        // libxml2 keeps a namespace prefix apart from the name, so the two are joined again before
        // the comparison with the scanned tag.
        if (element->ns && element->ns->prefix)
            name = text_of(element->ns->prefix) + ":" + name;
        if (next >= m_marks.tags.size() || m_marks.tags[next].name != name)
            return false;
        m_by_element[element] = &m_marks.tags[next++];
        for (xmlNode const* child = element->children; child; child = child->next) {
            if (child->type == XML_CDATA_SECTION_NODE) {
                if (next_cdata >= m_marks.cdata_lines.size())
                    return false;
                m_cdata[child] = m_marks.cdata_lines[next_cdata++];
            }
            if (child->type == XML_ELEMENT_NODE && !match(child, next, next_cdata))
                return false;
        }
        return true;
    }

    // m_by_element points at elements of m_marks.tags, so the tags must not be changed or moved
    // once the constructor has run.
    SourceMarks m_marks;
    std::unordered_map<xmlNode const*, TagLines const*> m_by_element;
    std::unordered_map<xmlNode const*, int> m_cdata;
};

bool read_text_file(std::string const& file, std::string& text, std::string& why)
{
    // Binary mode keeps the bytes as they are in the file, with no translation of line ends.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Only a real read error is tested for. An empty file inserts nothing and sets failbit on
    // bytes, not on in, so it counts as read and gives empty text.
    if (in.bad()) {
        why = "read error";
        return false;
    }
    text = bytes.str();
    return true;
}

// Text with something in it, or any CDATA section: where only elements belong, an error.
bool is_text(xmlNode* node)
{
    // Blank text is let through because indentation between elements can still appear as text
    // nodes, even though the parser is asked to drop it.
    return (node->type == XML_TEXT_NODE && !xmlIsBlankNode(node)) || node->type == XML_CDATA_SECTION_NODE;
}

// Turns libxml2 elements into source nodes. It holds only references, so the file name, the lines,
// the template map and the error must outlive it. Each method returns false after filling the
// error, and callers return at once so that the first error is the one kept.
class Reader {
public:
    Reader(std::string const& file, SourceLines const& lines, std::map<std::string, SourceNode>& templates,
        SourceError& error)
        : m_file(file)
        , m_lines(lines)
        , m_templates(templates)
        , m_error(error)
    {
    }

    bool fail(int line, std::string message)
    {
        m_error = { m_file, line, std::move(message) };
        return false;
    }

    // Looks at the direct children only; node calls it again for each element it goes down into.
    bool no_text_inside(xmlNode* element)
    {
        for (xmlNode* child = element->children; child; child = child->next) {
            if (is_text(child))
                return fail(m_lines.text(child), "text inside <" + text_of(element->name) + ">: only elements belong there");
        }
        return true;
    }

    // Fills out from the element and, by recursion, from everything below it. A named node or a
    // template's body starts at depth 0, its children are at 1, and an element at max_child_depth
    // is still accepted. The depth is tested before the children are visited, which bounds the
    // recursion.
    bool node(xmlNode* element, int depth, SourceNode& out)
    {
        out.type = text_of(element->name);
        out.line = m_lines.element(element);
        if (depth > skin_limits::max_child_depth)
            return fail(out.line, depth_message());
        for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next)
            out.attributes.push_back(read_attribute(element, attribute));
        if (!no_text_inside(element))
            return false;
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            // The child is filled in place. The reference stays valid because the recursive call
            // adds only to the child's own list, not to this one.
            out.children.emplace_back();
            if (!node(child, depth + 1, out.children.back()))
                return false;
        }
        if (out.type != "use")
            return true;
        // expand_use overwrites out with the template's copy, so what the <use> said must first be
        // moved to an object of its own. By now the children of the <use> have been read and any
        // <use> among them expanded.
        SourceNode const use = std::move(out);
        return expand_use(use, out);
    }

    // <template name="NAME"> holding one node, written once and copied where a <use> names it.
    bool read_template(xmlNode* element)
    {
        int const line = m_lines.element(element);
        std::string name;
        for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
            SourceAttribute const a = read_attribute(element, attribute);
            // An empty name is refused here and a missing one after the loop, so no template is
            // ever stored under an empty name. expand_use relies on that.
            if (a.name != "name" || a.value.empty())
                return fail(a.line, "a <template> takes its name and nothing else");
            name = a.value;
        }
        if (name.empty())
            return fail(line, "a <template> takes its name and nothing else");
        if (!no_text_inside(element))
            return false;
        xmlNode* body = nullptr;
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            if (body)
                return fail(m_lines.element(child), "a <template> holds one node");
            body = child;
        }
        if (!body)
            return fail(line, "a <template> holds one node");
        // Tested before the body is read, so a repeated name is reported ahead of any error inside
        // the second template.
        if (m_templates.count(name))
            return fail(line, "a second template named " + name);
        SourceNode copy;
        // The template is stored only after its body has been read whole. A <use> in the body
        // therefore finds earlier templates but not this one, and a template cannot contain
        // itself.
        if (!node(body, 0, copy))
            return false;
        m_templates.emplace(name, std::move(copy));
        return true;
    }

    bool picture(xmlNode* element, SkinSource& out)
    {
        int const line = m_lines.element(element);
        std::string picture_file;
        PictureOptions options;
        // Kept with the options so that a later duplicate can name the line of the first
        // <picture>.
        options.line = line;
        for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
            SourceAttribute const a = read_attribute(element, attribute);
            if (a.name == "file") {
                picture_file = a.value;
            } else if (a.name == "opaque" || a.name == "mask") {
                // Only the exact texts 0 and 1 count, so "true" or an empty value is an error and
                // not taken as off.
                if (a.value != "0" && a.value != "1")
                    return fail(a.line, "picture option " + a.name + " must be 0 or 1");
                (a.name == "opaque" ? options.opaque : options.mask) = a.value == "1";
            } else {
                return fail(a.line, "unknown picture option " + a.name + " (the options are file, opaque and mask)");
            }
        }
        if (picture_file.empty())
            return fail(line, "a <picture> needs its file");
        if (!no_text_inside(element))
            return false;
        for (xmlNode* child = element->children; child; child = child->next) {
            if (child->type == XML_ELEMENT_NODE)
                return fail(m_lines.element(child), "a <picture> holds no elements");
        }
        // try_emplace leaves an existing entry as it was, and it then refers to the first
        // <picture>, whose line goes into the message.
        auto [it, added] = out.pictures.try_emplace(picture_file, options);
        if (!added)
            return fail(line, "a second <picture> for " + picture_file + " (the first at line " + std::to_string(it->second.line) + ")");
        return true;
    }

private:
    // <use template="NAME" .../>: a copy of the template's node, the use's attributes replacing or
    // joining the template's, the use's children after the template's own.
    bool expand_use(SourceNode const& use, SourceNode& out)
    {
        // The template attribute only selects what to copy and is not passed on; the others are
        // collected to be laid over the copy.
        std::string name;
        std::vector<SourceAttribute> given;
        for (SourceAttribute const& attribute : use.attributes) {
            if (attribute.name == "template")
                name = attribute.value;
            else
                given.push_back(attribute);
        }
        // A missing template attribute leaves name empty, which matches no stored template, so
        // both mistakes end in this one test.
        auto found = m_templates.find(name);
        if (found == m_templates.end())
            return fail(use.line, name.empty() ? "a <use> needs its template" : "no template named " + name + " before its use");
        // The type comes from the template along with its attributes and children. The node takes
        // the line of the <use>, while the copied children keep the lines where the template wrote
        // them.
        out = found->second;
        out.line = use.line;
        // A template with id="a" w="1", used with w="2" h="3", gives id="a" w="2" h="3": a
        // replaced attribute keeps its place, a new one goes to the end. The whole attribute is
        // assigned, so its line becomes that of the <use>.
        for (SourceAttribute const& attribute : given) {
            auto same = std::find_if(out.attributes.begin(), out.attributes.end(),
                [&attribute](SourceAttribute const& a) { return a.name == attribute.name; });
            if (same != out.attributes.end())
                *same = attribute;
            else
                out.attributes.push_back(attribute);
        }
        out.children.insert(out.children.end(), use.children.begin(), use.children.end());
        return true;
    }

    SourceAttribute read_attribute(xmlNode* element, xmlAttr* attribute) const
    {
        // The value is a fresh string, with entities replaced, that the caller must release. It is
        // copied into the result before xmlFree.
        xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
        SourceAttribute result { text_of(attribute->name), text_of(value), m_lines.attribute(element, text_of(attribute->name)) };
        xmlFree(value);
        return result;
    }

    std::string const& m_file;
    SourceLines const& m_lines;
    std::map<std::string, SourceNode>& m_templates;
    SourceError& m_error;
};

} // namespace

bool read_skin_source(std::string const& file, SkinSource& out, SourceError& error)
{
    out = SkinSource {};
    out.file = file;
    std::string text, why;
    if (!read_text_file(file, text, why)) {
        error = { file, 0, "cannot read the source: " + why };
        return false;
    }
    // xmlReadMemory takes the length as an int, so a larger size would not survive the cast.
    if (text.size() > INT_MAX) {
        error = { file, 0, "the source is larger than 2 GiB" };
        return false;
    }
    // Scanned before the parse because the marks are needed on both paths: for exact lines after
    // success, and for the depth check after failure.
    SourceMarks marks = scan_source(text);
    // The options forbid network access, ask for blank text to be dropped and keep libxml2 from
    // printing its own messages. CDATA sections are not merged into text, since SourceLines pairs
    // them as nodes of their own.
    std::unique_ptr<xmlDoc, DocumentDeleter> document(xmlReadMemory(text.data(), int(text.size()), file.c_str(),
        nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) {
        xmlError const* last = xmlGetLastError();
        error = { file, last ? last->line : 0, last && last->message ? last->message : "not well-formed XML" };
        // libxml2 ends its messages with a newline, which would break the line of an error report.
        if (!error.message.empty() && error.message.back() == '\n')
            error.message.pop_back();
        // libxml2 stops far deeper than the reader would: a tag past the reader's depth before
        // the point where the parse stopped is the error to report. (<skin> is at depth 0, the
        // named nodes at 1.)
        for (auto const& tag : marks.tags) {
            if (tag.depth > skin_limits::max_child_depth + 1 && (error.line == 0 || tag.line <= error.line)) {
                error = { file, tag.line, depth_message() };
                break;
            }
        }
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root || text_of(root->name) != "skin") {
        error = { file, root ? int(xmlGetLineNo(root)) : 1, "the root element must be <skin>" };
        return false;
    }
    // The maps in lines are keyed by node pointers, so document has to stay alive as long as lines
    // is used. Declared earlier, it is destroyed later.
    SourceLines const lines(root, std::move(marks));
    Reader reader(file, lines, out.templates, error);
    out.line = lines.element(root);
    if (!reader.no_text_inside(root))
        return false;
    for (xmlNode* element = root->children; element; element = element->next) {
        if (element->type != XML_ELEMENT_NODE)
            continue;
        if (text_of(element->name) == "picture") {
            if (!reader.picture(element, out))
                return false;
            continue;
        }
        if (text_of(element->name) == "template") {
            if (!reader.read_template(element))
                return false;
            continue;
        }
        NamedSourceNode named;
        if (!reader.node(element, 0, named.node))
            return false;
        // The name is taken out of the attributes and kept beside the node. This happens after any
        // <use> is expanded, so the name may come from the <use> or from its template. The erase
        // invalidates the iterator, hence the break straight after it.
        for (auto it = named.node.attributes.begin(); it != named.node.attributes.end(); ++it) {
            if (it->name == "name") {
                named.name = it->value;
                named.node.attributes.erase(it);
                break;
            }
        }
        // A name that is absent and one that is empty are treated alike.
        if (named.name.empty())
            return reader.fail(named.node.line, "a node directly inside <skin> needs a name");
        out.nodes.push_back(std::move(named));
    }
    return true;
}

} // namespace skinc
