// The open and save-as file dialogs. Modal; the choice comes from the user
// (the view) or, in tests, from the desktop's file-dialog responder. Every
// call is recorded with its title, filter, default extension, initial name,
// flags and owner (Desktop::fileDialogs).
#pragma once

#include "platform/ui/types.h"

namespace win32 {

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
inline constexpr DWORD OFN_LONGNAMES = 0x00200000;

struct OPENFILENAMEA {
    DWORD lStructSize = sizeof(OPENFILENAMEA);
    HWND hwndOwner = nullptr;
    HINSTANCE hInstance = nullptr;
    // Pairs of zero-terminated strings, ended by an empty one.
    const char* lpstrFilter = nullptr;
    DWORD nFilterIndex = 0;
    char* lpstrFile = nullptr;  // in: initial name; out: the chosen path
    DWORD nMaxFile = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
};

// TRUE with the path in lpstrFile; FALSE when cancelled, or when the path
// does not fit nMaxFile (CommDlgExtendedError then answers FNERR_BUFFERTOOSMALL).
BOOL GetSaveFileName(OPENFILENAMEA* ofn);
BOOL GetOpenFileName(OPENFILENAMEA* ofn);
inline constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
DWORD CommDlgExtendedError();

}  // namespace win32
