#include <foundation/lock/critical_section.h>

CriticalSection::CriticalSection()
    : m_section(std::make_unique<CRITICAL_SECTION>())
{
    InitializeCriticalSection(m_section.get());
}

CriticalSection::~CriticalSection()
{
    DeleteCriticalSection(m_section.get());
}

void CriticalSection::enter()
{
    EnterCriticalSection(m_section.get());
}

void CriticalSection::leave()
{
    LeaveCriticalSection(m_section.get());
}
