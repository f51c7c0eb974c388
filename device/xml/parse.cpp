// Parsing for outside files: no network, no external entity or DTD, no entity but the
// predefined ones, libxml2's own limits; then white-space text and the document type dropped.
#include "tree.h"

#include <libxml/parser.h>
#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <string>
#include <mutex>

namespace device::xml {
namespace {

struct ParseState {
    bool entity_refused { false };
};

// Called for every reference to an entity that is not predefined. In the content such a
// reference ends the parse; declarations inside the DTD are looked up as usual.
xmlEntityPtr content_entity(void* context, xmlChar const* name)
{
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    if (parser->inSubset == 0) {
        static_cast<ParseState*>(parser->_private)->entity_refused = true;
        xmlStopParser(parser);
        return nullptr;
    }
    return xmlSAX2GetEntity(context, name);
}

xmlParserInputPtr refuse_external(void*, xmlChar const*, xmlChar const*) { return nullptr; }

void quiet(void*, xmlErrorPtr) { }

struct ParserFree {
    void operator()(xmlParserCtxtPtr parser) const
    {
        if (parser->myDoc)
            xmlFreeDoc(parser->myDoc);
        parser->myDoc = nullptr;
        xmlFreeParserCtxt(parser);
    }
};

bool is_blank_text(xmlNodePtr node)
{
    if (node->type != XML_TEXT_NODE)
        return false;
    for (xmlChar const* c = node->content; c && *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
            return false;
    }
    return true;
}

// The node after `node` in document order that is not inside it.
xmlNodePtr following(xmlNodePtr node)
{
    while (node && node->type != XML_DOCUMENT_NODE) {
        if (node->next)
            return node->next;
        node = node->parent;
    }
    return nullptr;
}

void drop_blank_text_and_doctype(xmlDocPtr doc)
{
    xmlNodePtr node = doc->children;
    while (node) {
        if (node->type == XML_DTD_NODE) {
            xmlNodePtr next = following(node);
            xmlUnlinkNode(node);
            xmlFreeDtd(reinterpret_cast<xmlDtdPtr>(node));
            node = next;
        } else if (is_blank_text(node)) {
            xmlNodePtr next = following(node);
            xmlUnlinkNode(node);
            xmlFreeNode(node);
            node = next;
        } else if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
        } else {
            node = following(node);
        }
    }
}

template<typename Visit>
void for_each_element(xmlDocPtr doc, Visit visit)
{
    for (xmlNodePtr node = doc->children; node;) {
        if (node->type != XML_ELEMENT_NODE) {
            node = following(node);
            continue;
        }
        visit(node);
        node = node->children ? node->children : following(node);
    }
}

void put_prefix_in_name(xmlNodePtr node)
{
    if (node->ns && node->ns->prefix) {
        std::string name = reinterpret_cast<char const*>(node->ns->prefix);
        name += ':';
        name += reinterpret_cast<char const*>(node->name);
        xmlNodeSetName(node, reinterpret_cast<xmlChar const*>(name.c_str()));
    }
    node->ns = nullptr;
}

// As MSXML shows them: names with their prefixes, and namespace declarations as attributes
// ("xmlns", "xmlns:p"). Nothing is looked up by namespace, so names are all the DOM needs.
void flatten_namespaces(xmlDocPtr doc)
{
    // Every name first: the declarations the names point at are freed afterwards.
    for_each_element(doc, [](xmlNodePtr element) {
        put_prefix_in_name(element);
        for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next)
            put_prefix_in_name(reinterpret_cast<xmlNodePtr>(attribute));
    });
    for_each_element(doc, [](xmlNodePtr element) {
        for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
            std::string name = "xmlns";
            if (ns->prefix) {
                name += ':';
                name += reinterpret_cast<char const*>(ns->prefix);
            }
            xmlNewProp(element, reinterpret_cast<xmlChar const*>(name.c_str()), ns->href);
        }
        xmlFreeNsList(element->nsDef);
        element->nsDef = nullptr;
    });
}

} // namespace

std::unique_ptr<Tree> parse_document(std::string const& bytes, bool utf8_text)
{
    static std::once_flag initialised;
    std::call_once(initialised, xmlInitParser);
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    std::unique_ptr<xmlParserCtxt, ParserFree> parser(
        xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
    if (!parser)
        return nullptr;
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (utf8_text)
        options |= XML_PARSE_IGNORE_ENC;
    xmlCtxtUseOptions(parser.get(), options);
    ParseState state;
    parser->_private = &state;
    parser->sax->getEntity = content_entity;
    parser->sax->resolveEntity = refuse_external;
    parser->sax->externalSubset = nullptr;
    parser->sax->serror = quiet;
    parser->sax->warning = nullptr;
    parser->sax->error = nullptr;
    parser->sax->fatalError = nullptr;
    xmlParseDocument(parser.get());
    if (!parser->wellFormed || state.entity_refused || !parser->myDoc)
        return nullptr;
    xmlDocPtr doc = parser->myDoc;
    parser->myDoc = nullptr;
    auto tree = std::make_unique<Tree>(doc);
    drop_blank_text_and_doctype(doc);
    flatten_namespaces(doc);
    return tree;
}

} // namespace device::xml
