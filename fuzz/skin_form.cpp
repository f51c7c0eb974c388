// Arbitrary bytes as a skin file on the phone, loaded as the program loads it: a skin the reader
// takes must bind as a form, lay out and draw without a crash or a read outside its data, however
// its records are shared or nested.
#include "fuzz_device.h"

#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/graphics/render_surface.h>
#include <toolkit/skin/form.h>
#include <toolkit/skin/properties.h>
#include <toolkit/skin/skin_exceptions.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

namespace {

std::u16string const skin_path = u"\\fuzz.skin";

// The names of the seeds' forms.
char16_t const* const form_names[] = { u"FormSplash", u"FormChat", u"N000000", u"N000064", u"N000065", u"Shared" };

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::make_device("skin-form");
    // Registered for the whole run, as the application holds them.
    static BuiltinNodeTypes const types;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1 << 20)
        return 0;
    {
        std::ofstream file(device::host_path(skin_path), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<char const*>(data), std::streamsize(size));
    }
    PropertiesImpl properties(skin_path, ScreenMetrics {});
    if (!properties.has_skin())
        return 0;
    RenderSurface surface(Size(240, 320));
    for (char16_t const* name : form_names) {
        try {
            Form form;
            if (!form.bind_to_node(properties, name))
                continue;
            form.place_x(0, 240);
            form.place_y(0, 320);
            form.draw(surface, {});
        } catch (tolvar::NodeNotRegistered const&) {
            // A type the program does not register: the program ends there too.
        }
    }
    return 0;
}
