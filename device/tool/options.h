// The arguments of a verb: "--name value" options, "--name" switches and plain arguments.
#pragma once

#include "verb.h"

#include <map>
#include <optional>
#include <string>

namespace device::tool {

struct OptionRules {
    std::vector<std::string> valued;
    std::vector<std::string> switches;
    // How many plain arguments the verb takes, at least and at most.
    std::size_t min_plain { 0 };
    std::size_t max_plain { 0 };
};

class Options {
public:
    bool has(std::string const& name) const { return m_values.count(name) > 0; }
    // The option's value; empty when it was not given.
    std::string value(std::string const& name) const;
    std::vector<std::string> const& plain() const { return m_plain; }

private:
    friend std::optional<Options> parse_options(std::string const&, Args const&, OptionRules const&, std::string&);
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_plain;
};

// None when the arguments break the rules; then `error` names what was wrong ("deliver: unknown
// option --frm", "deliver: --text needs a value").
std::optional<Options> parse_options(std::string const& verb, Args const& args, OptionRules const& rules,
    std::string& error);

} // namespace device::tool
