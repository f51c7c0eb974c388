// `device contacts add|change|remove|list`: the phone's own edits of its contacts, each posting
// the change notices to the programs whose contacts folder asked for them.
#include "phone_checks.h"
#include "verb.h"
#include "verb_text.h"

#include "../core/clock.h"
#include "../core/utf.h"

#include <device/pim_control.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>

namespace device::tool {
namespace {

// The named options, which are also the names `list` prints.
struct NamedProp {
    const char* name;
    CEPROPID id;
};
constexpr NamedProp k_named_props[] = {
    { "first", PIMPR_FIRST_NAME },
    { "middle", PIMPR_MIDDLE_NAME },
    { "last", PIMPR_LAST_NAME },
    { "company", PIMPR_COMPANY_NAME },
    { "mobile", PIMPR_MOBILE_TELEPHONE_NUMBER },
    { "business", PIMPR_BUSINESS_TELEPHONE_NUMBER },
    { "business2", PIMPR_BUSINESS2_TELEPHONE_NUMBER },
    { "home", PIMPR_HOME_TELEPHONE_NUMBER },
    { "home2", PIMPR_HOME2_TELEPHONE_NUMBER },
    { "car", PIMPR_CAR_TELEPHONE_NUMBER },
    { "radio", PIMPR_RADIO_TELEPHONE_NUMBER },
    { "company-phone", PIMPR_COMPANY_TELEPHONE_NUMBER },
    { "assistant-phone", PIMPR_ASSISTANT_TELEPHONE_NUMBER },
    { "business-fax", PIMPR_BUSINESS_FAX_NUMBER },
    { "home-fax", PIMPR_HOME_FAX_NUMBER },
    { "pager", PIMPR_PAGER_NUMBER },
    { "email1", PIMPR_EMAIL1_ADDRESS },
    { "email2", PIMPR_EMAIL2_ADDRESS },
    { "email3", PIMPR_EMAIL3_ADDRESS },
    { "web", PIMPR_WEB_PAGE },
    { "birthday", PIMPR_BIRTHDAY },
};

// The verb's usage, with every field name.
std::string const& usage_text()
{
    static std::string const text = [] {
        std::string fields;
        for (auto const& named : k_named_props)
            fields += std::string(fields.empty() ? "" : ", ") + named.name;
        return "add [--FIELD VALUE]... [--prop ID=VALUE]... | change OID [--FIELD VALUE]... | remove OID | list   "
               "the phone's contacts; FIELD is one of "
            + fields + " (birthday as YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS[.mmm], UTC)";
    }();
    return text;
}

constexpr char k_date_forms[] = "YYYY-MM-DD, YYYY-MM-DDTHH:MM:SS or YYYY-MM-DDTHH:MM:SS.mmm (UTC)";

std::optional<std::uint64_t> parse_number(std::string const& text)
{
    if (text.empty())
        return std::nullopt;
    try {
        std::size_t used = 0;
        auto value = std::stoull(text, &used, 0);
        if (used != text.size())
            return std::nullopt;
        return value;
    } catch (std::exception const&) {
        return std::nullopt;
    }
}

// "YYYY-MM-DD", "YYYY-MM-DDTHH:MM:SS" or with ".mmm", in UTC; or a FILETIME's count of 100 ns.
std::optional<std::int64_t> parse_filetime(std::string const& text)
{
    if (auto ticks = parse_number(text); ticks && *ticks <= 0x7FFFFFFFFFFFFFFFull)
        return static_cast<std::int64_t>(*ticks);
    SYSTEMTIME time {};
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    char tail = 0;
    int fields = std::sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u.%3u%c", &year, &month, &day, &hour, &minute, &second,
        &ms, &tail);
    bool whole = (fields == 3 && text.size() == 10) || (fields == 6 && text.size() == 19)
        || (fields == 7 && text.size() == 23);
    if (!whole)
        return std::nullopt;
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    time.wSecond = static_cast<WORD>(second);
    time.wMilliseconds = static_cast<WORD>(ms);
    std::int64_t ticks = 0;
    if (!detail::system_to_ticks(time, ticks))
        return std::nullopt;
    return ticks;
}

std::string filetime_text(std::int64_t ticks)
{
    SYSTEMTIME time {};
    if (!detail::ticks_to_system(ticks, time))
        return std::to_string(ticks);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02u.%03u", time.wYear, time.wMonth, time.wDay,
        time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
    return buffer;
}

std::optional<ContactValue> make_value(CEPROPID id, std::string const& text)
{
    ContactValue value { id, {}, 0 };
    switch (TypeFromPropID(id)) {
    case CEVT_LPWSTR:
        value.text = detail::to_utf16(text);
        return value;
    case CEVT_FILETIME:
        if (auto ticks = parse_filetime(text)) {
            value.number = *ticks;
            return value;
        }
        return std::nullopt;
    case CEVT_I2:
    case CEVT_UI2:
    case CEVT_I4:
    case CEVT_UI4:
    case CEVT_BOOL:
        if (auto number = parse_number(text); number && *number <= 0xFFFFFFFFu) {
            value.number = static_cast<std::int64_t>(*number);
            return value;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Why make_value refused the text for the property.
std::string value_error(std::string const& arg, CEPROPID id, std::string const& text)
{
    switch (TypeFromPropID(id)) {
    case CEVT_FILETIME:
        return "contacts: " + arg + " takes a date as " + k_date_forms + ", not '" + text + "'";
    case CEVT_I2:
    case CEVT_UI2:
    case CEVT_I4:
    case CEVT_UI4:
    case CEVT_BOOL:
        return "contacts: " + arg + " takes a number from 0 to 4294967295, not '" + text + "'";
    default:
        return "contacts: " + arg + ": a property of this type cannot be set from the tool";
    }
}

// The values of "--NAME VALUE" and "--prop ID=VALUE" arguments, or an error text.
std::optional<std::vector<ContactValue>> parse_values(Args const& args, std::size_t first, std::string& error)
{
    std::vector<ContactValue> values;
    for (std::size_t i = first; i < args.size(); ++i) {
        auto const& arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            error = "contacts: unexpected argument '" + arg + "': fields are given as --FIELD VALUE";
            return std::nullopt;
        }
        std::optional<CEPROPID> id;
        for (auto const& named : k_named_props) {
            if (arg.substr(2) == named.name)
                id = named.id;
        }
        if (!id && arg != "--prop") {
            error = "contacts: unknown field " + arg + ": " + usage_text().substr(usage_text().find("FIELD is one of ") + 16);
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = "contacts: " + arg + " needs a value";
            return std::nullopt;
        }
        auto text = args[++i];
        if (arg == "--prop") {
            auto equals = text.find('=');
            auto number = equals == std::string::npos ? std::nullopt : parse_number(text.substr(0, equals));
            if (!number || *number > 0xFFFFFFFFu || *number == PIMPR_OID) {
                error = "contacts: --prop takes ID=VALUE with a property id such as 0x0090001F, not '" + text + "'";
                return std::nullopt;
            }
            id = static_cast<CEPROPID>(*number);
            text = text.substr(equals + 1);
        }
        auto value = make_value(*id, text);
        if (!value) {
            error = value_error(arg, *id, text);
            return std::nullopt;
        }
        values.push_back(*value);
    }
    return values;
}

std::optional<CEOID> parse_oid(std::string const& text)
{
    auto number = parse_number(text);
    if (!number || *number == 0 || *number > 0x7FFFFFFF)
        return std::nullopt;
    return static_cast<CEOID>(*number);
}

std::string value_text(ContactValue const& value)
{
    switch (TypeFromPropID(value.id)) {
    case CEVT_LPWSTR:
        return escaped(value.text);
    case CEVT_FILETIME:
        return filetime_text(value.number);
    default:
        return std::to_string(value.number);
    }
}

std::string value_name(CEPROPID id)
{
    for (auto const& named : k_named_props) {
        if (named.id == id)
            return named.name;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(id));
    return buffer;
}

int list()
{
    auto contacts = list_contacts();
    if (!contacts)
        return failure(database_problem("contacts.db", false, "the contacts cannot be read"));
    for (auto const& contact : *contacts) {
        std::string line = std::to_string(contact.oid);
        for (auto const& value : contact.values)
            line += "\t" + value_name(value.id) + "=" + value_text(value);
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

// Why a change or removal of the contact failed.
std::string contact_problem(CEOID oid)
{
    auto contacts = list_contacts();
    bool known = contacts && std::any_of(contacts->begin(), contacts->end(), [oid](auto const& c) { return c.oid == oid; });
    if (contacts && !known)
        return "no contact " + std::to_string(oid) + " (`device contacts list` lists them)";
    return database_problem("contacts.db", true, "the contacts cannot be written");
}

int contacts(Args const& args)
{
    if (args.empty())
        return usage_error("contacts takes " + usage_text());
    auto const& action = args[0];
    std::string error;
    if (action == "list") {
        if (args.size() != 1)
            return usage_error("contacts list takes no arguments");
        return list();
    }
    if (action == "add") {
        auto values = parse_values(args, 1, error);
        if (!values)
            return usage_error(error);
        auto oid = add_contact(*values);
        if (!oid)
            return failure(database_problem("contacts.db", true, "the contacts cannot be written"));
        std::printf("%" PRIu32 "\n", *oid);
        return 0;
    }
    if (action == "change" || action == "remove") {
        auto oid = args.size() >= 2 ? parse_oid(args[1]) : std::nullopt;
        if (!oid)
            return usage_error("contacts " + action + " needs the contact's oid");
        bool done = false;
        if (action == "change") {
            auto values = parse_values(args, 2, error);
            if (!values)
                return usage_error(error);
            done = change_contact(*oid, *values);
        } else {
            if (args.size() != 2)
                return usage_error("contacts remove takes only the oid");
            done = remove_contact(*oid);
        }
        if (!done)
            return failure(contact_problem(*oid));
        std::printf("%s %" PRIu32 "\n", action == "change" ? "changed" : "removed", *oid);
        return 0;
    }
    return usage_error("contacts: unknown action '" + action + "': contacts takes add, change, remove or list");
}

Verb contacts_verb("contacts", usage_text().c_str(), contacts);

} // namespace
} // namespace device::tool
