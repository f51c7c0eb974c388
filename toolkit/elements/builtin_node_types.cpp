#include <toolkit/elements/builtin_node_types.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/clip_element.h>
#include <toolkit/controls/color_element.h>
#include <toolkit/controls/image_element.h>
#include <toolkit/controls/multi_node_element.h>
#include <toolkit/controls/progress_element.h>
#include <toolkit/controls/table_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/skin/node_registry.h>
#include <toolkit/skin/node_types.h>

#include <iterator>
#include <string>

namespace {

std::unique_ptr<Element> create_plain_element() { return std::make_unique<Element>(); }

struct BuiltinType {
    std::u16string_view name;
    CreateElement create;
};

// The classes of the types that exist so far, in registration order.
BuiltinType const builtin_types[] = {
    { node_type_node, &create_plain_element },
    { node_type_text, &TextElement::create },
    { node_type_color, &ColorElement::create },
    { node_type_image, &ImageElement::create },
    { node_type_htable, &HTableElement::create },
    { node_type_vtable, &VTableElement::create },
    { node_type_button, &ButtonElement::create },
    { node_type_vlist, &VListElement::create },
    { node_type_multinode, &MultiNodeElement::create },
    { node_type_progress, &ProgressElement::create },
    { node_type_clip, &ClipElement::create },
    { node_type_richtext, &RichTextElement::create },
};

void unregister_first(std::size_t count)
{
    while (count > 0)
        unregister_node_type(std::u16string(builtin_types[--count].name));
}

} // namespace

BuiltinNodeTypes::BuiltinNodeTypes()
{
    std::size_t registered = 0;
    try {
        for (BuiltinType const& type : builtin_types) {
            register_node_type(std::u16string(type.name), type.create);
            ++registered;
        }
    } catch (...) {
        unregister_first(registered);
        throw;
    }
}

BuiltinNodeTypes::~BuiltinNodeTypes() { unregister_first(std::size(builtin_types)); }
