// The contact picker over the phone's contacts: the filter, the rows, both modes, the add button,
// the ruler and the index changing under it.
#include "picker_fixture.h"
#include "screen_skin.h"
#include "support/png_565.h"

#include <chat/chats/chat_store.h>
#include <chat/screens/contact_filter.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/elements/text_element.h>
#include <toolkit/rich/rich_text_element.h>
#include <toolkit/shell/key_codes.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace screen_test;

namespace {

using Phones = std::vector<std::pair<CEPROPID, std::u16string>>;

// These repeat the default skin's filtered_color, #2A6FDB, and type_color, #8A9099, so a change
// there has to be made here too. Black is what a row falls back to when the skin has neither.
Colour const accent { 0x2A, 0x6F, 0xDB, 255 };
Colour const grey { 0x8A, 0x90, 0x99, 255 };
Colour const black { 0, 0, 0, 255 };

bool operator==(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Each fragment's text, and whether it is drawn in the colour.
std::vector<std::pair<std::u16string, bool>> runs(Element* element, Colour colour)
{
    std::vector<std::pair<std::u16string, bool>> out;
    // A cast of a null element gives null, so a missing row or child ends as a recorded failure
    // and an empty list, not a crash.
    auto* rich = dynamic_cast<RichTextElement*>(element);
    EXPECT_NE(rich, nullptr);
    if (!rich)
        return out;
    for (auto const& fragment : rich->fragments())
        out.emplace_back(fragment->text, fragment->color == colour);
    return out;
}

class FormContactsTest : public PickerTest {
protected:
    // The data is chosen for the filter: Anna and Ivan share 912, every number contains 0000,
    // "Diana" has "an" only in its middle, and Boris has two phones and therefore two entries.
    void add_demo_contacts()
    {
        add_contact(u"Anna", { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000001" } });
        add_contact(u"Ivan Antonov", { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79120000002" } });
        add_contact(u"Diana", { { PIMPR_HOME_TELEPHONE_NUMBER, u"+79130000003" } });
        boris = add_contact(u"Boris", { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79140000004" },
                                          { PIMPR_HOME_TELEPHONE_NUMBER, u"+79140000005" } });
    }
    // Goes in as typed characters and then runs a frame, so the list and its rows are up to date
    // when the caller reads them.
    void type(std::u16string const& text)
    {
        picker->on_char(text);
        frame();
    }
    void set_filter(std::u16string const& text)
    {
        // Typing appends to the edit, so the old filter has to go first or the cases of a table
        // would run together.
        picker->clear_filter();
        type(text);
    }
    Element* child(ContactItem* item, char16_t const* id) const { return item ? item->find_child(id) : nullptr; }
    // False both for a hidden child and for one that does not exist, or when the row itself is
    // missing. A check for false is therefore worth more next to one that finds the same row's
    // other child shown.
    bool shows(ContactItem* item, char16_t const* id) const
    {
        Element* element = child(item, id);
        return element && element->visible();
    }
    ContactPhone const& entry(std::u16string const& name) const
    {
        // A listed row is not a position in the store's index: filtered() translates one into the
        // other, and at() throws on a position out of range.
        return store->phone_index().entries().at(picker->filtered().at(std::size_t(index_of(name))));
    }
    // The demo contacts in multi mode, Anna's number the open chat's own, sorted as it opens.
    void open_with_own_number()
    {
        add_demo_contacts();
        open_store();
        store->load_all();
        // The own number is given as a key, without the +7: +79120000001 becomes 9120000001. It
        // has to be set before the sort, which puts the own number and the recipients first.
        store->set_phone_filter(u"9120000001");
        store->sort_phone_index(true);
        open_picker(true);
    }
    CEOID boris = 0;
};

TEST_F(FormContactsTest, TheFilterKeepsWordStartsOfNamesAndPartsOfNumbers)
{
    add_demo_contacts();
    open_picker(true);
    EXPECT_EQ(listed(), (std::vector<std::u16string> { u"Anna", u"Boris", u"Boris", u"Diana", u"Ivan Antonov" }));
    // The comparison ignores case and can run across a space, as "ivan a" does. "nna" sits inside
    // Anna and keeps nothing. Numbers match anywhere, also with their plus: "+7914" keeps both
    // entries of Boris.
    struct Case {
        std::u16string filter;
        std::vector<std::u16string> kept;
    } const cases[] = {
        // "an" inside "Diana" is no word start; "Antonov" is a later word.
        { u"an", { u"Anna", u"Ivan Antonov" } },
        { u"AN", { u"Anna", u"Ivan Antonov" } },
        { u"ivan a", { u"Ivan Antonov" } },
        { u"nna", {} },
        { u"912", { u"Anna", u"Ivan Antonov" } },
        { u"0000", { u"Anna", u"Boris", u"Boris", u"Diana", u"Ivan Antonov" } },
        { u"+7914", { u"Boris", u"Boris" } },
        { u"zz", {} },
    };
    for (Case const& c : cases) {
        set_filter(c.filter);
        EXPECT_EQ(listed(), c.kept) << std::string(c.filter.begin(), c.filter.end());
        // The list control keeps its own count, which must follow the filter or it would ask for
        // rows that are no longer there.
        EXPECT_EQ(picker->list()->item_count(), int(c.kept.size()));
    }
}

TEST_F(FormContactsTest, RowsShowTheMatchTheNumberAndItsKindAndOneNamePerContact)
{
    add_demo_contacts();
    open_picker(true);
    set_filter(u"an");
    ASSERT_EQ(listed(), (std::vector<std::u16string> { u"Anna", u"Ivan Antonov" }));
    // The filter was typed as "an", but the highlighted piece keeps the spelling of the name,
    // "An".
    EXPECT_EQ(runs(child(row(0), u"title"), accent), (std::vector<std::pair<std::u16string, bool>> { { u"An", true }, { u"na", false } }));
    EXPECT_EQ(runs(child(row(1), u"title"), accent),
        (std::vector<std::pair<std::u16string, bool>> { { u"Ivan ", false }, { u"An", true }, { u"tonov", false } }));
    // The kind is a fragment of its own with a leading space, so it can be drawn grey beside a
    // number in the normal colour.
    EXPECT_EQ(runs(child(row(0), u"number"), grey),
        (std::vector<std::pair<std::u16string, bool>> { { u"+79120000001", false }, { u" mobile", true } }));

    // Digits highlight the number; the second phone of a contact shows no name.
    set_filter(u"0000");
    // Both entries of Boris pass the filter and stand next to each other, so the second row can
    // leave the name out.
    int const first = index_of(u"Boris");
    EXPECT_TRUE(shows(row(first), u"title"));
    EXPECT_FALSE(shows(row(first + 1), u"title"));
    EXPECT_TRUE(shows(row(first + 1), u"number"));
    // +79140000005 has six zeros in a row, so 0000 would fit at several places. The first one is
    // taken: "+7914", "0000", "005".
    EXPECT_EQ(runs(child(row(first + 1), u"number"), accent),
        (std::vector<std::pair<std::u16string, bool>> { { u"+7914", false }, { u"0000", true }, { u"005", false }, { u" home", false } }));
    EXPECT_FALSE(shows(row(index_of(u"Anna")), u"checkbox"));
    EXPECT_TRUE(shows(row(index_of(u"Anna")), u"checkbox_place"));
}

TEST_F(FormContactsTest, ANamelessEntryShowsItsNumberAsTheTitleAndNoNumberLine)
{
    // The sender is not among the contacts, so the entry has a number and no name.
    deliver(u"+79990000009", u"hello", 1700000000000);
    open_picker(true);
    ASSERT_EQ(listed(), (std::vector<std::u16string> { u"+79990000009" }));
    set_filter(u"999");
    EXPECT_EQ(runs(child(row(0), u"title"), accent),
        (std::vector<std::pair<std::u16string, bool>> { { u"+7", false }, { u"999", true }, { u"0000009", false } }));
    // The number already stands in the title, highlighting included, and a second line would
    // repeat it.
    EXPECT_FALSE(shows(row(0), u"number"));
}

TEST_F(FormContactsTest, MultiModeTogglesRecipientsAndNeverTheOwnNumber)
{
    open_with_own_number();
    EXPECT_EQ(picker->title()->text(), u"Recipients");
    // Diana, Boris and Ivan are no recipients, so the own number comes before them. Its row shows
    // a mark of its own in place of the checkbox.
    int const anna = index_of(u"Anna");
    EXPECT_EQ(anna, 0) << "the recipients first";
    EXPECT_TRUE(shows(row(anna), u"active"));
    EXPECT_FALSE(shows(row(anna), u"checkbox"));

    int const ivan = index_of(u"Ivan Antonov");
    // 120 is the middle of the 240 pixel width and 10 lies a little below the row's upper edge.
    // Two taps take the flag from 0 to 1 and back; the row is looked up once, so it must not move
    // when it is ticked.
    tap(120, row_top(ivan) + 10);
    EXPECT_EQ(entry(u"Ivan Antonov").match, 1);
    EXPECT_TRUE(shows(row(ivan), u"checkbox"));
    tap(120, row_top(ivan) + 10);
    EXPECT_EQ(entry(u"Ivan Antonov").match, 0);
    EXPECT_FALSE(shows(row(ivan), u"checkbox"));

    tap(120, row_top(anna) + 10);
    // The own number is flagged from the start, and a tap must not take it out.
    EXPECT_EQ(entry(u"Anna").match, 1);
    EXPECT_TRUE(shows(row(anna), u"active"));
    // In multi mode the choice stays in the index flags, and nothing is handed to the owner.
    EXPECT_TRUE(owner.chosen.empty());
}

TEST_F(FormContactsTest, SingleModeHandsOverACopyAndCloses)
{
    add_demo_contacts();
    open_picker(false);
    EXPECT_EQ(picker->title()->text(), u"Recipient");
    // The picker is the only screen shown, so an empty stack afterwards proves that the tap closed
    // it.
    application->show_screen(*picker, false, false);
    EXPECT_FALSE(shows(row(0), u"checkbox_place"));
    int const diana = index_of(u"Diana");
    tap(120, row_top(diana) + 10);
    ASSERT_EQ(owner.chosen.size(), 1u);
    EXPECT_EQ(owner.chosen[0].name, u"Diana");
    EXPECT_EQ(owner.chosen[0].key, u"9130000003");
    EXPECT_EQ(application->top_screen(), nullptr);
}

TEST_F(FormContactsTest, TheAddButtonTakesATypedNumber)
{
    add_demo_contacts();
    open_picker(true);
    ButtonElement* add = picker->add_button();
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->visible());
    // Plus, space and hyphen may separate digits, while brackets or a letter hide the button. A
    // single "-" passes, so the button being visible does not mean that a number was typed.
    for (auto const& [text, shown] : std::vector<std::pair<std::u16string, bool>> {
             { u"+7 912-345 67 89", true }, { u"(912)", false }, { u"912a", false }, { u"-", true } }) {
        set_filter(text);
        // Twenty frames pass before the look, so a change that needs some frames to show has time
        // to do so.
        for (int i = 0; i < 20; ++i)
            frame();
        EXPECT_EQ(add->visible(), shown) << std::string(text.begin(), text.end());
    }
    // An empty text has no key: nothing.
    picker->clear_filter();
    std::size_t const before = store->phone_index().entries().size();
    picker->on_click(*add, ButtonEvent {});
    EXPECT_EQ(store->phone_index().entries().size(), before);

    set_filter(u"+7 912-345 67 89");
    picker->on_click(*add, ButtonEvent {});
    EXPECT_EQ(picker->edit()->text(), u"");
    EXPECT_FALSE(add->visible());
    // One entry was added and flagged as a recipient. Its key drops the separators and the +7: "+7
    // 912-345 67 89" becomes 9123456789.
    EXPECT_EQ(store->phone_index().entries().size(), before + 1);
    PhoneList const recipients = store->matched_phones();
    ASSERT_EQ(recipients.size(), 1u);
    EXPECT_EQ(recipients[0].key, u"9123456789");
    EXPECT_EQ(listed().size(), before + 1);
    EXPECT_EQ(listed()[0], recipients[0].number) << "sorted with the recipients first";

    // The number of a contact flags that contact's entry.
    set_filter(u"+79130000003");
    picker->on_click(*add, ButtonEvent {});
    // Diana's number is known already, so the count stays at one more than before, and only the
    // number of recipients goes up to 2.
    EXPECT_EQ(store->phone_index().entries().size(), before + 1);
    EXPECT_EQ(store->matched_phones().size(), 2u);

    // The same picker is opened again in single mode. There the button hands the number to the
    // owner and closes the picker, as a tap on a row does.
    picker->open(false);
    application->show_screen(*picker, false, false);
    set_filter(u"8 900 000-00-01");
    picker->on_click(*picker->add_button(), ButtonEvent {});
    ASSERT_EQ(owner.chosen.size(), 1u);
    EXPECT_EQ(owner.chosen[0].key, u"89000000001");
    // The number belongs to no contact, which is what -1 says.
    EXPECT_EQ(owner.chosen[0].contact_id, -1);
    EXPECT_EQ(application->top_screen(), nullptr);
}

TEST_F(FormContactsTest, CloseDropsTheForwardedAndInsertedTexts)
{
    for (bool const multi : { true, false }) {
        // The owner is shared by both passes, so its counter starts from zero in each.
        owner.chat_refreshes = 0;
        open_picker(multi);
        application->show_screen(*picker, false, false);
        // Set after the opening, so it must be the close button that empties them. If they stayed,
        // they would be put into the next chat that is opened.
        store->forward_text() = u"forwarded";
        store->insert_text() = u"inserted";
        picker->on_click(*picker->close_button(), ButtonEvent {});
        EXPECT_TRUE(store->forward_text().empty());
        EXPECT_TRUE(store->insert_text().empty());
        // Only multi mode changes the recipients of an open chat, so only there is the chat
        // refreshed on closing.
        EXPECT_EQ(owner.chat_refreshes, multi ? 1 : 0);
        EXPECT_EQ(application->top_screen(), nullptr);
        // Destroyed here so that the next pass builds a new picker in the other mode.
        picker.reset();
    }
}

TEST_F(FormContactsTest, TypingAppendsAndBackspaceTakesAWholeCharacter)
{
    open_picker(true);
    picker->on_char(u"a");
    // One character but two code units, so the first backspace has to take both of them to leave
    // "a".
    picker->on_char(u"\U0001F600");
    EXPECT_EQ(picker->edit()->text(), u"a\U0001F600");
    EXPECT_FALSE(picker->edit()->has_focus()) << "no native edit box";
    KeyEvent const backspace { key_backspace, true, true };
    EXPECT_TRUE(picker->on_key(backspace));
    EXPECT_EQ(picker->edit()->text(), u"a");
    EXPECT_TRUE(picker->on_key(backspace));
    // The edit is empty by now. The key still counts as handled and nothing is removed.
    EXPECT_TRUE(picker->on_key(backspace));
    EXPECT_EQ(picker->edit()->text(), u"");
    // A lone low surrogate goes alone.
    picker->on_char(std::u16string(u"b") + char16_t(0xDC00));
    picker->on_key(backspace);
    EXPECT_EQ(picker->edit()->text(), u"b");
    // Opening starts with an empty filter.
    picker->open(true);
    EXPECT_EQ(picker->edit()->text(), u"");
}

TEST_F(FormContactsTest, TheRulerJumpsToTheLetterAndShowsItWhilePressed)
{
    // Gives Aname to Lname, twelve first letters, each with a number of its own: i = 10 is Kname
    // with +79120000110. The "ann" added after the loop starts with a letter that is already
    // there.
    for (int i = 0; i < 12; ++i)
        add_contact(std::u16string(1, char16_t(u'A' + i)) + u"name",
            { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+791200001" + std::u16string { char16_t(u'0' + i / 10), char16_t(u'0' + i % 10) } } });
    add_contact(u"ann", { { PIMPR_MOBILE_TELEPHONE_NUMBER, u"+79130000099" } });
    open_picker(true);
    EXPECT_EQ(picker->ruler().letters(),
        (std::vector<std::u16string> { u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L" }))
        << "a repeated letter once, upper-cased";
    Element const* table = picker->ruler().table();
    int const x = table->x() + table->width() / 2;
    // The middle of the third of twelve equal bands. With a height of 240 a band is 20 high, C
    // covers 40 to 60, and this gives (480 + 120) / 12 = 50.
    int const letter_c = table->y() + (table->height() * 2 + table->height() / 2) / 12;
    picker->on_pointer(PenEvent { x, letter_c, time, 0, true, false });
    frame();
    EXPECT_TRUE(picker->hint()->visible());
    auto const* letter = dynamic_cast<TextElement*>(picker->hint()->find_child(u"#text"));
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->text(), u"C");
    // The list moves on the press already, without waiting for the release.
    EXPECT_EQ(picker->list()->visible_index_range().first, index_of(u"Cname"));
    picker->on_pointer(PenEvent { x, letter_c, time + 50, 0, false, false });
    EXPECT_FALSE(picker->hint()->visible());

    // A cancelled release only hides the hint: the list stays where it is.
    picker->list()->scroll_to_item(0);
    frame();
    picker->on_pointer(PenEvent { x, letter_c, time + 100, 0, true, false });
    // Moves the list away from C while the letter is held down, so a release that jumped again
    // would be noticed.
    picker->list()->scroll_to_item(5);
    frame();
    // The last field marks the release as cancelled, and the point lies far outside the ruler. It
    // must not be turned into a letter.
    picker->on_pointer(PenEvent { -1000000, -1000000, time + 150, 0, false, true });
    frame();
    EXPECT_FALSE(picker->hint()->visible());
    EXPECT_EQ(picker->list()->visible_index_range().first, 5);
}

TEST_F(FormContactsTest, WithoutTheColourNodesTheMatchAndKindAreBlack)
{
    add_demo_contacts();
    // Each pair replaces its first text with the second in the skin source, so both colour nodes
    // are taken out and the rest stays as it was.
    std::string const source = default_skin_source({ { "<color name=\"filtered_color\" color=\"#2A6FDB accent\"/>", "" },
        { "<color name=\"type_color\" color=\"#8A9099 text_type\"/>", "" } });
    open_picker(true, source);
    set_filter(u"an");
    ASSERT_NE(row(0), nullptr);
    EXPECT_TRUE(row(0)->filtered_color() == black);
    EXPECT_TRUE(row(0)->type_color() == black);
    // The name is still split at the match. The remaining "na" is not black, so the match stands
    // out even without its colour node.
    EXPECT_EQ(runs(child(row(0), u"title"), black), (std::vector<std::pair<std::u16string, bool>> { { u"An", true }, { u"na", false } }));
}

TEST_F(FormContactsTest, AMissingNodeOrChildIsASkinException)
{
    open_store();
    store->load_all();
    // The id is renamed, not removed, and the skin must still compile: the exception has to come
    // from the binding of the form and not from a broken skin.
    auto bad = compile_skin(device.host(u"\\Skins"), default_skin_source({ { "id=\"btnWrite\"", "id=\"btnOther\"" } }), "bad");
    ASSERT_TRUE(bad);
    EXPECT_THROW(FormContacts(*bad, owner), tolvar::NodeNotFound);
    auto no_ruler = compile_skin(device.host(u"\\Skins"), default_skin_source({ { "id=\"ruler_table\"", "id=\"table\"" } }), "noruler");
    EXPECT_THROW(FormContacts(*no_ruler, owner), tolvar::NodeNotFound);
    // Here the whole form has another name, which is reported by a different exception than a
    // missing child of a form that was found.
    auto none = compile_skin(device.host(u"\\Skins"), default_skin_source({ { "name=\"FormContacts\"", "name=\"FormOther\"" } }), "none");
    EXPECT_THROW(FormContacts(*none, owner), tolvar::NodeNotFoundInSkin);
}

} // namespace

namespace {

// The pixel of the colour, without the bit that marks opaque pixels of masked pictures.
std::uint16_t pixel_565(Colour colour) { return std::uint16_t((colour.r >> 3) << 11 | (colour.g >> 2) << 5 | (colour.b >> 3)) & ~0x20; }
// Clears the lowest of the six green bits. Both sides of a comparison need it: the accent packs to
// 0x2B7B and is compared as 0x2B5B, white 0xFFFF as 0xFFDF.
std::uint16_t plain(std::uint16_t pixel) { return std::uint16_t(pixel & ~0x20); }

// Paints the picker; with PARVELA_PICTURES_DIR set the picture also goes there as NAME.png.
test::Picture565 paint(FormContacts& picker, std::string const& name)
{
    // A surface of its own at the size the pixel positions in the test assume. The picker is drawn
    // straight onto it, without the application.
    RenderSurface surface(Size(240, 320));
    picker.draw(surface, Point(0, 0));
    test::Picture565 picture = test::picture_of(*surface.target());
    if (char const* folder = std::getenv("PARVELA_PICTURES_DIR"))
        test::write_png_565(std::string(folder) + "/" + name + ".png", picture);
    return picture;
}

TEST_F(FormContactsTest, ThePickerAsDrawnTicksRecipientsMarksTheOwnNumberAndShowsTheHint)
{
    open_with_own_number();
    // Ticks Diana so that the picture holds all three kinds of row: the own number, a recipient
    // and an entry that is not chosen.
    tap(120, row_top(index_of(u"Diana")) + 10);
    frame();
    test::Picture565 const all = paint(*picker, "picker_multi");
    // Reads the pixel at an offset from the element's upper left corner. This works only for
    // elements placed in picker coordinates, such as the hint; children of rows need the top of
    // their row added.
    auto at = [&](test::Picture565 const& picture, Element const* element, int dx, int dy) {
        return plain(picture.pixels[std::size_t((element->y() + dy) * picture.width + element->x() + dx)]);
    };
    // The box's inside: the accent where ticked, white where empty; the own number's dot.
    auto box = [&](char const* name, char16_t const* id) {
        // Widens the name character by character, which is right for plain ASCII names only. The
        // result is null if the row or the child is missing, and the assertion below stops the
        // test before it is used.
        ContactItem* item = row(index_of(std::u16string(name, name + std::strlen(name))));
        return item ? item->find_child(id) : nullptr;
    };
    int const diana_top = row_top(index_of(u"Diana"));
    int const boris_top = row_top(index_of(u"Boris"));
    Element const* ticked = box("Diana", u"checkbox");
    Element const* empty = box("Boris", u"checkbox_place");
    ASSERT_TRUE(ticked && empty);
    // Rows are laid out at (0, 0): their children's places are row coordinates.
    EXPECT_EQ(plain(all.pixels[std::size_t((diana_top + ticked->y() + 4) * 240 + ticked->x() + 3)]), pixel_565(accent));
    // Boris was not tapped, so the inside of his box must show white, where Diana's shows the
    // accent.
    EXPECT_EQ(plain(all.pixels[std::size_t((boris_top + empty->y() + 9) * 240 + empty->x() + 9)]), plain(0xFFFF));

    picker->on_char(u"an");
    frame();
    Element const* table = picker->ruler().table();
    // Two pixels below the table's upper edge is within the first letter, however many letters the
    // filter has left. The button stays down while the picture is painted, since the hint is
    // visible only then.
    picker->on_pointer(PenEvent { table->x() + 10, table->y() + 2, time, 0, true, false });
    frame();
    test::Picture565 const pressed = paint(*picker, "picker_hint");
    Element const* hint = picker->hint();
    EXPECT_EQ(at(pressed, hint, 4, 36), pixel_565(Colour { 0x21, 0x58, 0xAF, 255 })) << "the hint's square";
    picker->on_pointer(PenEvent { table->x() + 10, table->y() + 2, time + 40, 0, false, false });
    frame();
    test::Picture565 const released = paint(*picker, "picker_released");
    // The same point must differ after the release. This also shows that the earlier match came
    // from the hint and not from something lying behind it.
    EXPECT_NE(at(released, hint, 4, 36), pixel_565(Colour { 0x21, 0x58, 0xAF, 255 }));
}

} // namespace
