// Skins for the screens' tests, compiled onto the test's phone: any source text, or the default
// skin with its texts in the fixed test font and changes of the test's.
#pragma once

#include <toolkit/skin/properties.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace screen_test {

// Compiles the source as \Skins\NAME.skin (skins_host_folder: that folder on the host) (the default skin's pictures beside it) and loads it;
// fails the test with the compiler's error.
std::unique_ptr<PropertiesImpl> compile_skin(std::string const& skins_host_folder, std::string const& xml, std::string const& name);

// The default skin's source, every text in DeviceFixed, each (from, to) replaced once (a from that
// is not in it fails the test), and extra nodes added before its end.
std::string default_skin_source(std::vector<std::pair<std::string, std::string>> const& changes = {},
    std::string const& extra = {});

} // namespace screen_test
