// The contact picker's filter as the user types:
//   picker_filter_key: the filter going from empty to one letter and from one to two over a phone
//     index of 3,000 entries (1,000 contacts with three numbers each, Latin and Cyrillic names),
//     each step to the new list count and ruler letters (no frame), against a plain loop that
//     lower-cases and searches the same names and numbers and builds the same letter list.
#include "bench_device.h"
#include "compare.h"

#include <chat/chats/chat_store.h>
#include <chat/screens/contact_filter.h>
#include <chat/screens/contact_picker_owner.h>
#include <chat/screens/form_contacts.h>

#include <toolkit/controls/vlist_element.h>
#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/skin/properties.h>

#include <foundation/path/path_macros.h>
#include <foundation/text/string_utils.h>

#include <device/com.h>
#include <device/control.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Times two filter steps, "a" and then "an", over a generated phone index. filter_key_ours types
// them into a real FormContacts, and filter_key_reference runs plain_filter twice over the entries
// of an index built the same way. Each function makes its own PickerState before its loop, so COM,
// the store and the skin stay outside the timing. A run that ends with nothing kept is reported as
// an error, so an empty result cannot pass for a fast one.
constexpr int contacts = 1000;

// PickerState picks names with i % 8 and (i / 8) % 6, so a table cut below eight first or six last
// names would be read past its end.
std::u16string const latin_first[] = { u"Anna", u"Boris", u"Ivan", u"Diana", u"Nikolai", u"Olga", u"Pavel", u"Sergei" };
std::u16string const cyrillic_first[] = { u"Анна", u"Борис", u"Иван", u"Дарья", u"Николай", u"Ольга", u"Павел", u"Сергей" };
std::u16string const latin_last[] = { u"Antonov", u"Smirnova", u"Kuznetsov", u"Andreeva", u"Popov", u"Novikova" };
std::u16string const cyrillic_last[] = { u"Антонов", u"Смирнова", u"Кузнецов", u"Андреева", u"Попов", u"Новикова" };
char16_t const* const labels[] = { u"mobile", u"home", u"business" };

// Writes the value from the right over a string of zeros: digits(42, 4) gives 0042. A value too
// wide loses its high digits, so digits(12345, 4) gives 2345.
std::u16string digits(int value, int width)
{
    std::u16string out(std::size_t(width), u'0');
    for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10)
        out[std::size_t(i)] = char16_t(u'0' + value % 10);
    return out;
}

class NoOwner : public ContactPickerOwner {
public:
    void choose_contact(ContactPhone const&) override { }
    void refresh_chat_screen() override { }
};

// COM, the chat store with the index, and the default skin of the build's install folder, on the
// run's own phone.
struct PickerState {
    PickerState()
    {
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
            throw std::runtime_error("no COM");
        std::filesystem::create_directories(device::host_path(expand_path(u"%app_path%")));
        std::filesystem::path const skins = device::host_path(u"\\Skins");
        std::filesystem::create_directories(skins);
        // copy_file throws when the target exists, so this needs a phone whose Skins folder does
        // not hold these files yet.
        for (auto const& entry : std::filesystem::directory_iterator(std::string(PARVELA_INSTALL_DIR) + "/skins/bin"))
            std::filesystem::copy_file(entry.path(), skins / entry.path().filename());
        store = std::make_unique<ChatStore>();
        for (int i = 0; i < contacts; ++i) {
            bool const cyrillic = i % 2 == 1;
            // For i = 11 this takes the Cyrillic tables at 3 and 1 and gives "Дарья Смирнова
            // 0011"; the number at the end keeps all names distinct.
            std::u16string const name = (cyrillic ? cyrillic_first : latin_first)[i % 8] + u" "
                + (cyrillic ? cyrillic_last : latin_last)[(i / 8) % 6] + u" " + digits(i, 4);
            // The kind is the digit after +79, so contact 11 with kind 2 gets 11 * 7 + 2 = 79 and
            // the number +79200000079, and no number repeats.
            for (int kind = 0; kind < 3; ++kind)
                store->add_phone_entry(ContactPhone(name, u"+79" + digits(kind, 1) + digits(i * 7 + kind, 8), labels[kind], i));
        }
        store->sort_phone_index(false);
        ScreenMetrics metrics;
        skin = std::make_unique<PropertiesImpl>(u"\\Skins\\default.skin", metrics);
        if (!skin->has_skin())
            throw std::runtime_error("the default skin does not load");
    }
    ~PickerState()
    {
        // Released by hand because members are destroyed only after this body, which would be
        // after CoUninitialize.
        skin.reset();
        store.reset();
        CoUninitialize();
    }
    PickerState(PickerState const&) = delete;
    PickerState& operator=(PickerState const&) = delete;

    // Declared first, so it is made before the store and the skin and outlives them.
    bench::BenchPhone phone;
    BuiltinNodeTypes types;
    std::unique_ptr<ChatStore> store;
    std::unique_ptr<PropertiesImpl> skin;
};

void filter_key_ours(benchmark::State& state)
{
    PickerState setup;
    NoOwner owner;
    FormContacts picker(*setup.skin, owner);
    picker.place_x(0, 240);
    picker.place_y(0, 320);
    picker.open(true);
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration must start from an empty filter, or the two letters would be added to the
        // "an" of the last one.
        picker.clear_filter();
        state.ResumeTiming();
        picker.on_char(u"a");
        picker.on_char(u"n");
        benchmark::DoNotOptimize(picker.list()->item_count());
        benchmark::DoNotOptimize(picker.ruler().letters().size());
    }
    if (picker.list()->item_count() == 0)
        state.SkipWithError("the filter kept nothing");
}

// The same two steps as a plain program would do them: the kept positions and the letters.
void plain_filter(PhoneList const& entries, std::u16string const& filter, std::vector<std::size_t>& kept,
    std::vector<std::u16string>& letters)
{
    kept.clear();
    letters.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::u16string const name = to_lower(entries[i].name);
        bool keep = false;
        // A name matches only where a word starts. In "ivan andreeva 0026" the filter "an" is
        // found at 2, after a "v", and passed over, then at 5, after the space, and kept.
        for (std::size_t at = name.find(filter); at != std::u16string::npos && !keep; at = name.find(filter, at + 1))
            keep = at == 0 || name[at - 1] == u' ';
        // A number may match at any position, and is searched only when the name did not match.
        if (!keep)
            keep = to_lower(entries[i].number).find(filter) != std::u16string::npos;
        if (!keep)
            continue;
        kept.push_back(i);
        std::u16string const& shown = entries[i].name.empty() ? entries[i].number : entries[i].name;
        std::u16string const letter = to_upper(shown.substr(0, 1));
        // Compares with the last letter only, so equal initials make one entry only when they
        // stand together in the sorted index.
        if (letters.empty() || letters.back() != letter)
            letters.push_back(letter);
    }
}

void filter_key_reference(benchmark::State& state)
{
    PickerState setup;
    PhoneList const& entries = setup.store->phone_index().entries();
    std::vector<std::size_t> kept;
    std::vector<std::u16string> letters;
    std::u16string typed;
    for (auto _ : state) {
        typed = u"a";
        // plain_filter expects a filter already in lower case, and each step scans all entries
        // again instead of narrowing the last result.
        plain_filter(entries, to_lower(typed), kept, letters);
        typed += u"n";
        plain_filter(entries, to_lower(typed), kept, letters);
        benchmark::DoNotOptimize(kept.size());
        benchmark::DoNotOptimize(letters.size());
    }
    if (kept.empty())
        state.SkipWithError("the filter kept nothing");
}

bench::Comparison const filter_key("picker_filter_key", filter_key_ours, filter_key_reference);

} // namespace
