#include "bench_device.h"

#include "contacts_phone.h"
#include "sms_phone.h"

#include <device/control.h>
#include <device/window_control.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace bench {
namespace {

std::string new_folder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "parvela-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a device root for a benchmark");
    return pattern;
}

void remove_folder(std::string const& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

struct Prepared {
    PhoneContents kind;
    char const* file; // in system/
    void (*fill)();
};

Prepared const prepared_files[] = {
    { sms_messages, "messages.db", fill_sms_store },
    { phone_contacts, "contacts.db", fill_contacts },
    { sms_long_chat, "messages.db", fill_long_chat_store },
};

// The phones the filled databases were made on, once each per process; removed at exit. Only
// files are left of them by then (the device let go of each phone when it was filled).
class PreparedPhones {
public:
    ~PreparedPhones()
    {
        for (auto const& [kind, root] : m_roots)
            remove_folder(root);
    }

    // The root of the phone that holds the filled database, made when first asked for.
    std::string const& root(Prepared const& prepared)
    {
        auto found = m_roots.find(prepared.kind);
        if (found != m_roots.end())
            return found->second;
        std::string const root = new_folder();
        try {
            if (!device::init_root(root))
                throw std::runtime_error("cannot make the phone of " + std::string(prepared.file));
            device::set_root(root);
            prepared.fill();
            device::set_root({}); // closes the database, so the copies are whole
        } catch (...) {
            device::set_root({});
            remove_folder(root);
            throw;
        }
        return m_roots.emplace(prepared.kind, root).first->second;
    }

private:
    std::map<PhoneContents, std::string> m_roots;
};

PreparedPhones& prepared_phones()
{
    static PreparedPhones phones;
    return phones;
}

// system/NAME of `from` over that of `to`, with SQLite's files beside it.
void copy_database(std::string const& from, std::string const& to, std::string const& name)
{
    namespace fs = std::filesystem;
    for (char const* suffix : { "", "-wal", "-shm" }) {
        fs::path const source = fs::path(from) / "system" / (name + suffix);
        fs::path const target = fs::path(to) / "system" / (name + suffix);
        std::error_code ignored;
        fs::remove(target, ignored);
        if (fs::exists(source))
            fs::copy_file(source, target);
    }
}

} // namespace

BenchPhone::BenchPhone(unsigned contents)
{
    for (Prepared const& prepared : prepared_files) {
        if (contents & prepared.kind)
            prepared_phones().root(prepared);
    }
    m_root = new_folder();
    try {
        if (!device::init_root(m_root))
            throw std::runtime_error("cannot make a device root for a benchmark");
        for (Prepared const& prepared : prepared_files) {
            if (contents & prepared.kind)
                copy_database(prepared_phones().root(prepared), m_root, prepared.file);
        }
    } catch (...) {
        remove_folder(m_root);
        throw;
    }
    device::set_root(m_root);
    device::set_module_path(u"\\Program Files\\Quor\\Parvela\\Parvela.exe");
}

BenchPhone::~BenchPhone()
{
    device::destroy_process_windows();
    device::set_root({});
    remove_folder(m_root);
}

} // namespace bench
