#include "pim_fixture.h"

#include <device/com_control.h>

namespace pim_test {

std::vector<CEPROPID> const& contact_ids()
{
    static const std::vector<CEPROPID> ids = {
        PIMPR_OID, PIMPR_FIRST_NAME, PIMPR_LAST_NAME, PIMPR_COMPANY_NAME, PIMPR_MOBILE_TELEPHONE_NUMBER,
        PIMPR_BUSINESS_TELEPHONE_NUMBER, PIMPR_BUSINESS2_TELEPHONE_NUMBER, PIMPR_HOME_TELEPHONE_NUMBER,
        PIMPR_HOME2_TELEPHONE_NUMBER, PIMPR_CAR_TELEPHONE_NUMBER, PIMPR_RADIO_TELEPHONE_NUMBER,
        PIMPR_COMPANY_TELEPHONE_NUMBER, PIMPR_ASSISTANT_TELEPHONE_NUMBER, PIMPR_EMAIL1_ADDRESS, PIMPR_EMAIL2_ADDRESS,
        PIMPR_EMAIL3_ADDRESS, PIMPR_WEB_PAGE, PIMPR_MIDDLE_NAME, PIMPR_SUFFIX, PIMPR_NICKNAME, PIMPR_DEPARTMENT,
        PIMPR_JOB_TITLE, PIMPR_ASSISTANT_NAME, PIMPR_BUSINESS_FAX_NUMBER, PIMPR_HOME_FAX_NUMBER, PIMPR_PAGER_NUMBER,
        PIMPR_FILEAS, PIMPR_BIRTHDAY, PIMPR_CATEGORIES, PIMPR_BUSINESS_ADDRESS_STREET, PIMPR_BUSINESS_ADDRESS_CITY,
        PIMPR_BUSINESS_ADDRESS_POSTAL_CODE, PIMPR_BUSINESS_ADDRESS_STATE, PIMPR_BUSINESS_ADDRESS_COUNTRY,
        PIMPR_HOME_ADDRESS_STREET, PIMPR_HOME_ADDRESS_CITY, PIMPR_HOME_ADDRESS_POSTAL_CODE, PIMPR_HOME_ADDRESS_STATE,
        PIMPR_HOME_ADDRESS_COUNTRY,
    };
    return ids;
}

ContactValue text(CEPROPID id, std::u16string const& value) { return ContactValue { id, value, 0 }; }

void PoomTest::SetUp()
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    app = create_app();
    ASSERT_TRUE(app);
    ASSERT_EQ(app->Logon(nullptr), S_OK);
}

void PoomTest::TearDown()
{
    if (app)
        app->Logoff();
    app.reset();
    // Every object a test made is gone with its last reference.
    EXPECT_EQ(device::com_live_objects(), 0u);
    CoUninitialize();
}

Ref<IPOutlookApp> PoomTest::create_app()
{
    void* object = nullptr;
    if (CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp, &object) != S_OK)
        return nullptr;
    return Ref<IPOutlookApp>(static_cast<IPOutlookApp*>(object));
}

Ref<IPOutlookApp2> PoomTest::app2() { return query<IPOutlookApp2>(app.get(), IID_IPOutlookApp2); }

Ref<IFolder> PoomTest::contacts_folder(IPOutlookApp* application)
{
    IFolder* folder = nullptr;
    if (application->GetDefaultFolder(olFolderContacts, &folder) != S_OK)
        return nullptr;
    return Ref<IFolder>(folder);
}

Ref<IPOlItems2> PoomTest::indexed_items(IPOutlookApp* application)
{
    auto folder = contacts_folder(application);
    if (!folder)
        return nullptr;
    IPOutlookItemCollection* items = nullptr;
    if (folder->get_Items(&items) != S_OK)
        return nullptr;
    Ref<IPOutlookItemCollection> held(items);
    return query<IPOlItems2>(items, IID_IPOlItems2);
}

CEOID PoomTest::add(std::vector<ContactValue> const& values)
{
    auto oid = device::add_contact(values);
    EXPECT_TRUE(oid);
    return oid.value_or(0);
}

} // namespace pim_test
