// The XML DOM wrapper: documents and nodes by handle, every failure a null handle, false or 0,
// never an exception or a log line. Main thread, COM initialised.
#pragma once

#include <foundation/xml/xml_handle.h>

#include <cstdint>
#include <string>

// A new empty document; null when it cannot be created.
XmlNode new_xml();
// The document of the file at expand_path_macros(path), loaded synchronously without resolving
// externals or validating; null when it cannot be loaded.
XmlNode load_xml(std::u16string const& path);
// The document of the text; a leading declaration ("<?" ... "?>", from 5 characters on) is
// dropped first. Null when it does not parse.
XmlNode parse_xml(std::u16string const& text);
// Saves the node's document to expand_path_macros(path); false for a null node, one that is not
// a document, or a failed save.
bool save_xml(XmlNode const& node, std::u16string const& path);

// The length of the child list; 0 for a null node or on failure.
int xml_child_count(XmlNode const& node);
// The child at index (0-based); null when out of range, for a null node or on failure.
XmlNode xml_child_at(XmlNode const& node, int index);
// The first direct child whose name is exactly name; null when none. A child whose name cannot
// be read is passed over.
XmlNode find_xml_child(XmlNode const& node, std::u16string const& name);
// A new element named name appended to parent (a document or an element); the appended child,
// or null when any step fails.
XmlNode append_xml_element(XmlNode const& parent, std::u16string const& name);
// Replaces the node's content by one text node; false for a null node, one without an owner
// document, or a failed call.
bool set_xml_text(XmlNode const& node, std::u16string const& text);

// setAttribute on the node's element; false when the node is not an element or the call fails.
bool set_attribute_text(XmlNode const& node, std::u16string const& name, std::u16string const& text);
// The attribute's value into out; false for a null node, a missing attribute or a failed call
// (out untouched).
bool get_attribute_text(XmlNode const& node, std::u16string const& name, std::u16string& out);

// Typed attributes. Narrow text is widened byte by byte; numbers are decimal.
bool set_attribute(XmlNode const& node, std::u16string const& name, char const* value);
bool set_attribute(XmlNode const& node, std::u16string const& name, char16_t const* value);
bool set_attribute(XmlNode const& node, std::u16string const& name, std::u16string const& value);
bool set_attribute(XmlNode const& node, std::u16string const& name, int value);
bool set_attribute(XmlNode const& node, std::u16string const& name, std::int64_t value);
// False when the attribute is missing; numbers are read from the start of the text (blanks and a
// sign, then digits, anything after ignored) and false without a digit.
bool get_attribute(XmlNode const& node, std::u16string const& name, std::u16string& out);
bool get_attribute(XmlNode const& node, std::u16string const& name, int& out);
bool get_attribute(XmlNode const& node, std::u16string const& name, std::uint64_t& out);
