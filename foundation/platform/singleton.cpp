#include <foundation/platform/singleton.h>

#include <foundation/log/fatal.h>

void singleton_already_instantiated()
{
    fatal_error(u"Singleton::Singleton()", u"Singleton is already instantiated");
}
