// The application object: logon with or without a window, the contacts folder and items by oid.
#include "objects.h"
#include "pim_classes.h"

#include "../core/state.h"

#include <atomic>
#include <unistd.h>

namespace device::pim {
namespace {

std::atomic<std::int64_t> g_next_app { 1 };

} // namespace

void Session::publish(ContactsDb& db)
{
    auto pid = static_cast<std::int64_t>(::getpid());
    if (logged_on && window && folder_notices != 0) {
        db.set_notice_window(
            NoticeWindow { pid, app, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window)), folder_notices });
    } else {
        db.drop_notice_window(pid, app);
    }
}

AppRef::AppRef(Application& application) : m_application(application) { m_application.AddRef(); }
AppRef::~AppRef() { m_application.Release(); }

HRESULT create_application(REFIID iid, void** object)
{
    auto* application = new Application();
    HRESULT result = application->QueryInterface(iid, object);
    application->Release();
    return result;
}

Application::Application() { m_session.app = g_next_app++; }

Application::~Application()
{
    // Released without Logoff: its window takes no more notices.
    std::lock_guard guard(m_session.lock);
    m_session.logged_on = false;
    if (m_session.window && m_session.folder_notices != 0) {
        if (auto db = ContactsDb::current())
            m_session.publish(*db);
    }
}

void* Application::find_interface(REFIID iid)
{
    if (iid == IID_IPOutlookApp)
        return static_cast<IPOutlookApp*>(this);
    if (iid == IID_IPOutlookApp2) {
        if (detail::enter("IPOutlookApp::QueryInterface(IPOutlookApp2)"))
            return nullptr;
        return static_cast<IPOutlookApp2*>(this);
    }
    return nullptr;
}

bool Application::logged_on()
{
    std::lock_guard guard(m_session.lock);
    return m_session.logged_on;
}

HRESULT Application::Logon(HWND window)
{
    if (detail::enter("IPOutlookApp::Logon"))
        return E_FAIL;
    auto db = ContactsDb::current();
    if (!db)
        return E_FAIL;
    std::lock_guard guard(m_session.lock);
    m_session.logged_on = true;
    m_session.window = window;
    m_session.publish(*db);
    return S_OK;
}

HRESULT Application::Logoff()
{
    if (detail::enter("IPOutlookApp::Logoff"))
        return E_FAIL;
    std::lock_guard guard(m_session.lock);
    if (!m_session.logged_on)
        return S_OK;
    m_session.logged_on = false;
    if (auto db = ContactsDb::current())
        m_session.publish(*db);
    m_session.window = nullptr;
    return S_OK;
}

HRESULT Application::GetDefaultFolder(int folder, IFolder** result)
{
    if (!result)
        return E_POINTER;
    *result = nullptr;
    if (detail::enter("IPOutlookApp::GetDefaultFolder"))
        return E_FAIL;
    if (!logged_on())
        return E_FAIL;
    // Only the contacts are kept on this phone.
    if (folder != olFolderContacts)
        return E_INVALIDARG;
    *result = new Folder(*this);
    return S_OK;
}

HRESULT Application::GetItemFromOidEx(CEOID oid, DWORD flags, IItem** item)
{
    if (!item)
        return E_POINTER;
    *item = nullptr;
    if (detail::enter("IPOutlookApp2::GetItemFromOidEx"))
        return E_FAIL;
    if (flags != 0)
        return E_INVALIDARG;
    if (!logged_on())
        return E_FAIL;
    auto db = ContactsDb::current();
    if (!db)
        return E_FAIL;
    if (!db->exists(oid))
        return E_INVALIDARG;
    *item = new ContactItem(*this, oid);
    return S_OK;
}

} // namespace device::pim
