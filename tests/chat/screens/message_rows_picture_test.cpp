// The message rows of the default skin, drawn one under another as the chat screen's list shows
// them: both bubble sides, the day headers and the four folder icons. With PARVELA_SCREENSHOTS
// set to a folder the picture is written there, to look at.
#include "screens_fixture.h"

#include <chat/screens/sms_item.h>

#include <toolkit/controls/multi_node_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/graphics/fill_ops.h>
#include <toolkit/rich/rich_text_element.h>

#include <foundation/path/path_macros.h>

#include "support/png_565.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace screens_test;

// Puts the built skins and smiles into the test device's folders, so the rows are laid out with
// the real default skin and not with nodes made by the test.
class MessageRowsPicture : public ScreensTest {
protected:
    void SetUp() override
    {
        ScreensTest::SetUp();
        std::filesystem::path const built = std::string(PARVELA_INSTALL_DIR);
        // This copy has no overwrite option, so a file of the same name already in the folder
        // throws and fails the test; the smiles below replace what is there.
        for (auto const& entry : std::filesystem::directory_iterator(built / "skins" / "bin"))
            std::filesystem::copy_file(entry.path(), std::filesystem::path(device.host(u"\\Skins")) / entry.path().filename());
        std::filesystem::copy(built / "smiles", device.host(expand_path(u"%app_path%/smiles")),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
};

TEST_F(MessageRowsPicture, BothSidesDayHeadersAndIcons)
{
    deliver(u"+79123456789", u"Hello! Are you coming tonight? :)", day_one);
    // The outgoing messages follow at steps of 600000 ms, ten minutes, so the first four share a
    // day and only the last one, a day later, starts another.
    store_sent(folder_sent, { u"+79123456789" }, u"Yes, see www.example.com for the place", day_one + 600000);
    store_sent(folder_drafts, { u"+79123456789" }, u"A draft", day_one + 1200000);
    store_sent(folder_outbox, { u"+79123456789" }, u"Waiting to go", day_one + 1800000);
    deliver(u"+79123456789", u"Call me on +7 916 123-45-67 when you are there, it is a long text that wraps", day_one + day_ms);
    Chat& chat = update_and_chat(u"9123456789");
    ASSERT_EQ(chat.messages.size(), 5u);

    PropertiesImpl skin(u"\\Skins\\default.skin", app->get_client_area());
    ASSERT_TRUE(skin.has_skin());
    ScreenMetrics const area = app->get_client_area();
    int const width = area.client_width;

    // The rows are held by pointer, so growing the vector never moves a row itself.
    std::vector<std::unique_ptr<SMSItem>> rows;
    int total = 0;
    for (int i = 0; i < 5; ++i) {
        rows.push_back(std::make_unique<SMSItem>(skin, i, chat));
        SMSItem& row = *rows.back();
        // The order matters: the text is filled in and given its width first, because the height
        // depends on where it wraps, and only then is the row measured and placed vertically.
        row.fill_row();
        row.place_x(0, width);
        int const height = row.cached_measure_y().preferred;
        row.place_y(0, height);
        total += height;
    }
    // The frame is made after all the rows are measured, so it is exactly as high as their sum.
    RenderSurface frame(Size { width, total });
    frame.fill(Point(0, 0), Size { width, total }, SolidFillOp(0xFFFF));
    int y = 0;
    for (auto const& row : rows) {
        // Each row is drawn at the summed heights of the rows before it, so none overlaps the
        // next.
        row->draw(frame, Point(0, y));
        y += row->height();
    }
    if (char const* folder = std::getenv("PARVELA_SCREENSHOTS"))
        test::write_png_565(std::string(folder) + "/message_rows.png", test::picture_of(*frame.target()));

    // A header shows on the first message of a day: row 0, and row 4 on the next day.
    bool const headers[] = { true, false, false, false, true };
    for (int i = 0; i < 5; ++i) {
        SMSItem const& row = *rows[std::size_t(i)];
        EXPECT_EQ(row.day_node().visible(), headers[i]) << i;
        // The icon's current child is the folder's number, so the order of the icon's children in
        // the skin has to follow the folder numbers.
        EXPECT_EQ(row.icon().current(), unsigned(chat.messages[std::size_t(i)].folder)) << i;
        RichTextElement const& body = row.body();
        // Rows 0 and 4 are the delivered ones. At a width of 480 their bodies must start left of
        // 120, and the others must end right of 360.
        if (i == 0 || i == 4)
            EXPECT_LT(body.x(), width / 4) << "incoming on the left";
        else
            EXPECT_GT(body.x() + body.width(), width * 3 / 4) << "outgoing on the right";
        EXPECT_GT(body.width(), 0);
        // A bubble pushed to the right must still end inside the row.
        EXPECT_LE(body.x() + body.width(), width);
    }
    EXPECT_GT(rows[4]->body().rows().size(), 1u) << "the long text wraps";
}

}
