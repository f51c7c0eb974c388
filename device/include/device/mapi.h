// The phone's messaging (cemapi): sessions, message stores, folders, messages and their tables.
// Only what the program calls is declared. Writes are immediate: there is no SaveChanges.
#pragma once

#include <device/base.h>
#include <device/com.h>

using SCODE = LONG;
using ULONG_PTR = std::uintptr_t;

// Property tags: the type in the low 16 bits, the id in the high 16 bits.
constexpr ULONG PROP_TAG(ULONG type, ULONG id) { return id << 16 | type; }
constexpr ULONG PROP_TYPE(ULONG tag) { return tag & 0xFFFF; }
constexpr ULONG PROP_ID(ULONG tag) { return tag >> 16; }

constexpr ULONG PT_UNSPECIFIED = 0x0000;
constexpr ULONG PT_LONG = 0x0003;
constexpr ULONG PT_ERROR = 0x000A;
constexpr ULONG PT_BOOLEAN = 0x000B;
constexpr ULONG PT_UNICODE = 0x001F;
constexpr ULONG PT_SYSTIME = 0x0040;
constexpr ULONG PT_BINARY = 0x0102;

constexpr ULONG PR_ENTRYID = 0x0FFF0102;
constexpr ULONG PR_DISPLAY_NAME = 0x3001001F;
constexpr ULONG PR_ROWID = 0x30000003;

// The store's folders.
constexpr ULONG PR_CE_IPM_INBOX_ENTRYID = 0x81060102;
constexpr ULONG PR_CE_IPM_DRAFTS_ENTRYID = 0x81040102;
constexpr ULONG PR_IPM_SENTMAIL_ENTRYID = 0x35E40102;
constexpr ULONG PR_IPM_OUTBOX_ENTRYID = 0x35E20102;
constexpr ULONG PR_IPM_SUBTREE_ENTRYID = 0x35E00102;

// Messages.
constexpr ULONG PR_SUBJECT = 0x0037001F;
constexpr ULONG PR_MESSAGE_CLASS = 0x001A001F;
constexpr ULONG PR_MESSAGE_FLAGS = 0x0E070003;
constexpr ULONG PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
constexpr ULONG PR_LAST_MODIFICATION_TIME = 0x30080040;
constexpr ULONG PR_SENDER_NAME = 0x0C1A001F;
constexpr ULONG PR_SENDER_EMAIL_ADDRESS = 0x0C1F001F;
constexpr ULONG PR_MSG_STATUS = 0x0E170003;
constexpr ULONG PR_PROOF_OF_DELIVERY_REQUESTED = 0x0C12000B;

// Recipients.
constexpr ULONG PR_EMAIL_ADDRESS = 0x3003001F;
constexpr ULONG PR_ADDRTYPE = 0x3002001F;
constexpr ULONG PR_RECIPIENT_TYPE = 0x0C150003;
constexpr LONG MAPI_TO = 1;

constexpr ULONG MSGFLAG_READ = 0x01;
constexpr ULONG MSGFLAG_UNSENT = 0x08;
constexpr ULONG MSGFLAG_FROMME = 0x20;

// Call flags.
constexpr ULONG MAPI_MODIFY = 0x00000001;
constexpr ULONG MAPI_CREATE = 0x00000002;
constexpr ULONG MAPI_UNICODE = 0x80000000;
constexpr ULONG MODRECIP_ADD = 0x00000002;

// Object types of OpenEntry.
constexpr ULONG MAPI_FOLDER = 3;
constexpr ULONG MAPI_MESSAGE = 5;

// Results.
constexpr HRESULT MAPI_W_ERRORS_RETURNED = 0x00040380;
constexpr HRESULT MAPI_W_PARTIAL_COMPLETION = 0x00040680;
constexpr HRESULT MAPI_E_CALL_FAILED = E_FAIL;
constexpr HRESULT MAPI_E_NOT_ENOUGH_MEMORY = E_OUTOFMEMORY;
constexpr HRESULT MAPI_E_INVALID_PARAMETER = E_INVALIDARG;
constexpr HRESULT MAPI_E_INTERFACE_NOT_SUPPORTED = E_NOINTERFACE;
constexpr HRESULT MAPI_E_NO_SUPPORT = static_cast<HRESULT>(0x80040102);
constexpr HRESULT MAPI_E_INVALID_ENTRYID = static_cast<HRESULT>(0x80040107);
constexpr HRESULT MAPI_E_NOT_FOUND = static_cast<HRESULT>(0x8004010F);
constexpr HRESULT MAPI_E_LOGON_FAILED = static_cast<HRESULT>(0x80040111);
constexpr HRESULT MAPI_E_INVALID_BOOKMARK = static_cast<HRESULT>(0x80040405);
constexpr HRESULT MAPI_E_NOT_INITIALIZED = static_cast<HRESULT>(0x80040605);
constexpr HRESULT MAPI_E_NO_RECIPIENTS = static_cast<HRESULT>(0x80040607);

// Property values. One value of the type its tag names; PT_ERROR values carry an SCODE.
struct SBinary {
    ULONG cb;
    BYTE* lpb;
};

union PropValueUnion {
    LONG l;
    unsigned short b;
    FILETIME ft;
    LPWSTR lpszW;
    SBinary bin;
    SCODE err;
    LONGLONG li;
};

struct SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    PropValueUnion Value;
};

// Counted arrays: allocated with room for cValues (cRows, cEntries) elements.
struct SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[1];
};
constexpr std::size_t CbNewSPropTagArray(ULONG count) { return offsetof(SPropTagArray, aulPropTag) + count * sizeof(ULONG); }

struct SPropProblem {
    ULONG ulIndex;
    ULONG ulPropTag;
    SCODE scode;
};
struct SPropProblemArray {
    ULONG cProblem;
    SPropProblem aProblem[1];
};

struct SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    SPropValue* lpProps;
};
struct SRowSet {
    ULONG cRows;
    SRow aRow[1];
};
constexpr std::size_t CbNewSRowSet(ULONG rows) { return offsetof(SRowSet, aRow) + rows * sizeof(SRow); }

struct ADRENTRY {
    ULONG ulReserved1;
    ULONG cValues;
    SPropValue* rgPropVals;
};
struct ADRLIST {
    ULONG cEntries;
    ADRENTRY aEntries[1];
};
constexpr std::size_t CbNewADRLIST(ULONG entries) { return offsetof(ADRLIST, aEntries) + entries * sizeof(ADRENTRY); }

struct SBinaryArray {
    ULONG cValues;
    SBinary* lpbin;
};
using ENTRYLIST = SBinaryArray;

// An entry id: cb opaque bytes.
struct ENTRYID {
    BYTE abFlags[4];
    BYTE ab[1];
};

// Named properties.
constexpr ULONG MNID_ID = 0;
constexpr ULONG MNID_STRING = 1;
struct MAPINAMEID {
    GUID* lpguid;
    ULONG ulKind;
    union {
        LONG lID;
        LPWSTR lpwstrName;
    } Kind;
};
constexpr GUID PS_MAPI = { 0x00020328, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

constexpr GUID IID_IMAPISession = { 0x00020300, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
constexpr GUID IID_IMAPITable = { 0x00020301, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
constexpr GUID IID_IMAPIProp = { 0x00020303, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
constexpr GUID IID_IMsgStore = { 0x00020306, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
constexpr GUID IID_IMessage = { 0x00020307, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
constexpr GUID IID_IMAPIContainer = { 0x0002030B, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
constexpr GUID IID_IMAPIFolder = { 0x0002030C, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };

// Buffers handed out by MAPI, and those the caller builds for it. MAPIFreeBuffer accepts null.
SCODE MAPIAllocateBuffer(ULONG size, void** buffer);
ULONG MAPIFreeBuffer(void* buffer);
// Frees every row's values and the row set.
void FreeProws(SRowSet* rows);

// Tables are snapshots in a stable order: the rows present when the table was made, less those
// deleted since. QueryRows returns up to `count` rows from the current position and moves past them.
using BOOKMARK = ULONG;
constexpr BOOKMARK BOOKMARK_BEGINNING = 0;

struct IMAPITable : IUnknown {
    virtual HRESULT GetRowCount(ULONG flags, ULONG* count) = 0;
    // Past the end is no error: the position is the end and the next QueryRows gives no rows.
    virtual HRESULT SeekRow(BOOKMARK origin, LONG rows, LONG* rows_sought) = 0;
    virtual HRESULT QueryRows(LONG count, ULONG flags, SRowSet** rows) = 0;

protected:
    ~IMAPITable() = default;
};

struct IMAPIProgress;

struct IMAPIProp : IUnknown {
    // A property the object lacks comes back as PT_ERROR (MAPI_E_NOT_FOUND) in its place, and the
    // call returns MAPI_W_ERRORS_RETURNED. The values are one buffer for MAPIFreeBuffer.
    virtual HRESULT GetProps(SPropTagArray* tags, ULONG flags, ULONG* count, SPropValue** values) = 0;
    virtual HRESULT SetProps(ULONG count, SPropValue* values, SPropProblemArray** problems) = 0;
    virtual HRESULT GetIDsFromNames(ULONG count, MAPINAMEID** names, ULONG flags, SPropTagArray** tags) = 0;

protected:
    ~IMAPIProp() = default;
};

struct IMAPIContainer : IMAPIProp {
    // The default columns: PR_ENTRYID first.
    virtual HRESULT GetContentsTable(ULONG flags, IMAPITable** table) = 0;

protected:
    ~IMAPIContainer() = default;
};

struct IMessage : IMAPIProp {
    virtual HRESULT GetRecipientTable(ULONG flags, IMAPITable** table) = 0;
    virtual HRESULT ModifyRecipients(ULONG flags, ADRLIST* recipients) = 0;
    virtual HRESULT SubmitMessage(ULONG flags) = 0;

protected:
    ~IMessage() = default;
};

struct IMAPIFolder : IMAPIContainer {
    virtual HRESULT CreateMessage(LPCIID iid, ULONG flags, IMessage** message) = 0;
    virtual HRESULT DeleteMessages(ENTRYLIST* messages, ULONG_PTR ui_param, IMAPIProgress* progress, ULONG flags) = 0;

protected:
    ~IMAPIFolder() = default;
};

struct IMsgStore : IMAPIProp {
    // Opens a folder or a message of this store; `iid` null gives its own interface.
    virtual HRESULT OpenEntry(ULONG id_size, ENTRYID* id, LPCIID iid, ULONG flags, ULONG* object_type,
        IUnknown** object) = 0;

protected:
    ~IMsgStore() = default;
};

struct IMAPISession : IUnknown {
    // One row per message store: PR_ENTRYID, PR_DISPLAY_NAME.
    virtual HRESULT GetMsgStoresTable(ULONG flags, IMAPITable** table) = 0;
    virtual HRESULT OpenMsgStore(ULONG_PTR ui_param, ULONG id_size, ENTRYID* id, LPCIID iid, ULONG flags,
        IMsgStore** store) = 0;
    virtual HRESULT Logoff(ULONG_PTR ui_param, ULONG flags, ULONG reserved) = 0;

protected:
    ~IMAPISession() = default;
};

HRESULT MAPIInitialize(void* init);
void MAPIUninitialize();
HRESULT MAPILogonEx(ULONG_PTR ui_param, LPWSTR profile, LPWSTR password, ULONG flags, IMAPISession** session);
