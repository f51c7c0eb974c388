#include <toolkit/skin/node_registry.h>

#include <toolkit/skin/element.h>
#include <toolkit/skin/skin_exceptions.h>

#include <map>

namespace {

std::map<std::u16string, CreateElement>& registry()
{
    static std::map<std::u16string, CreateElement> types;
    return types;
}

} // namespace

void register_node_type(std::u16string const& name, CreateElement create)
{
    if (!registry().emplace(name, create).second)
        raise_node_already_registered(name);
}

void unregister_node_type(std::u16string const& name) { registry().erase(name); }

std::unique_ptr<Element> create_node(std::u16string const& type)
{
    auto const it = registry().find(type);
    if (it == registry().end())
        raise_node_not_registered(type);
    return it->second();
}
