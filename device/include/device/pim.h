// The phone's contacts through the Pocket Outlook Object Model (POOM): the application object, the
// contacts folder, its items and their properties by id, change notices as window messages, and
// pimstore.dll's FindMatchingContact. Only what the program calls is declared.
#pragma once

#include <device/base.h>
#include <device/com.h>

// Object ids and property ids. A property id carries its value type in the low 16 bits.
using CEOID = DWORD;
using CEPROPID = DWORD;

constexpr WORD CEVT_I2 = 2;
constexpr WORD CEVT_I4 = 3;
constexpr WORD CEVT_R8 = 5;
constexpr WORD CEVT_BOOL = 11;
constexpr WORD CEVT_UI2 = 18;
constexpr WORD CEVT_UI4 = 19;
constexpr WORD CEVT_LPWSTR = 31;
constexpr WORD CEVT_FILETIME = 64;
constexpr WORD CEVT_BLOB = 65;
constexpr WORD CEVT_PIM_AUTO_I4 = 102;

constexpr WORD TypeFromPropID(CEPROPID id) { return static_cast<WORD>(id & 0xFFFF); }

struct CEBLOB {
    DWORD dwCount;
    BYTE* lpb;
};

union CEVALUNION {
    std::int16_t iVal;
    WORD uiVal;
    LONG lVal;
    ULONG ulVal;
    FILETIME filetime;
    LPWSTR lpwstr;
    CEBLOB blob;
    BOOL boolVal;
    double dblVal;
};

// One property value. wFlags carries CEDB_PROPNOTFOUND when the item has no such property; the
// value is then undefined.
struct CEPROPVAL {
    CEPROPID propid;
    WORD wLenData;
    WORD wFlags;
    CEVALUNION val;
};

// GetProps flags and value flags.
constexpr ULONG CEDB_ALLOWREALLOC = 0x00000001;
constexpr WORD CEDB_PROPNOTFOUND = 0x0100;

// Contact properties.
constexpr CEPROPID PIMPR_OID = 0x10000066;                        // CEVT_PIM_AUTO_I4: the item's oid
constexpr CEPROPID PIMPR_FOLDERNOTIFICATIONS = 0x10010013;        // CEVT_UI4, set on a folder
constexpr CEPROPID PIMPR_CATEGORIES = 0x101D001F;
constexpr CEPROPID PIMPR_FILEAS = 0x0080001F;
constexpr CEPROPID PIMPR_FIRST_NAME = 0x0082001F;
constexpr CEPROPID PIMPR_MIDDLE_NAME = 0x0083001F;
constexpr CEPROPID PIMPR_LAST_NAME = 0x0084001F;
constexpr CEPROPID PIMPR_SUFFIX = 0x0085001F;
constexpr CEPROPID PIMPR_NICKNAME = 0x0086001F;
constexpr CEPROPID PIMPR_COMPANY_NAME = 0x008A001F;
constexpr CEPROPID PIMPR_DEPARTMENT = 0x008B001F;
constexpr CEPROPID PIMPR_JOB_TITLE = 0x008C001F;
constexpr CEPROPID PIMPR_ASSISTANT_NAME = 0x008F001F;
constexpr CEPROPID PIMPR_EMAIL1_ADDRESS = 0x0090001F;
constexpr CEPROPID PIMPR_EMAIL2_ADDRESS = 0x0091001F;
constexpr CEPROPID PIMPR_EMAIL3_ADDRESS = 0x0092001F;
constexpr CEPROPID PIMPR_MOBILE_TELEPHONE_NUMBER = 0x0096001F;
constexpr CEPROPID PIMPR_BUSINESS_TELEPHONE_NUMBER = 0x0097001F;
constexpr CEPROPID PIMPR_BUSINESS2_TELEPHONE_NUMBER = 0x0098001F;
constexpr CEPROPID PIMPR_HOME_TELEPHONE_NUMBER = 0x0099001F;
constexpr CEPROPID PIMPR_HOME2_TELEPHONE_NUMBER = 0x009A001F;
constexpr CEPROPID PIMPR_BUSINESS_FAX_NUMBER = 0x009B001F;
constexpr CEPROPID PIMPR_HOME_FAX_NUMBER = 0x009C001F;
constexpr CEPROPID PIMPR_PAGER_NUMBER = 0x009D001F;
constexpr CEPROPID PIMPR_CAR_TELEPHONE_NUMBER = 0x009E001F;
constexpr CEPROPID PIMPR_RADIO_TELEPHONE_NUMBER = 0x009F001F;
constexpr CEPROPID PIMPR_COMPANY_TELEPHONE_NUMBER = 0x00A0001F;
constexpr CEPROPID PIMPR_ASSISTANT_TELEPHONE_NUMBER = 0x00A1001F;
constexpr CEPROPID PIMPR_WEB_PAGE = 0x00A7001F;
constexpr CEPROPID PIMPR_BUSINESS_ADDRESS_STREET = 0x00C1001F;
constexpr CEPROPID PIMPR_BUSINESS_ADDRESS_CITY = 0x00C2001F;
constexpr CEPROPID PIMPR_BUSINESS_ADDRESS_STATE = 0x00C3001F;
constexpr CEPROPID PIMPR_BUSINESS_ADDRESS_POSTAL_CODE = 0x00C4001F;
constexpr CEPROPID PIMPR_BUSINESS_ADDRESS_COUNTRY = 0x00C5001F;
constexpr CEPROPID PIMPR_HOME_ADDRESS_STREET = 0x00D1001F;
constexpr CEPROPID PIMPR_HOME_ADDRESS_CITY = 0x00D2001F;
constexpr CEPROPID PIMPR_HOME_ADDRESS_STATE = 0x00D3001F;
constexpr CEPROPID PIMPR_HOME_ADDRESS_POSTAL_CODE = 0x00D4001F;
constexpr CEPROPID PIMPR_HOME_ADDRESS_COUNTRY = 0x00D5001F;
constexpr CEPROPID PIMPR_BIRTHDAY = 0x00F00040;                   // CEVT_FILETIME

// PIMPR_FOLDERNOTIFICATIONS: which changes a folder posts to the window its application logged on
// with.
constexpr ULONG PIMFOLDERNOTIFICATION_LOCAL = 0x1;   // changes made in this process
constexpr ULONG PIMFOLDERNOTIFICATION_REMOTE = 0x2;  // changes made by other processes
constexpr ULONG PIMFOLDERNOTIFICATION_ALL = PIMFOLDERNOTIFICATION_LOCAL | PIMFOLDERNOTIFICATION_REMOTE;

// The notices, posted (never sent) with the item's oid as wParam and 0 as lParam.
constexpr UINT PIM_ITEM_CREATED_LOCAL = 0x8100;
constexpr UINT PIM_ITEM_DELETED_LOCAL = 0x8101;
constexpr UINT PIM_ITEM_CHANGED_LOCAL = 0x8102;
constexpr UINT PIM_ITEM_CREATED_REMOTE = 0x8105;
constexpr UINT PIM_ITEM_DELETED_REMOTE = 0x8106;
constexpr UINT PIM_ITEM_CHANGED_REMOTE = 0x8107;

// Default folders and item types.
constexpr int olFolderContacts = 10;
constexpr int olContactItem = 2;

// Results.
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);

// Class and interface ids.
constexpr CLSID CLSID_Application = { 0x05058F23, 0x20BE, 0x11D2, { 0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35 } };
constexpr IID IID_IPOutlookApp = { 0x05058F22, 0x20BE, 0x11D2, { 0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35 } };
constexpr IID IID_IPOutlookApp2 = { 0xAF7D0DC7, 0x3D35, 0x424B, { 0xAA, 0x60, 0x27, 0xA3, 0x8B, 0x8B, 0x62, 0x9E } };
constexpr IID IID_IItem = { 0xFB8998D0, 0x38F0, 0x4D12, { 0xAC, 0x56, 0x4E, 0xC8, 0xFC, 0xE9, 0xF3, 0xD5 } };
constexpr IID IID_IPOlItems2 = { 0x6E3DBE90, 0x5411, 0x11D3, { 0x8F, 0x39, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35 } };
constexpr IID IID_IFolder = { 0x7A1C8B30, 0x5E22, 0x4C71, { 0x9B, 0x0E, 0x51, 0x3D, 0x64, 0xA2, 0x10, 0x01 } };
constexpr IID IID_IPOutlookItemCollection = { 0x7A1C8B30, 0x5E22, 0x4C71, { 0x9B, 0x0E, 0x51, 0x3D, 0x64, 0xA2, 0x10, 0x02 } };

struct IFolder;
struct IItem;

// A property buffer protocol shared by IItem::GetProps and IPOlItems2::GetProps: the values come
// back in the order of the ids, each with its id; strings live in the same buffer after the values.
// With CEDB_ALLOWREALLOC the buffer is allocated on `heap` (the process heap when null) when *values
// is null, and reallocated there when *bytes is too small; *bytes is then the buffer's size. Without
// it the caller's buffer of *bytes must hold everything, else the call fails with
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) and *bytes is the size needed.

// An item (here a contact, or the contacts folder's own properties).
struct IItem : IUnknown {
    virtual HRESULT GetProps(const CEPROPID* ids, ULONG flags, WORD count, CEPROPVAL** values, ULONG* bytes,
        HANDLE heap) = 0;
    // Writes each value; on the contacts folder only PIMPR_FOLDERNOTIFICATIONS is writable.
    virtual HRESULT SetProps(ULONG flags, WORD count, CEPROPVAL* values) = 0;
    virtual HRESULT get_DefaultItemType(int* type) = 0;
    // The system's card of the item, read-only or for editing.
    virtual HRESULT Display(HWND parent) = 0;
    virtual HRESULT Edit(HWND parent) = 0;

protected:
    ~IItem() = default;
};

// A folder's items, in creation (oid) order; indexes are 1-based.
struct IPOutlookItemCollection : IUnknown {
    virtual HRESULT get_Count(int* count) = 0;

protected:
    ~IPOutlookItemCollection() = default;
};

// The same collection read by index without an object per item.
struct IPOlItems2 : IUnknown {
    virtual HRESULT GetProps(int index, const CEPROPID* ids, ULONG flags, WORD count, CEPROPVAL** values,
        ULONG* bytes, HANDLE heap) = 0;

protected:
    ~IPOlItems2() = default;
};

struct IFolder : IUnknown {
    virtual HRESULT get_Items(IPOutlookItemCollection** items) = 0;

protected:
    ~IFolder() = default;
};

// The application object. Logon with a window makes it the window that the folder notices reach;
// several application objects may be alive and logged on at once.
struct IPOutlookApp : IUnknown {
    virtual HRESULT Logon(HWND window) = 0;
    virtual HRESULT Logoff() = 0;
    virtual HRESULT GetDefaultFolder(int folder, IFolder** result) = 0;

protected:
    ~IPOutlookApp() = default;
};

struct IPOutlookApp2 : IPOutlookApp {
    // The item of that oid; flags must be 0.
    virtual HRESULT GetItemFromOidEx(CEOID oid, DWORD flags, IItem** item) = 0;

protected:
    ~IPOutlookApp2() = default;
};

// pimstore.dll "FindMatchingContact": the contact with a property matching `find`. With
// FMCF_FINDPHONE the phone properties are compared by their digits only: equal, or equal in their
// last 7 or more digits; among several contacts the lowest oid wins. S_OK with the item and the
// matching property id; no match, or a search string without a digit, gives E_FAIL and a null item.
constexpr DWORD FMCF_FINDPHONE = 0x00000001;
using FindMatchingContactProc = HRESULT (*)(IPOutlookApp* application, LPCWSTR find, DWORD flags, IItem** contact,
    CEPROPID* matched);
