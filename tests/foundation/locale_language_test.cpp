#include <foundation/locale/language.h>

#include "support/test_device.h"

#include <device/control.h>

#include <cctype>

namespace {

std::string narrow(std::u16string const& text)
{
    return std::string(text.begin(), text.end());
}

class LanguageTest : public test::DeviceTest { };

TEST_F(LanguageTest, NameAndCodeOfTheDeviceLanguage)
{
    struct Case {
        char const* language_id;
        char const* name;
        char const* code;
    };
    Case const cases[] = {
        { "0x0409", "ENGLISH", "EN" },
        { "0x0809", "ENGLISH", "EN" }, // the sub-language does not matter
        { "0x0419", "RUSSIAN", "RU" },
        { "0x0407", "GERMAN", "DE" },
        { "0x0C0A", "SPANISH", "ES" },
        { "0x0461", "NEPALI", "NE" },
        { "0x0426", "LATVIAN", "" },
        { "0x0445", "BENGALI", "" },
        { "0x0417", "", "" },
        { "0x0400", "", "" },
        { "0x0462", "", "" }, // past the table
        { "0x03FF", "", "" },
    };
    for (auto const& c : cases) {
        device::set_config("language", c.language_id);
        std::u16string code = u"stale";
        EXPECT_EQ(narrow(language_name(&code)), c.name) << c.language_id;
        EXPECT_EQ(narrow(code), c.code) << c.language_id;
        EXPECT_EQ(narrow(language_name()), c.name) << c.language_id;
    }
}

TEST(LanguageTable, EntriesAreWellFormed)
{
    int named = 0;
    for (auto const& entry : language_table) {
        EXPECT_EQ(entry.code[2], 0);
        EXPECT_EQ(entry.code[3], 0);
        bool has_code = entry.code[0] != 0;
        if (has_code) {
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(entry.code[0])));
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(entry.code[1])));
            EXPECT_NE(entry.name, nullptr);
        }
        if (entry.name)
            ++named;
    }
    EXPECT_EQ(named, 67);
}

} // namespace
