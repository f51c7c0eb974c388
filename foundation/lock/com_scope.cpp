#include <foundation/lock/com_scope.h>

#include <device/com.h>

void co_uninitialize()
{
    CoUninitialize();
}
