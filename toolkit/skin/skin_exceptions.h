// How the skin engine reports a skin that does not fit the program. Nothing in the toolkit
// catches these: they leave the screens' constructors and reload_skin and reach the entry
// function, which logs the exception's name and ends the program.
#pragma once

#include <string>

namespace tolvar {

// A required child is missing (or is not of the class its id asks for).
struct NodeNotFound {
    std::u16string parent_id;
    std::u16string child_id;
};

// A form or row cannot bind to its named skin node.
struct NodeNotFoundInSkin {
    std::u16string name;
};

// A skin node names a type the registry does not hold.
struct NodeNotRegistered {
    std::u16string type;
};

// A type is registered twice.
struct NodeAlreadyRegistered {
    std::u16string type;
};

} // namespace tolvar

// Each builds its exception from copies of the strings and throws it.
[[noreturn]] void raise_node_not_found(std::u16string const& parent_id, std::u16string const& child_id);
[[noreturn]] void raise_node_not_found_in_skin(std::u16string const& name);
[[noreturn]] void raise_node_not_registered(std::u16string const& type);
[[noreturn]] void raise_node_already_registered(std::u16string const& type);
