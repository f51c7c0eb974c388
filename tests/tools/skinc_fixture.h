// The skin compiler's tests: sources compiled onto a temporary phone and loaded by the toolkit.
#pragma once

#include "compile.h"
#include "profile.h"
#include "skin_source.h"
#include "skin_writer.h"

#include "support/test_device.h"

#include <toolkit/skin/properties.h>

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace skinc {

class SkinCompilerTest : public test::DeviceTest {
protected:
    void SetUp() override
    {
        folder = std::filesystem::path(device.host(u"\\Skins"));
        std::filesystem::create_directories(folder);
    }

    void write_png(std::string const& name, int width, int height, std::vector<Rgba> const& pixels) const
    {
        png_image image {};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(width);
        image.height = png_uint_32(height);
        image.format = PNG_FORMAT_RGBA;
        ASSERT_TRUE(png_image_write_to_file(&image, (folder / name).c_str(), 0, pixels.data(), 0, nullptr));
    }

    void write_solid_png(std::string const& name, int width, int height) const
    {
        write_png(name, width, height, std::vector<Rgba>(std::size_t(width * height), Rgba { 200, 100, 50, 255 }));
    }

    // Compiles source text as Skins\NAME.xml into Skins\NAME.skin with its BMPs, checked against
    // the profile of that name when one is given; the error text (empty on success).
    std::string compile(std::string const& xml, std::string const& name = "test", std::string const& profile_name = "")
    {
        std::string const source_file = (folder / (name + ".xml")).string();
        std::ofstream(source_file) << xml;
        SkinSource source;
        SourceError error;
        CompileResult result;
        std::string bytes;
        bool const ok = read_skin_source(source_file, source, error)
            && (profile_name.empty() || check_profile(source, *profile(profile_name), error)) && compile_skin(source, result, error)
            && write_skin(result.skin, source_file, bytes, error);
        if (!ok)
            return error.text();
        for (auto const& [file, data] : result.bitmaps)
            std::ofstream(folder / file, std::ios::binary) << data;
        std::ofstream(folder / (name + ".skin"), std::ios::binary) << bytes;
        return {};
    }

    std::unique_ptr<PropertiesImpl> load(std::string const& name = "test", int dpi_class = 0) const
    {
        ScreenMetrics metrics;
        metrics.dpi_class = dpi_class;
        std::u16string const path = u"\\Skins\\" + std::u16string(name.begin(), name.end()) + u".skin";
        return std::make_unique<PropertiesImpl>(path, metrics);
    }

    // The default skin's source with a node of the test's before its end and every text in the
    // test font (so pictures do not depend on a face file), its PNGs copied beside it.
    std::string default_skin_with(std::string const& node) const
    {
        std::string const skins = std::string(PARVELA_TEST_SOURCE_DIR) + "/../skins";
        for (auto const& entry : std::filesystem::directory_iterator(skins)) {
            if (entry.path().extension() == ".png")
                std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
        }
        std::ifstream in(skins + "/default.xml", std::ios::binary);
        std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        source.insert(source.rfind("</skin>"), node);
        for (std::size_t at = source.find("Tahoma"); at != std::string::npos; at = source.find("Tahoma", at))
            source.replace(at, 6, "DeviceFixed");
        return source;
    }

    // The source fails at the line with an error that holds the message.
    void expect_error(std::string const& xml, int line, std::string const& message, char const* what)
    {
        std::string const error = compile(xml);
        std::string const where = (folder / "test.xml").string() + ":" + std::to_string(line) + ": ";
        EXPECT_EQ(error.substr(0, where.size()), where) << what << ": " << error;
        EXPECT_NE(error.find(message), std::string::npos) << what << ": " << error;
    }

    std::filesystem::path folder;
};

} // namespace skinc
