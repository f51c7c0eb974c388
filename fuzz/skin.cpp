// Arbitrary bytes as a compiled skin: the check must refuse them or accept a skin whose every
// node, child and attribute can then be read without leaving the data.
#include <toolkit/skin/skin_image.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

char16_t const* const names[] = { u"", u"A", u"FormSplash", u"FormChat", u"id", u"type", u"text", u"font",
    u"design_size", u"\U0001F600" };

// Reads everything reachable from the record, at most a bounded number of records.
void walk(SkinImage const& image, SkinNodeRecord const* record, int& budget)
{
    if (!record || --budget < 0)
        return;
    for (int table = 0; table < skin_format::table_count; ++table) {
        for (char16_t const* name : names) {
            std::uint8_t const* entry = image.find_attribute(record, skin_format::AttributeTable(table), name);
            // The whole entry lies in the data.
            if (entry && (entry < image.data().data()
                    || entry + skin_format::entry_size[table] > image.data().data() + image.data().length()))
                __builtin_trap();
        }
    }
    for (int i = 0; i < image.child_count(record); ++i)
        walk(image, image.child(record, i), budget);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    SkinImage image(Blob(std::int32_t(size), data));
    if (!image.is_valid())
        return 0;
    int budget = 100000;
    for (char16_t const* name : names)
        walk(image, image.find_node(name), budget);
    return 0;
}
