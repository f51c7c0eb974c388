// The built-in node types whose element classes exist, registered in the order of
// builtin_node_type_names for the lifetime of one BuiltinNodeTypes (the Application holds it) and
// unregistered in the reverse order.
#pragma once

class BuiltinNodeTypes {
public:
    // Throws tolvar::NodeAlreadyRegistered when a name is registered already; the names
    // registered before it are removed again.
    BuiltinNodeTypes();
    ~BuiltinNodeTypes();

    BuiltinNodeTypes(BuiltinNodeTypes const&) = delete;
    BuiltinNodeTypes& operator=(BuiltinNodeTypes const&) = delete;
};
