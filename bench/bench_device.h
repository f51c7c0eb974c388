// The emulated phone of one benchmark run. Every benchmark that touches the device makes its own
// before anything else and keeps it for the run, so no benchmark sees what another left: no
// database, window, handle or process of an earlier run, whatever the order.
#pragma once

#include <string>

namespace bench {

// What a phone holds besides a new phone's files; the filled databases are made once per process
// on a phone of their own and copied into each phone that asks for them.
enum PhoneContents : unsigned {
    empty_phone = 0,
    sms_messages = 1, // the SMS store of sms_phone.h
    phone_contacts = 2, // the contacts of contacts_phone.h
    sms_long_chat = 4, // the SMS store of sms_phone.h's fill_long_chat_store (not with sms_messages)
};

// Made in a new temporary folder and selected, with the program installed at its usual path. On
// destruction the process's windows go, the root is deselected (the device drops what it keeps of
// it: connections, handles, the window directory's registration) and the folder is removed.
class BenchPhone {
public:
    explicit BenchPhone(unsigned contents = empty_phone);
    ~BenchPhone();
    BenchPhone(BenchPhone const&) = delete;
    BenchPhone& operator=(BenchPhone const&) = delete;

    std::string const& root() const { return m_root; }
    // The host path of the phone's system/NAME.
    std::string system_file(std::string const& name) const { return m_root + "/system/" + name; }

private:
    std::string m_root;
};

} // namespace bench
