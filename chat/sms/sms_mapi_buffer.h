// Owners of MAPI's buffers: one freed with MAPIFreeBuffer, a row set freed with FreeProws.
#pragma once

#include <chat/sms/sms_com_ptr.h>

#include <device/mapi.h>

template<typename T>
void free_mapi_buffer(T* buffer)
{
    MAPIFreeBuffer(buffer);
}

template<typename T>
using MapiBuffer = MapiOwner<T, free_mapi_buffer<T>>;
using RowSet = MapiOwner<SRowSet, FreeProws>;
