/*
 * Starts the program, times its stages in the log and turns the way it ends into an exit code.
 * WinMain first offers the command line to a running copy and stops there if one takes it;
 * otherwise run builds the application, then the controller, and stays in the message loop.
 * Exceptions from the building or the loop come back to WinMain, where the skin ones also pass
 * through forget_failing_skin before they are logged.
 */
#include "win_main.h"

#include <chat/screens/app_controller.h>

#include <toolkit/shell/application.h>
#include <toolkit/shell/screen_metrics.h>
#include <toolkit/shell/single_instance.h>
#include <toolkit/skin/skin_exceptions.h>

#include <foundation/log/log.h>
#include <foundation/path/path_text.h>
#include <foundation/registry/registry.h>
#include <foundation/text/string_utils.h>
#include <foundation/time/stopwatch.h>

#include <exception>
#include <string>

namespace {

std::u16string const program_name = u"Parvela";
char16_t const settings_key[] = u"HKEY_CURRENT_USER\\Software\\Quor\\Parvela";

int ms(MsStopwatch& stopwatch) { return int(stopwatch.lap()); }

// A skin that ended the run on the user's chosen skin would end every later start too: the choice
// goes, so the next start loads "default".
void forget_failing_skin()
{
    std::u16string chosen;
    // Read through a static function, because the controller has already been destroyed, or was
    // never fully built, when this runs.
    std::u16string const& ran_on = AppController::last_skin_file();
    if (ran_on.empty() || !reg_get_string(settings_key, u"Skin", chosen) || chosen.empty())
        return;
    // Case is ignored. If the run was on another skin file than the chosen one, the choice is not
    // to blame and stays.
    if (to_lower(base_name(ran_on)) != to_lower(chosen))
        return;
    reg_delete_value(settings_key, u"Skin");
    get_log() << u"WinMain: the skin " << chosen << u" ended the run, Skin deleted\n";
}

int skin_ended(std::u16string const& name, std::u16string const& text)
{
    forget_failing_skin();
    get_log() << u"WinMain: " << name << u" " << text << u"\n";
    return 1;
}

int run(std::u16string const& line, MsStopwatch& step, MsStopwatch& total)
{
    // Declared before the controller, so it is destroyed after it, also when an exception leaves
    // this function.
    Application application(program_name);
    application.set_gapi_input(false);
    application.use_gdi_display(false);
    application.use_direct_display(get_screen_metrics().orientation);
    get_log() << u"time2: " << ms(step) << u"\n";
    AppController controller(line);
    get_log() << u"time3:" << ms(step) << u"\n";
    get_log() << u"total_load_time:" << ms(total) << u"\n";
    application.run();
    return 0;
}

} // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR command_line, int)
{
    MsStopwatch step;
    MsStopwatch total;
    std::u16string const line = command_line ? std::u16string(command_line) : std::u16string();
    if (show_running_instance_open_bracket(line, program_name))
        return 0;
    get_log() << u"time1: " << ms(step) << u"\n";
    // Caught outside the controller's and the application's scope, so that both have gone, in
    // order, when the handler's line is written.
    try {
        return run(line, step, total);
    } catch (tolvar::NodeNotFound const& e) {
        return skin_ended(u"NodeNotFound", e.parent_id + u" " + e.child_id);
    } catch (tolvar::NodeNotFoundInSkin const& e) {
        return skin_ended(u"NodeNotFoundInSkin", e.name);
    } catch (tolvar::NodeNotRegistered const& e) {
        return skin_ended(u"NodeNotRegistered", e.type);
    } catch (tolvar::NodeAlreadyRegistered const& e) {
        return skin_ended(u"NodeAlreadyRegistered", e.type);
    } catch (std::exception const& e) {
        // Each char is widened to one UTF-16 unit without decoding, which is right for ASCII
        // texts.
        std::string const what = e.what();
        get_log() << u"WinMain: std::exception " << std::u16string(what.begin(), what.end()) << u"\n";
        return 1;
    }
}
