// The phone's contacts over POOM: reading them with a fixed list of properties, finding one by
// phone number, showing the system's card, and turning POOM's change notices (window messages)
// into calls of a ContactListener. Main thread only, inside the thread's COM apartment.
#pragma once

#include <chat/contacts/contact.h>
#include <chat/sms/sms_com_ptr.h>

#include <toolkit/shell/contact_notifier.h>

#include <device/pim.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The properties read for every contact: the oid, first and last name, company, then the fields
// of types 0 to 34 (phones 0 to 8).
constexpr WORD contact_request_size = 39;
extern CEPROPID const contact_request[contact_request_size];

// Fills the contact from a GetProps answer of the request, `bytes` long. A value counts only when
// it is the requested property with its requested type, is found, and (for a text) lies within
// the answer; anything else is absent.
void fill_contact(CEPROPVAL const* values, ULONG bytes, Contact& contact);

class ContactStore;

// A logged-on POOM application object; logged off when released or replaced.
class PoomApplication {
public:
    PoomApplication() = default;
    // Creates one; null when the class cannot be made. Logged on with the window.
    static PoomApplication create(HWND window);
    PoomApplication(PoomApplication&& other) noexcept = default;
    PoomApplication& operator=(PoomApplication&& other) noexcept;
    ~PoomApplication();

    IPOutlookApp* get() const { return m_app.get(); }
    explicit operator bool() const { return static_cast<bool>(m_app); }

private:
    void log_off();

    ComPtr<IPOutlookApp> m_app;
};

class PoomSession : public ContactNotifier {
public:
    // Logs on without a window; a failure leaves no application and every read finds nothing.
    explicit PoomSession(ContactStore& store);
    ~PoomSession() override;
    PoomSession(PoomSession const&) = delete;
    PoomSession& operator=(PoomSession const&) = delete;

    // A second application logged on with the window, asking its contacts folder for local and
    // remote notices, takes the first one's place. False, keeping the old one, when it fails.
    bool open_contacts(HWND window) override;
    // The six item notices reach the listener; everything else is ignored. Always 0.
    LRESULT on_pim_notification(UINT message, WPARAM wparam, LPARAM lparam) override;

    // Every contact of the folder in POOM's order; one that cannot be read stays default. The list
    // is left as it was when the folder cannot be read.
    void load_all_contacts(std::vector<Contact>& contacts);
    // Reads the contact whose oid is set.
    bool load_contact(Contact& contact);
    // The contact whose phone matches the number, through pimstore.dll.
    bool find_contact_by_phone(std::u16string const& number, Contact& contact);
    // The system's card of the contact; failures are silent.
    void open_contact_card(int32_t oid, bool edit);

    HWND window() const { return m_window; }

private:
    ComPtr<IPOutlookApp2> second_interface() const;
    bool get_contact_props(IItem* item, Contact& contact);

    ContactStore& m_store;
    HWND m_window { nullptr };
    HANDLE m_heap { nullptr };
    PoomApplication m_application;
};

class ContactStore {
public:
    explicit ContactStore(ContactListener& listener);
    ~ContactStore();
    ContactStore(ContactStore const&) = delete;
    ContactStore& operator=(ContactStore const&) = delete;

    PoomSession& poom() { return *m_poom; }
    ContactListener& listener() { return m_listener; }

private:
    ContactListener& m_listener;
    std::unique_ptr<PoomSession> m_poom;
};
