/*
 * Checks the screen of message templates, from the slash-separated registry value to the rows, the
 * menu and the hand-over to a chat. The user's templates come first and are the only ones stored;
 * the defaults come from the language file and follow them. Tests store a value, build the screen
 * with open() and, where rows or navigation matter, show it before acting. Choices are made by
 * calling the screen's handlers directly, then the registry, the list, the screen stack and the
 * recording owner are examined.
 */
#include "list_screens_fixture.h"

#include <chat/screens/form_templates.h>
#include <chat/screens/template_item.h>
#include <chat/screens/templates_text.h>

#include <toolkit/controls/button_element.h>
#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/edit_element.h>
#include <toolkit/rich/rich_text_element.h>

#include <foundation/registry/registry.h>

#include <gtest/gtest.h>

#include <optional>

namespace screens_test {
namespace {

using Texts = std::vector<std::u16string>;

struct SplitCase {
    std::u16string text;
    Texts pieces;
};

// A slash ends a piece, even an empty one, and text after the last slash counts only if there is
// some. So "/" gives one empty piece and "a//b/" gives three.
TEST(TemplatesText, SplitsAtEverySlashButATrailingOne)
{
    SplitCase const cases[] = {
        { u"", {} },
        { u"a", { u"a" } },
        { u"a//b/", { u"a", u"", u"b" } },
        { u"/a", { u"", u"a" } },
        { u"a/", { u"a" } },
        { u"/", { u"" } },
        { u"//", { u"", u"" } },
        { u"one two/three", { u"one two", u"three" } },
    };
    for (auto const& c : cases) {
        // The piece already present shows that the function appends and does not clear the vector.
        Texts pieces { u"kept" };
        split_templates(c.text, pieces);
        Texts expected { u"kept" };
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(TemplatesText, JoinsTheFirstTemplates)
{
    Texts const templates { u"a", u"", u"b", u"default" };
    EXPECT_EQ(join_templates(templates, 3), u"a//b");
    EXPECT_EQ(join_templates(templates, 1), u"a");
    EXPECT_EQ(join_templates(templates, 0), u"");
    // A count beyond the end takes what there is, here four templates for a count of 9.
    EXPECT_EQ(join_templates(templates, 9), u"a//b/default");
}

// Stands in for the screen's owner and notes each request, so tests can tell whether the contact
// picker or the open chat was asked for.
class RecordingOwner : public TemplatesOwner {
public:
    // Each entry is the flag of one call, so the vector's length is also the number of calls.
    void open_contacts_chooser(bool multiple) override { chooser.push_back(multiple); }
    void apply_pending_text() override { ++applied; }
    std::vector<bool> chooser;
    int applied = 0;
};

class TemplatesTest : public ListScreensTest {
protected:
    void SetUp() override
    {
        ListScreensTest::SetUp();
        // The screen opens a popup menu, so the skin needs the menu's nodes as well as its own.
        NamedNodes named = menu_nodes();
        for (auto& node : template_nodes())
            named.push_back(node);
        skin = load_skin(named);
        // The value splits into the two defaults x and y that appear at the end of the lists
        // below. Send and Cancel have no entry here and show as their keys.
        set_language(*skin, "DefaultTemplates=x/y\nDelete=Delete\n");
    }
    void close_screens() override
    {
        // The screen goes first, as it was built on the skin.
        screen.reset();
        skin.reset();
    }

    // Stores the value (none: deletes it), then builds the screen.
    FormTemplates& open(std::optional<std::u16string> const& stored)
    {
        if (stored)
            EXPECT_TRUE(reg_set_string(chat_store_settings_key, templates_value_name, *stored));
        else
            reg_delete_value(chat_store_settings_key, templates_value_name);
        // Without this reset the new screen would be built while the old one still existed.
        screen.reset();
        screen = std::make_unique<FormTemplates>(*skin, owner);
        return *screen;
    }
    void show()
    {
        app->show_screen(*screen, false, false);
        tick_frames();
    }
    static std::optional<std::u16string> stored()
    {
        std::u16string value;
        // A missing value is kept apart from an empty one, which the test of the last deletion
        // depends on.
        if (!reg_get_string(chat_store_settings_key, templates_value_name, value))
            return std::nullopt;
        return value;
    }
    // The text every realised row shows, by its index.
    std::vector<std::pair<int, std::u16string>> shown_rows() const
    {
        std::vector<std::pair<int, std::u16string>> out;
        for (auto const& row : screen->list()->rows()) {
            // The cast holds because this list's rows are template items. Only realised rows are
            // here, so a long list yields just part of its templates.
            auto const* item = static_cast<TemplateItem const*>(row.get());
            std::u16string text;
            for (auto const& fragment : item->text()->fragments())
                text += fragment->text;
            out.emplace_back(row->row_index(), text);
        }
        return out;
    }
    std::vector<std::u16string> menu_names() const
    {
        std::vector<std::u16string> names;
        for (auto const& item : screen->popup_menu().items())
            names.push_back(item.name);
        return names;
    }
    void choose_menu(std::u16string const& name)
    {
        auto const& items = screen->popup_menu().items();
        // The item is found by name because its position varies: Delete comes first for the user's
        // own templates and is absent for the defaults.
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].name == name) {
                screen->popup_menu().row_chosen(*screen->popup_menu().vlist(), int(i));
                // Returning at once avoids reading items after the choice has been handled.
                return;
            }
        }
        ADD_FAILURE() << "no menu item";
    }
    bool on_stack(Element const& element) const
    {
        for (auto const& entry : app->screens()) {
            if (entry.screen == &element)
                return true;
        }
        return false;
    }

    std::unique_ptr<PropertiesImpl> skin;
    RecordingOwner owner;
    std::unique_ptr<FormTemplates> screen;
};

TEST_F(TemplatesTest, LoadsTheUsersTemplatesBeforeTheDefaultOnes)
{
    struct Case {
        std::optional<std::u16string> stored;
        Texts templates;
        int user_count;
    };
    // An empty value counts as no templates, just as a missing one does. In "a//b/" the empty
    // middle piece is a template of its own, which makes three.
    Case const cases[] = {
        { std::nullopt, { u"x", u"y" }, 0 },
        { u"", { u"x", u"y" }, 0 },
        { u"a//b/", { u"a", u"", u"b", u"x", u"y" }, 3 },
        { u"/a", { u"", u"a", u"x", u"y" }, 2 },
    };
    for (auto const& c : cases) {
        FormTemplates& templates = open(c.stored);
        EXPECT_EQ(templates.templates(), c.templates);
        EXPECT_EQ(templates.user_count(), c.user_count);
        EXPECT_EQ(templates.list()->item_count(), int(c.templates.size()));
    }
}

TEST_F(TemplatesTest, WithoutDefaultTemplatesInTheLanguageTheKeyIsTheTemplate)
{
    set_language(*skin, "Send=Send\n");
    // The key has no slash, so it gives a single default.
    EXPECT_EQ(open(u"a").templates(), (Texts { u"a", u"DefaultTemplates" }));
}

TEST_F(TemplatesTest, OnlyTheUsersOwnTemplatesOfferDelete)
{
    open(u"a/b");
    show();
    Texts const own { u"Delete", u"Send", u"Cancel" };
    Texts const fixed { u"Send", u"Cancel" };
    // Rows 0 and 1 are the user's a and b, rows 2 and 3 the defaults x and y.
    std::pair<int, Texts> const cases[] = { { 0, own }, { 1, own }, { 2, fixed }, { 3, fixed } };
    for (auto const& [index, names] : cases) {
        screen->row_chosen(*screen->list(), index);
        EXPECT_EQ(menu_names(), names) << index;
        EXPECT_TRUE(on_stack(screen->popup_menu()));
        // Cancel closes the menu, so the next round starts without one on the stack.
        choose_menu(u"Cancel");
        EXPECT_FALSE(on_stack(screen->popup_menu()));
    }
}

TEST_F(TemplatesTest, DeletingFromTheMiddleKeepsEveryRowOnItsOwnTemplate)
{
    open(u"a/b/c");
    show();
    screen->row_chosen(*screen->list(), 1);
    choose_menu(u"Delete");
    // The frames give the list time to settle before its rows are read. Template c has moved from
    // index 2 to 1, so a row that kept its old index would show here.
    tick_frames(40);
    EXPECT_EQ(stored(), u"a/c");
    EXPECT_EQ(screen->templates(), (Texts { u"a", u"c", u"x", u"y" }));
    EXPECT_EQ(shown_rows(), (std::vector<std::pair<int, std::u16string>> { { 0, u"a" }, { 1, u"c" }, { 2, u"x" }, { 3, u"y" } }));
}

TEST_F(TemplatesTest, DeletingTheLastOwnTemplateDeletesTheValueAndLeavesTheDefaults)
{
    open(u"a");
    show();
    screen->row_chosen(*screen->list(), 0);
    choose_menu(u"Delete");
    // The value is removed, not left as an empty string.
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(screen->templates(), (Texts { u"x", u"y" }));
    EXPECT_EQ(screen->user_count(), 0);
    screen->row_chosen(*screen->list(), 0);
    EXPECT_EQ(menu_names(), (Texts { u"Send", u"Cancel" }));
    // A Delete that reaches the screen for a default template changes nothing.
    std::u16string title;
    std::vector<MenuItem> items;
    // The menu offers no Delete for row 0 now, so the handler is called directly. The row chosen
    // last is the default x, which has to survive.
    screen->on_menu(nullptr, u"Delete", title, items);
    EXPECT_EQ(screen->templates(), (Texts { u"x", u"y" }));
}

TEST_F(TemplatesTest, AddingPutsTheTextInFrontAndATypedSlashSplitsAtTheNextLoad)
{
    open(u"a");
    show();
    screen->edit()->set_text(u"p/q");
    screen->on_click(*screen->add_button(), ButtonEvent());
    tick_frames(40);
    EXPECT_EQ(stored(), u"p/q/a");
    // In memory the typed text is one template, so the user count is 2 although the stored value
    // would split into three.
    EXPECT_EQ(screen->templates(), (Texts { u"p/q", u"a", u"x", u"y" }));
    EXPECT_EQ(screen->user_count(), 2);
    EXPECT_EQ(screen->edit()->display_text(), u"");
    EXPECT_EQ(shown_rows().front(), (std::pair<int, std::u16string>(0, u"p/q")));
    EXPECT_EQ(shown_rows().at(1), (std::pair<int, std::u16string>(1, u"a")));

    // Reloading reads the registry again, and there the typed slash is no different from a
    // separator.
    screen->reload_skin(*skin);
    EXPECT_EQ(screen->templates(), (Texts { u"p", u"q", u"a", u"x", u"y" }));
}

TEST_F(TemplatesTest, AnEmptyAddAddsNothingButClearsTheEditAndTakesTheBoxDown)
{
    open(u"a");
    show();
    screen->edit()->take_focus();
    // The edit must really have the focus first, or its loss below would prove nothing.
    ASSERT_EQ(app->get_focused_edit(), screen->edit());
    screen->on_click(*screen->add_button(), ButtonEvent());
    EXPECT_EQ(app->get_focused_edit(), nullptr);
    EXPECT_EQ(screen->templates(), (Texts { u"a", u"x", u"y" }));
    EXPECT_EQ(stored(), u"a");
}

TEST_F(TemplatesTest, InsertModePutsTheTemplateIntoTheOpenChat)
{
    open(u"a/b");
    screen->set_insert_mode(true);
    show();
    // Row 3 is the default y. In insert mode the choice acts at once, without a menu, and the
    // owner is told to apply the text.
    screen->row_chosen(*screen->list(), 3);
    EXPECT_EQ(store->insert_text(), u"y");
    EXPECT_EQ(owner.applied, 1);
    EXPECT_FALSE(on_stack(*screen));
    EXPECT_FALSE(on_stack(screen->popup_menu()));
}

TEST_F(TemplatesTest, SendOpensTheContactPickerWithTheTemplateAndCloses)
{
    open(u"a/b");
    show();
    screen->row_chosen(*screen->list(), 1);
    choose_menu(u"Send");
    EXPECT_EQ(store->insert_text(), u"b");
    // The single false means one request, for one contact. The text waits in the store, and
    // apply_pending_text() is not called.
    EXPECT_EQ(owner.chooser, std::vector<bool> { false });
    EXPECT_EQ(owner.applied, 0);
    EXPECT_FALSE(on_stack(*screen));
    EXPECT_FALSE(on_stack(screen->popup_menu()));
    EXPECT_EQ(stored(), u"a/b");
}

TEST_F(TemplatesTest, CloseTakesTheScreenAway)
{
    open(u"a");
    show();
    screen->on_click(*screen->close_button(), ButtonEvent());
    EXPECT_FALSE(on_stack(*screen));
}

TEST_F(TemplatesTest, AHugeValueWithControlsAndLoneSurrogatesLoadsAndShows)
{
    std::u16string value;
    int slashes = 0;
    // A slash follows each 97 units, so a block is 98 long. 1020 blocks make 99960 units and the
    // last 40 form one more piece, 1021 templates in all.
    for (int i = 0; value.size() < 100000; ++i) {
        char16_t const units[] = { u'a', 0x0001, u'\t', u'\n', 0xD800, u'b', 0xDC00, 0x007F, 0xFFFF, 0x0008 };
        value += units[i % 10];
        if (i % 97 == 96) {
            value += u'/';
            ++slashes;
        }
    }
    value.resize(100000);
    // A slash at the end would add no piece, and the count of slashes + 1 would not hold.
    ASSERT_NE(value.back(), u'/');
    FormTemplates& templates = open(value);
    Texts expected;
    split_templates(value, expected);
    ASSERT_EQ(templates.user_count(), int(expected.size()));
    EXPECT_GT(templates.user_count(), 1000);
    EXPECT_EQ(templates.user_count(), slashes + 1);
    // Only the user's part is compared, since the defaults follow it.
    EXPECT_EQ(Texts(templates.templates().begin(), templates.templates().begin() + templates.user_count()), expected);
    show();
    EXPECT_FALSE(shown_rows().empty());
    RenderSurface surface(Size { 240, 320 });
    app->paint(surface);
    // Deleting one writes the rest back unchanged.
    screen->row_chosen(*screen->list(), 0);
    choose_menu(u"Delete");
    // Equality shows that controls and lone surrogates survive the way through the registry and
    // back.
    EXPECT_EQ(stored(), join_templates(Texts(expected.begin() + 1, expected.end()), expected.size() - 1));
}

TEST_F(TemplatesTest, ASkinLackingAChildThrowsNodeNotFoundNamingIt)
{
    for (char16_t const* child : { u"btnClose", u"btnAdd", u"list", u"edit" }) {
        NamedNodes named = menu_nodes();
        // Each node is taken by value, so children can be erased from it before it goes into the
        // skin.
        for (auto node : template_nodes()) {
            if (node.first == u"FormTemplates") {
                auto& children = node.second.children;
                // A child is recognised by its "id" string. One is removed per round, so the name
                // in the exception can be only that one.
                children.erase(std::remove_if(children.begin(), children.end(),
                                   [&](TestNode const& c) {
                                       for (auto const& [name, value] : c.strings) {
                                           if (name == u"id" && value == child)
                                               return true;
                                       }
                                       return false;
                                   }),
                    children.end());
            }
            named.push_back(node);
        }
        auto broken = load_skin(named);
        try {
            FormTemplates templates(*broken, owner);
            ADD_FAILURE() << "no exception";
        } catch (tolvar::NodeNotFound const& error) {
            EXPECT_EQ(error.child_id, child);
        }
    }
}

} // namespace
} // namespace screens_test
