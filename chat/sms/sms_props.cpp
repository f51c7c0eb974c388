#include <chat/sms/sms_props.h>

#include <foundation/log/log.h>
#include <foundation/text/number.h>
#include <foundation/text/string_utils.h>
#include <foundation/time/time_zone.h>

namespace {

std::u16string decimal(ULONG value) { return format_int64(static_cast<std::int64_t>(value)); }

} // namespace

MapiBuffer<SPropValue> get_prop(IMAPIProp* object, ULONG tag, HRESULT& result)
{
    SPropTagArray tags { 1, { tag } };
    ULONG count = 0;
    MapiBuffer<SPropValue> values;
    result = object->GetProps(&tags, MAPI_UNICODE, &count, values.out());
    if (result != S_OK || count == 0 || !values || values->ulPropTag != tag)
        return {};
    return values;
}

bool get_message_flags(IMessage* message, std::uint32_t& flags)
{
    HRESULT result = S_OK;
    auto value = get_prop(message, PR_MESSAGE_FLAGS, result);
    if (!value) {
        get_log() << u"error PR_MESSAGE_FLAGS, code" << result << u"\n";
        return false;
    }
    flags = static_cast<std::uint32_t>(value->Value.l);
    return true;
}

bool get_time_tag(IMessage* message, ULONG tag, FileTime& time)
{
    HRESULT result = S_OK;
    auto value = get_prop(message, tag, result);
    if (!value) {
        get_log() << u"error in get_time_tag " << decimal(tag) << u"\n";
        return false;
    }
    time = utc_to_local_time(FileTime(value->Value.ft));
    return true;
}

bool get_text_tag(IMessage* message, ULONG tag, std::u16string& text)
{
    HRESULT result = S_OK;
    auto value = get_prop(message, tag, result);
    if (!value || !value->Value.lpszW) {
        get_log() << u"error in get_text_tag " << decimal(tag) << u"\n";
        return false;
    }
    text.assign(value->Value.lpszW);
    // Most texts have no carriage return: they are taken as they are.
    if (text.find(u'\r') != std::u16string::npos)
        text = remove_chars(text, u"\r");
    return true;
}

void set_unicode_property(IMessage* message)
{
    GUID set = PS_MAPI;
    MAPINAMEID name {};
    name.lpguid = &set;
    name.ulKind = MNID_STRING;
    name.Kind.lpwstrName = const_cast<LPWSTR>(u"SMS:Unicode");
    MAPINAMEID* names[] = { &name };
    MapiBuffer<SPropTagArray> tags;
    message->GetIDsFromNames(1, names, MAPI_CREATE, tags.out());
    if (!tags || tags->cValues < 1 || PROP_TYPE(tags->aulPropTag[0]) == PT_ERROR)
        return;
    SPropValue value {};
    value.ulPropTag = PROP_TAG(PT_BOOLEAN, PROP_ID(tags->aulPropTag[0]));
    value.Value.b = 1;
    message->SetProps(1, &value, nullptr);
}
