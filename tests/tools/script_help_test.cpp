#include "support/test_device.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Every script of tools/ runs as it stands and answers --help with its usage, taking the option
// for nothing else (no folder or file named "--help" is left).
TEST(ToolScripts, AreExecutableAndAnswerHelp)
{
    std::filesystem::path const tools = std::filesystem::path(PARVELA_TEST_SOURCE_DIR) / ".." / "tools";
    test::TemporaryDevice device;
    int scripts = 0;
    for (auto const& entry : std::filesystem::directory_iterator(tools)) {
        if (entry.path().extension() != ".py")
            continue;
        ++scripts;
        std::string const name = entry.path().filename().string();
        EXPECT_NE(entry.status().permissions() & std::filesystem::perms::owner_exec, std::filesystem::perms::none) << name;
        test::ProgramRun const run = test::run_program(device.root(), { entry.path().string(), "--help" });
        EXPECT_EQ(run.code, 0) << name << ": " << run.err;
        EXPECT_NE(run.out.find(name), std::string::npos) << name << " names itself in its usage: " << run.out;
        EXPECT_FALSE(std::filesystem::exists("--help")) << name;
    }
    EXPECT_GE(scripts, 3);
}

} // namespace
