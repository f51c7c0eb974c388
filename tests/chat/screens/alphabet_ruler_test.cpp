// The alphabet ruler over a skin of its own: a strip 40 wide whose button is 110 high and whose
// table has borders of 5, so a letter of 10 leaves room for 10 letters from y 5 to 105.
#include "screen_skin.h"
#include "support/test_device.h"

#include <chat/screens/alphabet_ruler.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/skin_exceptions.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The strip is placed inside the Ruler node, so each test chooses which of the table and the
// buttons exist. FlatLetter differs from Letter in being 0 high, for the case where a letter's
// height cannot give a count.
std::string ruler_skin(std::string const& strip)
{
    return "<skin>\n"
           "  <node name=\"Ruler\" design_size=\"40,110\">\n" + strip + "  </node>\n"
           "  <text name=\"Letter\" font=\"8 0 0 0 DeviceFixed\" design_size=\"20,10\" table_ratio=\"1\"/>\n"
           "  <text name=\"FlatLetter\" font=\"8 0 0 0 DeviceFixed\" design_size=\"20,0\"/>\n"
           "</skin>\n";
}

// The borders are x,y pairs: nothing at the sides, 5 at the top and at the bottom.
std::string const table = "    <vtable id=\"ruler_table\" border_min=\"0,5\" border_max=\"0,5\"/>\n";
std::string const button = "    <button id=\"ruler_button\"/>\n";
// Covers only the leftmost 10 of the strip, so a pen at x 5 meets it and one at x 30 meets the
// first button.
std::string const second_button = "    <button id=\"ruler_button2\" anchor_x=\"MIN_SIDE\" design_size=\"10,0\"/>\n";

// Consecutive letters from 'A'; a count up to 26 stays within A to Z.
std::vector<std::u16string> alphabet(int count)
{
    std::vector<std::u16string> letters;
    for (int i = 0; i < count; ++i)
        letters.push_back(std::u16string(1, char16_t(u'A' + i)));
    return letters;
}

// The screen the ruler lives in: it records the letters and finishes the ruler's layout.
class RulerForm : public Form, public RulerListener {
public:
    explicit RulerForm(std::u16string letter_node)
        : ruler(*this, std::move(letter_node))
    {
    }
    void on_letter(AlphabetRuler&, RulerEvent const& event) override { events.push_back(event); }
    void layout_y() override
    {
        // The base layout comes first, because the ruler counts its letters from the height the
        // button gets in this pass. Without the call after it, the letters would not follow a
        // change of height.
        Form::layout_y();
        ruler.finish_layout();
    }
    AlphabetRuler ruler;
    // Declared after the ruler and so constructed later: the ruler may keep the listener in its
    // constructor but must not report a letter from there.
    std::vector<RulerEvent> events;
};

class RulerTest : public test::DeviceTest {
protected:
    // The form bound to the skin, the ruler loaded and the form laid out at the height.
    std::unique_ptr<RulerForm> make(std::string const& strip, std::u16string letter_node = u"Letter", int height = 110)
    {
        skin = screen_test::compile_skin(device.host(u"\\Skins"), ruler_skin(strip), "ruler");
        auto form = std::make_unique<RulerForm>(std::move(letter_node));
        EXPECT_TRUE(form->bind_to_node(*skin, u"Ruler"));
        // Loading needs the children that binding created, and it comes before placing so that the
        // first layout already includes the ruler's parts.
        form->ruler.load(*form, *skin);
        form->place_x(0, 40);
        form->place_y(0, height);
        return form;
    }

    // Reads the texts of the letters on display, which can be fewer than those given to
    // set_letters().
    std::vector<std::u16string> shown(AlphabetRuler const& ruler) const
    {
        std::vector<std::u16string> texts;
        for (TextElement const* element : ruler.letter_elements())
            texts.push_back(element->text());
        return texts;
    }

    BuiltinNodeTypes types;
    // Replaced by each make(); held here so that the skin is still alive while a test works with
    // the form just made from it.
    std::unique_ptr<PropertiesImpl> skin;
};

// Lets expected letters be written as a braced list of literals and compared with shown()
// directly.
std::vector<std::u16string> texts(std::vector<char16_t const*> const& list)
{
    return std::vector<std::u16string>(list.begin(), list.end());
}

TEST_F(RulerTest, RebuildAndHitTestAsOneTable)
{
    // The 100 of room are shared among all letters, not only those shown. With 5 letters each gets
    // 20, so y 24 gives (24 - 5) / 20 = 0 and y 25 gives 1. With 26 letters, y 9 gives 4 * 26 /
    // 100 = 1 and y 104 gives 99 * 26 / 100 = 25. The ten shown are picked evenly: place i holds
    // letter i * 26 / 10, so place 1 is 2 (C) and place 9 is 23 (X).
    struct Case {
        char const* what;
        int letters;
        std::u16string letter_node;
        std::vector<std::u16string> shown;
        // (y, index or -1 for none)
        std::vector<std::pair<int, int>> hits;
    } const cases[] = {
        { "no letters", 0, u"Letter", {}, { { 50, -1 } } },
        { "5 letters, room for 10", 5, u"Letter", texts({ u"A", u"B", u"C", u"D", u"E" }),
            { { 5, 0 }, { 24, 0 }, { 25, 1 }, { 104, 4 }, { -1000000, 0 }, { 4, 0 }, { 105, 4 }, { 5000, 4 } } },
        { "26 letters, room for 10", 26, u"Letter",
            texts({ u"A", u"C", u"F", u"H", u"K", u"N", u"P", u"S", u"U", u"X" }),
            // Every letter is reachable, also those not shown.
            { { 5, 0 }, { 9, 1 }, { 55, 13 }, { 104, 25 }, { 0, 0 }, { 110, 25 } } },
        { "a letter 0 high", 26, u"FlatLetter", {}, { { 50, -1 } } },
        { "no letter node", 26, u"Missing", {}, { { 50, -1 } } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, so no letters are left over from the one before.
        auto form = make(table + button, c.letter_node);
        form->ruler.set_letters(alphabet(c.letters));
        EXPECT_EQ(shown(form->ruler), c.shown);
        for (auto const& [y, index] : c.hits) {
            // A y above or below the table is held to the first or last letter; nothing is
            // returned only when no letter is shown.
            auto const hit = form->ruler.letter_at(y);
            // ASSERT, because a wrong hit would make the checks below it meaningless for this
            // position.
            ASSERT_EQ(hit.has_value(), index >= 0) << y;
            if (hit) {
                EXPECT_EQ(hit->index, index) << y;
                EXPECT_EQ(hit->letter, std::u16string(1, char16_t(u'A' + index))) << y;
            }
        }
        // Letters that can be hit but are not shown have no element in the table.
        EXPECT_EQ(form->ruler.table()->child_count(), c.shown.size());
    }
}

TEST_F(RulerTest, ElementsAreKeptWhileTheCountDoesNotShrinkAndTheRoomFollowsTheButton)
{
    auto form = make(table + button);
    form->ruler.set_letters(alphabet(5));
    // A copy of the pointers, so that the later comparison is about the identity of the elements
    // and not their texts.
    std::vector<TextElement*> const five = form->ruler.letter_elements();
    form->ruler.set_letters(alphabet(26));
    // Has to stop the test on failure: the comparison below reads as many elements from the new
    // list as the old one has.
    ASSERT_EQ(form->ruler.letter_elements().size(), 10u);
    EXPECT_TRUE(std::equal(five.begin(), five.end(), form->ruler.letter_elements().begin()));
    // Shrinking takes the surplus elements out of the table as well as out of the list.
    form->ruler.set_letters(alphabet(3));
    EXPECT_EQ(shown(form->ruler), texts({ u"A", u"B", u"C" }));
    EXPECT_EQ(form->ruler.table()->child_count(), 3u);

    // A taller button makes room for more, once its layout pass is over; the table's height
    // follows.
    form->ruler.set_letters(alphabet(26));
    // 210 less the two borders leaves 200, room for 20 letters of 10. At y 204 the hit is 199 * 26
    // / 200 = 25, still the last letter.
    form->place_y(0, 210);
    EXPECT_EQ(form->ruler.letter_elements().size(), 20u);
    EXPECT_EQ(form->ruler.table()->height(), 200);
    EXPECT_EQ(form->ruler.letter_at(204)->index, 25);
    // Below one letter of room: none at all.
    form->place_y(0, 19);
    // 19 less the borders leaves 9, one short of a letter. The height of 5 below is smaller than
    // the borders themselves, and this negative room must also count as none.
    EXPECT_TRUE(form->ruler.letter_elements().empty());
    form->place_y(0, 5);
    EXPECT_TRUE(form->ruler.letter_elements().empty());
    EXPECT_FALSE(form->ruler.letter_at(2).has_value());
}

TEST_F(RulerTest, PressDragAndReleaseReportTheLetterUnderThePen)
{
    auto form = make(table + button);
    form->ruler.set_letters(alphabet(26));
    // The four pen calls give five events, as the press reports twice. At y 55 the letter is 50 *
    // 26 / 100 = 13, N.
    form->on_pointer(PenEvent { 30, 5, 100, 0, true, false });
    form->on_pointer_move(PenEvent { 30, 55, 110, 0, true, false });
    form->on_pointer_move(PenEvent { 30, 300, 120, 0, true, false });
    form->on_pointer(PenEvent { 30, 104, 130, 0, false, false });
    std::vector<std::tuple<int, std::u16string, bool>> seen;
    // Flattened into tuples so that one comparison covers the order, the number and the content of
    // the events.
    for (RulerEvent const& event : form->events)
        seen.emplace_back(event.index, event.letter, event.pressed);
    std::vector<std::tuple<int, std::u16string, bool>> const expected = {
        { 0, u"A", true }, { 0, u"A", true }, // the press: its drag point and its new state
        { 13, u"N", true }, { 25, u"Z", true }, // below the table: the last letter
        { 25, u"Z", false },
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(RulerTest, ACancelledReleaseReportsNoLetter)
{
    auto form = make(table + button);
    form->ruler.set_letters(alphabet(26));
    // The second position lies inside the form and would give the letter A by its y alone, so it
    // is the cancel flag that has to suppress the letter, not the position.
    for (Point const lost : { Point(-1000000, -1000000), Point(0, 0) }) {
        // Both rounds use the same form, so the count of 3 below needs an empty list: two events
        // from the press and one from the release.
        form->events.clear();
        form->on_pointer(PenEvent { 30, 55, 100, 0, true, false });
        form->on_pointer(PenEvent { lost.x, lost.y, 110, 0, false, true });
        ASSERT_EQ(form->events.size(), 3u);
        EXPECT_EQ(form->events.back().index, -1);
        EXPECT_TRUE(form->events.back().letter.empty());
        EXPECT_FALSE(form->events.back().pressed);
    }
}

TEST_F(RulerTest, TheSecondButtonIsOptionalAndHitTestedAgainstTheTable)
{
    auto without = make(table + button);
    EXPECT_EQ(without->ruler.second_button(), nullptr);

    auto with = make(table + button + second_button);
    ASSERT_NE(with->ruler.second_button(), nullptr);
    with->ruler.set_letters(alphabet(26));
    // The second button lies over the first at the left, last in the skin: it takes the pen.
    with->on_pointer(PenEvent { 5, 55, 100, 0, true, false });
    ASSERT_FALSE(with->events.empty());
    EXPECT_TRUE(with->ruler.second_button()->pressed());
    // The letter comes from y within the table, so y 55 gives 13 here as it does through the first
    // button.
    EXPECT_EQ(with->events.back().index, 13);
}

TEST_F(RulerTest, AMissingButtonOrTableIsNodeNotFound)
{
    for (std::string const& strip : { table, button }) {
        skin = screen_test::compile_skin(device.host(u"\\Skins"), ruler_skin(strip), "ruler");
        // Built by hand, since make() calls load() itself and the exception has to arise inside
        // EXPECT_THROW. The binding is asserted first, so a failure there is not taken for the
        // missing child.
        RulerForm form(u"Letter");
        ASSERT_TRUE(form.bind_to_node(*skin, u"Ruler"));
        EXPECT_THROW(form.ruler.load(form, *skin), tolvar::NodeNotFound) << strip;
    }
}

TEST(RulerLetters, AddLetterDropsOnlyARepeatOfTheLastOne)
{
    std::vector<std::u16string> list;
    // Only neighbours are compared: the A after B is added again, so six calls leave four letters.
    // A sorted list therefore ends up with each letter once, an unsorted one may not.
    for (char16_t const* letter : { u"A", u"A", u"B", u"A", u"A", u"C" })
        AlphabetRuler::add_letter(list, letter);
    EXPECT_EQ(list, texts({ u"A", u"B", u"A", u"C" }));
}

} // namespace
