// The shell's special folders (ceshell.dll, by ordinal) and storage cards (note_prj.dll, by ordinal).
#pragma once

#include <device/base.h>
#include <device/files.h>

constexpr int CSIDL_PROGRAMS = 2;
constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_FAVORITES = 6;
constexpr int CSIDL_STARTUP = 7;
constexpr int CSIDL_STARTMENU = 11;
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_WINDOWS = 36;
constexpr int CSIDL_PROGRAM_FILES = 38;

struct ITEMIDLIST;

// ceshell.dll ordinal 10: the item-id list of a special folder (freed with CoTaskMemFree).
using SpecialFolderLocationProc = HRESULT (*)(HWND owner, int csidl, ITEMIDLIST** list);
constexpr WORD CESHELL_SPECIAL_FOLDER_LOCATION = 10;
// ceshell.dll ordinal 11: the path of an item-id list into a buffer of MAX_PATH characters or more.
using PathFromIdListProc = BOOL (*)(const ITEMIDLIST* list, LPWSTR path);
constexpr WORD CESHELL_PATH_FROM_ID_LIST = 11;

// note_prj.dll ordinal 7: the first storage card (its folder name in cFileName); closed with FindClose.
using FindFirstFlashCardProc = HANDLE (*)(WIN32_FIND_DATAW* data);
constexpr WORD NOTE_PRJ_FIND_FIRST_FLASH_CARD = 7;
// note_prj.dll ordinal 8: the next storage card.
using FindNextFlashCardProc = BOOL (*)(HANDLE find, WIN32_FIND_DATAW* data);
constexpr WORD NOTE_PRJ_FIND_NEXT_FLASH_CARD = 8;
