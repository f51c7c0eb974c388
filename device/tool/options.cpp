#include "options.h"

#include <algorithm>

namespace device::tool {
namespace {

bool listed(std::vector<std::string> const& names, std::string const& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::string Options::value(std::string const& name) const
{
    auto found = m_values.find(name);
    return found == m_values.end() ? std::string() : found->second;
}

std::optional<Options> parse_options(std::string const& verb, Args const& args, OptionRules const& rules,
    std::string& error)
{
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto const& arg = args[i];
        bool valued = listed(rules.valued, arg);
        if (valued || listed(rules.switches, arg)) {
            if (options.m_values.count(arg)) {
                error = verb + ": " + arg + " is given twice";
                return std::nullopt;
            }
            if (valued && i + 1 >= args.size()) {
                error = verb + ": " + arg + " needs a value";
                return std::nullopt;
            }
            options.m_values[arg] = valued ? args[++i] : std::string();
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = verb + ": unknown option " + arg;
            return std::nullopt;
        } else if (options.m_plain.size() < rules.max_plain) {
            options.m_plain.push_back(arg);
        } else {
            error = verb + ": unexpected argument '" + arg + "'";
            return std::nullopt;
        }
    }
    if (options.m_plain.size() < rules.min_plain) {
        error = verb + ": missing argument";
        return std::nullopt;
    }
    return options;
}

} // namespace device::tool
