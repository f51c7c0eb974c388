// The persistent new-SMS notification: the system starts a command line (or wakes the running
// copy through it) whenever the count of unread SMS becomes non-zero. The platform functions are
// looked up by name in aygshell.dll at every call, so a phone without them only loses the
// notification.
#pragma once

#include <string>

// Registers `command` under the unique `name`, started as it is whenever
// HKEY_CURRENT_USER\System\State\Messages\SMS\Unread\Count changes to a value other than 0. True
// when registered now or already before under that name; false when aygshell.dll or its function
// is missing or the registration failed.
bool set_app_notification(std::u16string const& name, std::u16string const& command);

// Removes the registration of `name`. True when it was removed or there was none; false when
// aygshell.dll or its function is missing or the platform failed.
bool stop_app_notification(std::u16string const& name);
