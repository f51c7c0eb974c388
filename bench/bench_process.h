// A program that a benchmark runs on its phone in another process: started on the selected phone,
// and on destruction waited for (it was asked to end by then) and killed if it does not end
// within five seconds, so no benchmark leaves a process behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

class PhoneProcess {
public:
    // Starts the program with DEVICE_ROOT set to the selected phone; `channel` (when not -1) is its
    // file descriptor 3. Throws when it cannot start.
    explicit PhoneProcess(std::string const& program, int channel = -1);
    ~PhoneProcess();
    PhoneProcess(PhoneProcess const&) = delete;
    PhoneProcess& operator=(PhoneProcess const&) = delete;

    // Whether the process still runs (not yet reaped).
    bool running();

private:
    pid_t m_pid = -1;
};

// Runs the program with its arguments on the selected phone (its output dropped) and waits for
// its end; its exit code, -1 when a signal ended it. Throws when it cannot start.
int run_on_phone(std::string const& program, std::vector<std::string> args);

} // namespace bench
