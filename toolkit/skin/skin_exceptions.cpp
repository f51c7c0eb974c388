#include <toolkit/skin/skin_exceptions.h>

void raise_node_not_found(std::u16string const& parent_id, std::u16string const& child_id)
{
    throw tolvar::NodeNotFound { parent_id, child_id };
}

void raise_node_not_found_in_skin(std::u16string const& name) { throw tolvar::NodeNotFoundInSkin { name }; }

void raise_node_not_registered(std::u16string const& type) { throw tolvar::NodeNotRegistered { type }; }

void raise_node_already_registered(std::u16string const& type) { throw tolvar::NodeAlreadyRegistered { type }; }
