#include "skin_source.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <map>
#include <memory>

namespace skinc {
namespace {

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

std::string text_of(xmlChar const* text) { return text ? reinterpret_cast<char const*>(text) : ""; }

using Templates = std::map<std::string, SourceNode>;

bool read_node(xmlNode* element, std::string const& file, Templates const& templates, SourceNode& out, SourceError& error);

// <use template="NAME" .../>: a copy of the template's node, the use's attributes replacing or
// joining the template's, the use's children after the template's own.
bool expand_use(SourceNode const& use, std::string const& file, Templates const& templates, SourceNode& out,
    SourceError& error)
{
    std::string name;
    std::vector<SourceAttribute> given;
    for (SourceAttribute const& attribute : use.attributes) {
        if (attribute.name == "template")
            name = attribute.value;
        else
            given.push_back(attribute);
    }
    auto found = templates.find(name);
    if (found == templates.end()) {
        error = { file, use.line, name.empty() ? "a <use> needs its template" : "no template named " + name + " before its use" };
        return false;
    }
    out = found->second;
    out.line = use.line;
    for (SourceAttribute const& attribute : given) {
        auto same = std::find_if(out.attributes.begin(), out.attributes.end(),
            [&attribute](SourceAttribute const& a) { return a.name == attribute.name; });
        if (same != out.attributes.end())
            same->value = attribute.value;
        else
            out.attributes.push_back(attribute);
    }
    out.children.insert(out.children.end(), use.children.begin(), use.children.end());
    return true;
}

bool read_node(xmlNode* element, std::string const& file, Templates const& templates, SourceNode& out, SourceError& error)
{
    out.type = text_of(element->name);
    out.line = int(xmlGetLineNo(element));
    for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
        out.attributes.push_back({ text_of(attribute->name), text_of(value) });
        xmlFree(value);
    }
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE && !xmlIsBlankNode(child)) {
            error = { file, int(xmlGetLineNo(child)), "text inside <" + out.type + ">: only elements belong there" };
            return false;
        }
        if (child->type != XML_ELEMENT_NODE)
            continue;
        out.children.emplace_back();
        if (!read_node(child, file, templates, out.children.back(), error))
            return false;
    }
    if (out.type != "use")
        return true;
    SourceNode const use = std::move(out);
    return expand_use(use, file, templates, out, error);
}

// <template name="NAME"> holding one node, written once and copied where a <use> names it.
bool read_template(xmlNode* element, std::string const& file, Templates& templates, SourceError& error)
{
    int const line = int(xmlGetLineNo(element));
    xmlChar* value = xmlGetProp(element, reinterpret_cast<xmlChar const*>("name"));
    std::string const name = text_of(value);
    xmlFree(value);
    if (name.empty() || element->properties->next) {
        error = { file, line, "a <template> takes its name and nothing else" };
        return false;
    }
    xmlNode* body = nullptr;
    for (xmlNode* child = element->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            if (body) {
                body = nullptr;
                break;
            }
            body = child;
        } else if (child->type == XML_TEXT_NODE && !xmlIsBlankNode(child)) {
            break;
        }
    }
    if (!body) {
        error = { file, line, "a <template> holds one node" };
        return false;
    }
    if (templates.count(name)) {
        error = { file, line, "a second template named " + name };
        return false;
    }
    SourceNode node;
    if (!read_node(body, file, templates, node, error))
        return false;
    templates.emplace(name, std::move(node));
    return true;
}

} // namespace

bool read_skin_source(std::string const& file, SkinSource& out, SourceError& error)
{
    out = SkinSource {};
    out.file = file;
    std::unique_ptr<xmlDoc, DocumentDeleter> document(
        xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) {
        xmlError const* last = xmlGetLastError();
        error = { file, last ? last->line : 0, last && last->message ? last->message : "not well-formed XML" };
        if (!error.message.empty() && error.message.back() == '\n')
            error.message.pop_back();
        return false;
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root || text_of(root->name) != "skin") {
        error = { file, root ? int(xmlGetLineNo(root)) : 1, "the root element must be <skin>" };
        return false;
    }
    Templates& templates = out.templates;
    for (xmlNode* element = root->children; element; element = element->next) {
        if (element->type == XML_TEXT_NODE && !xmlIsBlankNode(element)) {
            error = { file, int(xmlGetLineNo(element)), "text inside <skin>: only elements belong there" };
            return false;
        }
        if (element->type != XML_ELEMENT_NODE)
            continue;
        int const line = int(xmlGetLineNo(element));
        if (text_of(element->name) == "template") {
            if (!read_template(element, file, templates, error))
                return false;
            continue;
        }
        if (text_of(element->name) == "picture") {
            std::string picture_file;
            PictureOptions options;
            options.line = line;
            for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
                xmlChar* value = xmlNodeListGetString(document.get(), attribute->children, 1);
                std::string const name = text_of(attribute->name), text = text_of(value);
                xmlFree(value);
                if (name == "file")
                    picture_file = text;
                else if (name == "opaque" || name == "mask") {
                    if (text != "0" && text != "1") {
                        error = { file, line, "picture option " + name + " must be 0 or 1" };
                        return false;
                    }
                    (name == "opaque" ? options.opaque : options.mask) = text == "1";
                } else {
                    error = { file, line, "unknown picture option " + name };
                    return false;
                }
            }
            if (picture_file.empty()) {
                error = { file, line, "a <picture> needs its file" };
                return false;
            }
            out.pictures[picture_file] = options;
            continue;
        }
        NamedSourceNode named;
        if (!read_node(element, file, templates, named.node, error))
            return false;
        for (auto it = named.node.attributes.begin(); it != named.node.attributes.end(); ++it) {
            if (it->name == "name") {
                named.name = it->value;
                named.node.attributes.erase(it);
                break;
            }
        }
        if (named.name.empty()) {
            error = { file, line, "a node directly inside <skin> needs a name" };
            return false;
        }
        out.nodes.push_back(std::move(named));
    }
    return true;
}

} // namespace skinc
