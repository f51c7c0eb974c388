// skin_switch: a choice in the Skin submenu (handle_skin_menu of "Skin#night", then "Skin#default"
// on the next repetition) and the reload broadcast over the screens that exist (a test form on the
// splash node, the popup menu and the About screen), against loading the same skin into a fresh
// PropertiesImpl and constructing the same screens on it once. The installed skins and language
// files lie in the run's phone's install folder.
#include "bench_device.h"
#include "compare.h"
#include "programs/controls_choice.h"

#include <chat/screens/about_container.h>
#include <toolkit/controls/skin_choice.h>
#include <toolkit/elements/builtin_node_types.h>
#include <toolkit/menu/form_popup_menu.h>
#include <toolkit/shell/screen_metrics.h>

#include <foundation/path/path_macros.h>

#include <device/control.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

struct NoMenu : MenuListener {
    void on_menu(void*, std::u16string const&, std::u16string&, std::vector<MenuItem>&) override { }
};

// Every screen that binds the program's skin so far.
struct Screens {
    explicit Screens(PropertiesImpl& properties)
        : form(properties)
        , menu(nullptr, properties, &listener, u"Menu", u"MenuElement")
        , about(properties, u"1.22")
    {
    }
    NoMenu listener;
    controls_choice::ChoiceForm form;
    FormPopupMenu menu;
    AboutContainer about;
};

// The run's phone with the install folder's skins and language files.
class SwitchPhone {
public:
    SwitchPhone()
    {
        std::filesystem::path const app = device::host_path(expand_path(u"%app_path%"));
        std::filesystem::create_directories(app / "skins" / "bin");
        for (auto const& entry : std::filesystem::directory_iterator(std::string(PARVELA_INSTALL_DIR) + "/skins/bin"))
            std::filesystem::copy_file(entry.path(), app / "skins" / "bin" / entry.path().filename());
        for (char const* language : { "english.lng", "russian.lng" })
            std::filesystem::copy_file(std::filesystem::path(PARVELA_INSTALL_DIR) / language, app / language);
    }

private:
    bench::BenchPhone m_phone;
};

std::u16string const skin_names[] = { u"night", u"default" };

void switch_ours(benchmark::State& state)
{
    SwitchPhone phone;
    BuiltinNodeTypes types;
    PropertiesImpl live;
    if (!load_startup_language(live, u"Parvela") || !load_startup_skin(live, u"Parvela", u""))
        throw std::runtime_error("the installed skin does not load");
    Screens screens(live);
    std::vector<MenuItem> items;
    int next = 0;
    for (auto _ : state) {
        if (!handle_skin_menu(live, u"Parvela", u"Skin#" + skin_names[next], items, u"MenuElement"))
            throw std::runtime_error("the skin choice failed");
        live.send_reload_skin();
        next = 1 - next;
    }
}

void switch_reference(benchmark::State& state)
{
    SwitchPhone phone;
    BuiltinNodeTypes types;
    int next = 0;
    for (auto _ : state) {
        PropertiesImpl fresh(u"%app_path%/skins/bin/" + skin_names[next] + u".skin", get_screen_metrics());
        if (!fresh.has_skin() || !fresh.reload(u"%app_path%/english.lng"))
            throw std::runtime_error("the installed skin does not load");
        Screens screens(fresh);
        benchmark::DoNotOptimize(&screens);
        next = 1 - next;
    }
}

bench::Comparison const skin_switch("skin_switch", switch_ours, switch_reference);

} // namespace
