/*
 * Turns skin source text into a loaded skin by running the skin compiler inside the test process.
 * The XML is written beside the default skin's pictures, read back, compiled and serialised, and
 * the resulting file is opened through its phone path. default_skin_source supplies the usual
 * input: the default skin with its font swapped and the test's edits applied.
 */
#include "screen_skin.h"

#include "compile.h"
#include "skin_source.h"
#include "skin_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace screen_test {

namespace {

std::string const skins_folder = std::string(PARVELA_TEST_SOURCE_DIR) + "/../skins";

} // namespace

std::unique_ptr<PropertiesImpl> compile_skin(std::string const& skins_host_folder, std::string const& xml, std::string const& name)
{
    std::filesystem::path const folder(skins_host_folder);
    std::filesystem::create_directories(folder);
    for (auto const& entry : std::filesystem::directory_iterator(skins_folder)) {
        if (entry.path().extension() == ".png")
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                std::filesystem::copy_options::overwrite_existing);
    }
    std::string const source_file = (folder / (name + ".xml")).string();
    // The stream is a temporary, closed at the end of the statement, so the whole text is on disk
    // before the compiler reads it.
    std::ofstream(source_file) << xml;
    skinc::SkinSource source;
    skinc::SourceError error;
    skinc::CompileResult result;
    std::string bytes;
    // The chain stops at the first stage that fails, which leaves that stage's error for the
    // message below.
    bool const ok = skinc::read_skin_source(source_file, source, error) && skinc::compile_skin(source, result, error)
        && skinc::write_skin(result.skin, source_file, bytes, error);
    EXPECT_TRUE(ok) << error.text();
    if (!ok)
        return nullptr;
    for (auto const& [file, data] : result.bitmaps)
        std::ofstream(folder / file, std::ios::binary) << data;
    std::ofstream(folder / (name + ".skin"), std::ios::binary) << bytes;
    ScreenMetrics metrics;
    metrics.dpi_class = 0;
    // The name is widened unit by unit, which is right for ASCII names only.
    std::u16string const path = u"\\Skins\\" + std::u16string(name.begin(), name.end()) + u".skin";
    auto properties = std::make_unique<PropertiesImpl>(path, metrics);
    EXPECT_TRUE(properties->has_skin());
    return properties;
}

std::string default_skin_source(std::vector<std::pair<std::string, std::string>> const& changes, std::string const& extra)
{
    std::ifstream in(skins_folder + "/default.xml", std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = source.find("Tahoma"); at != std::string::npos; at = source.find("Tahoma", at))
        source.replace(at, 6, "DeviceFixed");
    // The fonts are already swapped, so a from text that includes a font must say DeviceFixed.
    // Changes run in order, each on the result of those before it.
    for (auto const& [from, to] : changes) {
        std::size_t const at = source.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            source.replace(at, from.size(), to);
    }
    source.insert(source.rfind("</skin>"), extra);
    return source;
}

} // namespace screen_test
