// The node-type registry: the skin's "type" names (exact match) to the functions that create
// their elements, so an element can build any child without knowing the classes. One map for the
// process, empty at start; the Application registers the built-in types and removes them again.
#pragma once

#include <memory>
#include <string>

class Element;

// A new default element of one class; the caller owns it and loads it afterwards.
using CreateElement = std::unique_ptr<Element> (*)();

// Adds the pair; throws tolvar::NodeAlreadyRegistered (the map unchanged) when the name is there.
void register_node_type(std::u16string const& name, CreateElement create);
// Removes the name; nothing when absent. Elements made while it was registered stay valid.
void unregister_node_type(std::u16string const& name);
// A new element of the type; throws tolvar::NodeNotRegistered for a name that is not registered
// (the empty name too, unless it is registered).
std::unique_ptr<Element> create_node(std::u16string const& type);
