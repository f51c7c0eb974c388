// COM basics: apartment initialisation and the task allocator.
#pragma once

#include <device/base.h>

constexpr DWORD COINIT_MULTITHREADED = 0;
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* memory);
