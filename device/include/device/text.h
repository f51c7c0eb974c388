// Code pages and letter case. The ANSI code page of the device is Windows-1252.
#pragma once

#include <device/base.h>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD WC_COMPOSITECHECK = 0x00000200;

// Windows-1252 for CP_ACP (unmappable characters become the default character, '?'), UTF-8 for
// CP_UTF8. A count of -1 includes the terminator. With out_bytes 0 the size needed is returned.
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count, char* out,
    int out_bytes, const char* default_char, BOOL* used_default);
int MultiByteToWideChar(UINT code_page, DWORD flags, const char* bytes, int byte_count, LPWSTR out,
    int out_chars);

// Simple (one unit to one unit) case mapping of the Basic Multilingual Plane.
DWORD CharLowerBuffW(LPWSTR text, DWORD length);
DWORD CharUpperBuffW(LPWSTR text, DWORD length);
