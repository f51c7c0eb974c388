// The running copy that the handover benchmark hands its command line to: the program
// "BenchCopy" with its main window, until the window is closed.
#include <toolkit/shell/application.h>

int main()
{
    Application application(u"BenchCopy");
    application.run();
    return 0;
}
