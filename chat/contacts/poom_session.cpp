// The POOM session: log-on, reading contacts, finding one by number, the contact card and the
// change notices.
#include <chat/contacts/contact_store.h>

#include <foundation/log/log.h>
#include <foundation/platform/library.h>
#include <foundation/time/stopwatch.h>

#include <device/heap.h>
#include <device/modules.h>

#include <utility>

namespace {

constexpr ULONG all_folder_notifications = PIMFOLDERNOTIFICATION_LOCAL | PIMFOLDERNOTIFICATION_REMOTE;
// Progress is reported for every contact but each 25th, from the first.
constexpr int progress_skip = 25;

// A property buffer that POOM allocates and grows on a heap, freed there at the end.
class PropBuffer {
public:
    explicit PropBuffer(HANDLE heap)
        : m_heap(heap)
    {
    }
    ~PropBuffer()
    {
        // No block exists until a property call has filled the buffer, so an unused one has
        // nothing to free.
        if (m_values)
            HeapFree(m_heap, 0, m_values);
    }
    // A copy would free the same block a second time.
    PropBuffer(PropBuffer const&) = delete;
    PropBuffer& operator=(PropBuffer const&) = delete;

    CEPROPVAL** values() { return &m_values; }
    CEPROPVAL const* get() const { return m_values; }
    // The buffer's size in, and the answer's size out.
    ULONG* bytes() { return &m_bytes; }
    ULONG size() const { return m_bytes; }

private:
    HANDLE m_heap;
    CEPROPVAL* m_values { nullptr };
    ULONG m_bytes { 0 };
};

template<typename T>
void** out_pointer(ComPtr<T>& pointer)
{
    return reinterpret_cast<void**>(pointer.out());
}

} // namespace

// Gives an empty application when creation or log-on fails. The pointer is dropped after a failed
// log-on, so the destructor does not call Logoff on a session that never began.
PoomApplication PoomApplication::create(HWND window)
{
    PoomApplication made;
    if (FAILED(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
            out_pointer(made.m_app)))
        || !made.m_app) {
        made.m_app.reset();
        return made;
    }
    if (FAILED(made.m_app->Logon(window)))
        made.m_app.reset();
    return made;
}

// The session held so far is logged off before the new one is taken over; without the self test an
// assignment to itself would end its own session. The move has to leave the other side empty, or
// its destructor would log off the session now held here.
PoomApplication& PoomApplication::operator=(PoomApplication&& other) noexcept
{
    if (this != &other) {
        log_off();
        m_app = std::move(other.m_app);
    }
    return *this;
}

PoomApplication::~PoomApplication() { log_off(); }

// Logoff needs the interface still held, so the release comes after it. A second call finds the
// pointer empty and does nothing.
void PoomApplication::log_off()
{
    if (m_app)
        m_app->Logoff();
    m_app.reset();
}

PoomSession::PoomSession(ContactStore& store)
    : m_store(store)
    , m_heap(GetProcessHeap())
    , m_application(PoomApplication::create(nullptr))
{
}

PoomSession::~PoomSession() = default;

// Builds a new log-on beside the current one and swaps it in only once the folder is found and the
// notices are set. On a false return the earlier log-on stays in use and the new one is logged off
// by its destructor. A folder that does not offer IItem is accepted as well, but then no notices
// are requested.
bool PoomSession::open_contacts(HWND window)
{
    m_window = window;
    PoomApplication fresh = PoomApplication::create(window);
    if (!fresh)
        return false;
    ComPtr<IFolder> folder;
    if (FAILED(fresh.get()->GetDefaultFolder(olFolderContacts, folder.out())) || !folder)
        return false;
    ComPtr<IItem> folder_item;
    if (SUCCEEDED(folder->QueryInterface(IID_IItem, out_pointer(folder_item))) && folder_item) {
        CEPROPVAL notices {};
        notices.propid = PIMPR_FOLDERNOTIFICATIONS;
        notices.val.ulVal = all_folder_notifications;
        if (FAILED(folder_item->SetProps(0, 1, &notices)))
            return false;
    }
    m_application = std::move(fresh);
    return true;
}

// A created contact is read first and passed on whole; if it cannot be read, the listener hears
// nothing. Deletions and changes carry only the id, so a listener that wants the new values has to
// load them itself. The logged time includes the listener's work.
LRESULT PoomSession::on_pim_notification(UINT message, WPARAM wparam, LPARAM)
{
    Stopwatch watch;
    auto const oid = static_cast<int32_t>(wparam);
    ContactListener& listener = m_store.listener();
    switch (message) {
    case PIM_ITEM_CREATED_LOCAL:
    case PIM_ITEM_CREATED_REMOTE: {
        Contact contact;
        contact.oid = oid;
        if (load_contact(contact))
            listener.on_contact_added(m_store, contact);
        get_log() << u"PIM_ITEM_CREATED_LOCAL = " << watch.elapsed() << u"\n";
        break;
    }
    case PIM_ITEM_DELETED_LOCAL:
    case PIM_ITEM_DELETED_REMOTE:
        listener.on_contact_removed(m_store, oid);
        get_log() << u"PIM_ITEM_DELETED_LOCAL = " << watch.elapsed() << u"\n";
        break;
    case PIM_ITEM_CHANGED_LOCAL:
    case PIM_ITEM_CHANGED_REMOTE:
        listener.on_contact_changed(m_store, oid);
        get_log() << u"PIM_ITEM_CHANGED_LOCAL = " << watch.elapsed() << u"\n";
        break;
    default:
        break;
    }
    return 0;
}

ComPtr<IPOutlookApp2> PoomSession::second_interface() const
{
    ComPtr<IPOutlookApp2> app;
    if (!m_application || FAILED(m_application.get()->QueryInterface(IID_IPOutlookApp2, out_pointer(app))))
        app.reset();
    return app;
}

// A failure before the assign leaves the vector as it was. After it there is one entry per item,
// and an unreadable item keeps its default Contact: a folder of 3 whose second item fails gives 3
// entries with a blank one at index 1.
void PoomSession::load_all_contacts(std::vector<Contact>& contacts)
{
    ComPtr<IPOutlookApp2> app = second_interface();
    if (!app)
        return;
    ComPtr<IFolder> folder;
    if (FAILED(app->GetDefaultFolder(olFolderContacts, folder.out())) || !folder)
        return;
    ComPtr<IPOutlookItemCollection> items;
    if (FAILED(folder->get_Items(items.out())) || !items)
        return;
    int count = 0;
    if (FAILED(items->get_Count(&count)))
        return;
    // A negative count would become a huge size in the cast below.
    if (count < 0)
        count = 0;
    ComPtr<IPOlItems2> indexed;
    if (FAILED(items->QueryInterface(IID_IPOlItems2, out_pointer(indexed))) || !indexed)
        return;

    contacts.assign(static_cast<std::size_t>(count), Contact());
    // One buffer serves the whole loop: CEDB_ALLOWREALLOC lets POOM enlarge it, and the next
    // answer overwrites the last.
    PropBuffer buffer(m_heap);
    for (int i = 0; i < count; ++i) {
        // The collection counts from 1, so entry 0 is item 1.
        HRESULT const result = indexed->GetProps(i + 1, contact_request, CEDB_ALLOWREALLOC, contact_request_size,
            buffer.values(), buffer.bytes(), m_heap);
        if (FAILED(result) || buffer.size() == 0)
            continue;
        fill_contact(buffer.get(), buffer.size(), contacts[static_cast<std::size_t>(i)]);
        if (i % progress_skip != 0)
            m_store.listener().on_load_progress(m_store, i, count);
    }
}

// The item must not be null. When the properties cannot be read the contact is left untouched.
bool PoomSession::get_contact_props(IItem* item, Contact& contact)
{
    PropBuffer buffer(m_heap);
    if (FAILED(item->GetProps(contact_request, CEDB_ALLOWREALLOC, contact_request_size, buffer.values(),
            buffer.bytes(), m_heap))
        || !buffer.get() || buffer.size() == 0)
        return false;
    fill_contact(buffer.get(), buffer.size(), contact);
    return true;
}

// The caller sets contact.oid beforehand. An id can also belong to a task or an appointment, so
// the item's type is tested before its properties are read.
bool PoomSession::load_contact(Contact& contact)
{
    ComPtr<IPOutlookApp2> app = second_interface();
    if (!app)
        return false;
    ComPtr<IItem> item;
    if (FAILED(app->GetItemFromOidEx(static_cast<CEOID>(contact.oid), 0, item.out())) || !item)
        return false;
    int type = 0;
    if (FAILED(item->get_DefaultItemType(&type)) || type != olContactItem)
        return false;
    return get_contact_props(item.get(), contact);
}

bool PoomSession::find_contact_by_phone(std::u16string const& number, Contact& contact)
{
    static Library pimstore(u"pimstore.dll");
    if (!pimstore.handle()) {
        get_log() << u"find_contact_by_phone: library not valid\n";
        return false;
    }
    auto const find = reinterpret_cast<FindMatchingContactProc>(GetProcAddressW(pimstore.handle(), u"FindMatchingContact"));
    if (!find) {
        get_log() << u"find_contact_by_phone: no function\n";
        return false;
    }
    // Without the contacts service there is nothing to search, and the call takes no null.
    if (!m_application)
        return false;
    ComPtr<IItem> item;
    CEPROPID matched = 0;
    // The test is for S_OK and not SUCCEEDED, so another success code also counts as no match.
    if (find(m_application.get(), number.c_str(), FMCF_FINDPHONE, item.out(), &matched) != S_OK || !item) {
        get_log() << u"find_contact_by_phone: bad result\n";
        return false;
    }
    return get_contact_props(item.get(), contact);
}

void PoomSession::open_contact_card(int32_t oid, bool edit)
{
    ComPtr<IPOutlookApp2> app = second_interface();
    if (!app)
        return;
    ComPtr<IItem> item;
    if (FAILED(app->GetItemFromOidEx(static_cast<CEOID>(oid), 0, item.out())) || !item)
        return;
    if (edit)
        item->Edit(nullptr);
    else
        item->Display(nullptr);
}

// The session receives a store still under construction, so its constructor may keep the reference
// but must not call through it.
ContactStore::ContactStore(ContactListener& listener)
    : m_listener(listener)
    , m_poom(std::make_unique<PoomSession>(*this))
{
}

ContactStore::~ContactStore() = default;
