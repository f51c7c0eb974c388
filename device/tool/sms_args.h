// What the SMS verbs take besides options: phone numbers, and texts from files.
#pragma once

#include <optional>
#include <string>

namespace device::tool {

bool is_blank(std::string const& text);

// Why the text is no phone number, naming the option ("--from is empty", "--to 'abc!!' is no
// phone number: ..."); empty when it is one: at least one digit, and otherwise only + * # ( ) - .
// and blanks.
std::string number_problem(std::string const& option, std::string const& text);

// The whole of a file, or of standard input for "-"; none when it cannot be read (errno says why).
std::optional<std::string> read_text_file(std::string const& path);

} // namespace device::tool
