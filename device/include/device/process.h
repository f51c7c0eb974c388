// Processes, the shell's start of programs and documents, and system parameters.
#pragma once

#include <device/base.h>
#include <device/window.h> // the SW_ show commands

HANDLE GetCurrentProcess();
// For the current process: ends it at once with the code, no destructors or exit handlers.
BOOL TerminateProcess(HANDLE process, UINT exit_code);

constexpr DWORD SEE_MASK_NOCLOSEPROCESS = 0x00000040;
constexpr DWORD SEE_MASK_FLAG_NO_UI = 0x00000400;

struct SHELLEXECUTEINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCWSTR lpClass;
    void* hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};

// Starts the program or document. The parameters are split into an argument vector the way the
// phone's programs split their command line (blanks, double quotes); no shell ever runs. A
// device program with no host program behind it is recorded in system/launched.log.
BOOL ShellExecuteEx(SHELLEXECUTEINFO* info);

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
// As on the phone, `command_line` holds the parameters only; with no `program` its first word
// (quoted or not) names the program. Starts or records as ShellExecuteEx does.
BOOL CreateProcessW(LPCWSTR program, LPCWSTR command_line, void* process_security, void* thread_security,
    BOOL inherit, DWORD flags, void* environment, LPCWSTR directory, void* startup, PROCESS_INFORMATION* info);

constexpr UINT SPI_GETPLATFORMTYPE = 257;
constexpr UINT SPI_GETOEMINFO = 258;
// SPI_GETPLATFORMTYPE: `param` is the buffer size in bytes, `data` a WCHAR buffer.
BOOL SystemParametersInfoW(UINT action, UINT param, void* data, UINT win_ini);

// Thread-local storage. An index from TlsAlloc names one slot in every thread of the process; each
// slot reads null until its thread stores a value. TlsAlloc works before the entry function (from
// static initialisers) and gives TLS_OUT_OF_INDEXES once all TLS_MINIMUM_AVAILABLE are taken.
// TlsGetValue and TlsSetValue check only that the index is below TLS_MINIMUM_AVAILABLE (else
// ERROR_INVALID_PARAMETER); TlsGetValue sets NO_ERROR, so a stored null is told from a failure.
constexpr DWORD TLS_MINIMUM_AVAILABLE = 64;
constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFF;
DWORD TlsAlloc();
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);
