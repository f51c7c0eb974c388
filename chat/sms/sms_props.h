// Reading and writing single properties of a message. A property counts as missing when
// GetProps gives anything but S_OK (MAPI_W_ERRORS_RETURNED included), no value, or a value of
// another tag; each failure is logged.
#pragma once

#include <chat/sms/sms_mapi_buffer.h>

#include <foundation/time/file_time.h>

#include <device/mapi.h>

#include <string>

// One property as GetProps (MAPI_UNICODE) gives it; none when missing. `result` is the call's.
MapiBuffer<SPropValue> get_prop(IMAPIProp* object, ULONG tag, HRESULT& result);

// Logs "error PR_MESSAGE_FLAGS, code" + the result when missing.
bool get_message_flags(IMessage* message, std::uint32_t& flags);
// The store's UTC time as local time, with the bias in force at that time. Logs "error in get_time_tag " + the tag when missing.
bool get_time_tag(IMessage* message, ULONG tag, FileTime& time);
// The text without carriage returns. Logs "error in get_text_tag " + the tag when missing.
bool get_text_tag(IMessage* message, ULONG tag, std::u16string& text);
// Sets the named property "SMS:Unicode" (PS_MAPI) to TRUE, made when needed; failures are silent.
void set_unicode_property(IMessage* message);

