/*
 * Builds the state a picker test runs on and drives the picker directly, without a message loop.
 * open_picker loads the store, compiles the skin and makes the picker; tap then feeds pen events,
 * and frame lays out and advances the animation. Both move the shared clock in `time`, so event
 * times never go back. The queries read two views: listed and index_of the filter's positions, row
 * and row_top the rows realised by the last layout.
 */
#include "picker_fixture.h"

#include "screen_skin.h"

#include <chat/screens/contact_filter.h>

#include <toolkit/controls/vlist_element.h>

namespace screen_test {

void PickerTest::SetUp()
{
    ChatStoreTest::SetUp();
    application = std::make_unique<Application>(u"Parvela");
}

void PickerTest::TearDown()
{
    // The picker was built on a reference to the skin and goes before it; the application, made
    // before the store and picker, goes last.
    picker.reset();
    skin.reset();
    close_store();
    application.reset();
    ChatStoreTest::TearDown();
}

CEOID PickerTest::add_contact(std::u16string const& name, std::vector<std::pair<CEPROPID, std::u16string>> const& phones)
{
    std::vector<device::ContactValue> values { device::ContactValue { PIMPR_FIRST_NAME, name, 0 } };
    for (auto const& [property, number] : phones)
        values.push_back(device::ContactValue { property, number, 0 });
    auto oid = device::add_contact(values);
    EXPECT_TRUE(oid.has_value());
    return oid.value_or(0);
}

void PickerTest::open_picker(bool multi, std::string const& skin_source)
{
    // A test that has already opened and filled the store keeps its own entries.
    if (!store) {
        open_store();
        store->load_all();
        store->sort_phone_index(false);
    }
    skin = compile_skin(device.host(u"\\Skins"), skin_source.empty() ? default_skin_source() : skin_source, "picker");
    ASSERT_TRUE(skin);
    picker = std::make_unique<FormContacts>(*skin, owner);
    picker->open(multi);
    frame();
}

void PickerTest::frame()
{
    picker->place_x(0, 240);
    picker->place_y(0, 320);
    picker->tick(0.02);
    // The tick can change the list, so a second layout brings the rows up to date for the next tap
    // or query.
    picker->place_x(0, 240);
    picker->place_y(0, 320);
    time += 20;
}

void PickerTest::tap(int x, int y)
{
    picker->on_pointer(PenEvent { x, y, time, 0, true, false });
    time += 50;
    picker->on_pointer(PenEvent { x, y, time, 0, false, false });
    time += 20;
}

std::vector<std::u16string> PickerTest::listed() const
{
    std::vector<std::u16string> names;
    for (std::size_t position : picker->filtered())
        names.push_back(shown_name(store->phone_index().entries().at(position)));
    return names;
}

ContactItem* PickerTest::row(int index) const
{
    for (auto const& realised : picker->list()->rows()) {
        if (realised->row_index() == index)
            return dynamic_cast<ContactItem*>(realised.get());
    }
    return nullptr;
}

int PickerTest::row_top(int index) const
{
    // Probes downwards one pixel at a time, so a row cut off by the list's upper edge gives its
    // first visible y; an unshown row gives -1.
    VListElement const& list = *picker->list();
    for (int y = list.y(); y < list.y() + list.height(); ++y) {
        ListRow const* hit = list.row_at(Point(100, y)).row;
        if (hit && hit->row_index() == index)
            return y;
    }
    return -1;
}

int PickerTest::index_of(std::u16string const& name) const
{
    std::vector<std::u16string> const names = listed();
    auto const it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int(it - names.begin());
}

} // namespace screen_test
