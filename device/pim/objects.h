// POOM's objects over contacts.db: the application, the contacts folder (also an item, for its
// notification setting), its items collection and the contact items. Internal to device/.
#pragma once

#include "../core/com_object.h"
#include "contacts_db.h"

#include <device/pim.h>

#include <memory>
#include <mutex>

namespace device::pim {

// What an application object and everything it handed out share: the logon and its window.
struct Session {
    std::mutex lock;
    std::int64_t app { 0 };   // unique in this process
    bool logged_on { false };
    HWND window { nullptr };
    ULONG folder_notices { 0 };

    // Records or drops this session's notice window in contacts.db as the logon and flags say.
    void publish(ContactsDb& db);
};

class Application;

// A reference to the application that an object it handed out keeps, as COM objects keep their
// parents alive.
class AppRef {
public:
    explicit AppRef(Application& application);
    ~AppRef();
    AppRef(AppRef const&) = delete;
    AppRef& operator=(AppRef const&) = delete;

    Application& operator*() const { return m_application; }
    Application* operator->() const { return &m_application; }

private:
    Application& m_application;
};

class Application final : public detail::ComObject<IPOutlookApp2> {
public:
    Application();
    ~Application() override;

    HRESULT Logon(HWND window) override;
    HRESULT Logoff() override;
    HRESULT GetDefaultFolder(int folder, IFolder** result) override;
    HRESULT GetItemFromOidEx(CEOID oid, DWORD flags, IItem** item) override;

    Session& session() { return m_session; }
    bool logged_on();

private:
    void* find_interface(REFIID iid) override;

    Session m_session;
};

class Folder final : public detail::ComObject<IFolder>, public IItem {
public:
    explicit Folder(Application& application) : m_application(application) { }

    HRESULT QueryInterface(REFIID iid, void** object) override { return ComObject::QueryInterface(iid, object); }
    ULONG AddRef() override { return ComObject::AddRef(); }
    ULONG Release() override { return ComObject::Release(); }

    HRESULT get_Items(IPOutlookItemCollection** items) override;

    HRESULT GetProps(const CEPROPID* ids, ULONG flags, WORD count, CEPROPVAL** values, ULONG* bytes,
        HANDLE heap) override;
    HRESULT SetProps(ULONG flags, WORD count, CEPROPVAL* values) override;
    HRESULT get_DefaultItemType(int* type) override;
    HRESULT Display(HWND parent) override;
    HRESULT Edit(HWND parent) override;

private:
    void* find_interface(REFIID iid) override;

    AppRef m_application;
};

class Items final : public detail::ComObject<IPOutlookItemCollection>, public IPOlItems2 {
public:
    explicit Items(Application& application) : m_application(application) { }

    HRESULT QueryInterface(REFIID iid, void** object) override { return ComObject::QueryInterface(iid, object); }
    ULONG AddRef() override { return ComObject::AddRef(); }
    ULONG Release() override { return ComObject::Release(); }

    HRESULT get_Count(int* count) override;
    HRESULT GetProps(int index, const CEPROPID* ids, ULONG flags, WORD count, CEPROPVAL** values, ULONG* bytes,
        HANDLE heap) override;

private:
    void* find_interface(REFIID iid) override;

    AppRef m_application;
};

class ContactItem final : public detail::ComObject<IItem> {
public:
    ContactItem(Application& application, CEOID oid) : m_application(application), m_oid(oid) { }

    HRESULT GetProps(const CEPROPID* ids, ULONG flags, WORD count, CEPROPVAL** values, ULONG* bytes,
        HANDLE heap) override;
    HRESULT SetProps(ULONG flags, WORD count, CEPROPVAL* values) override;
    HRESULT get_DefaultItemType(int* type) override;
    HRESULT Display(HWND parent) override;
    HRESULT Edit(HWND parent) override;

    CEOID oid() const { return m_oid; }

private:
    void* find_interface(REFIID iid) override;
    HRESULT show(const char16_t* verb);

    AppRef m_application;
    CEOID m_oid;
};

// Reads a contact's values for the ids asked into the caller's buffer (the shared GetProps).
HRESULT get_contact_props(CEOID oid, const CEPROPID* ids, ULONG flags, WORD count, CEPROPVAL** values,
    ULONG* bytes, HANDLE heap);


} // namespace device::pim
