// The control-panel interface between the control-panel host (control.exe)
// and an applet module's exported CPlApplet. The host sends the messages
// below in this order: CPL_INIT, CPL_GETCOUNT, CPL_INQUIRE per applet (then
// CPL_NEWINQUIRE where the applet left its name or icon dynamic), CPL_DBLCLK
// when the user opens one, CPL_STOP per applet and CPL_EXIT before the
// module is freed. The structures keep their 32-bit layouts: lData and the
// icon are 32-bit tokens, never host pointers.
#pragma once

#include <cstdint>

#include "platform/ui/types.h"

namespace win32 {

inline constexpr UINT CPL_INIT = 1;
inline constexpr UINT CPL_GETCOUNT = 2;
inline constexpr UINT CPL_INQUIRE = 3;
inline constexpr UINT CPL_SELECT = 4;
inline constexpr UINT CPL_DBLCLK = 5;
inline constexpr UINT CPL_STOP = 6;
inline constexpr UINT CPL_EXIT = 7;
inline constexpr UINT CPL_NEWINQUIRE = 8;

// CPL_INQUIRE's answer: 0 in idName/idInfo/idIcon (CPL_DYNAMIC_RES) asks the
// host to follow with CPL_NEWINQUIRE.
inline constexpr int CPL_DYNAMIC_RES = 0;

struct CPLINFO {
    int32_t idIcon = 0;
    int32_t idName = 0;
    int32_t idInfo = 0;
    uint32_t lData = 0;
};
static_assert(sizeof(CPLINFO) == 16);

struct NEWCPLINFOA {
    uint32_t dwSize = 0;
    uint32_t dwFlags = 0;
    uint32_t dwHelpContext = 0;
    uint32_t lData = 0;
    uint32_t hIcon = 0;  // token of an HICON of the applet's process
    char szName[32] = {};
    char szInfo[64] = {};
    char szHelpFile[128] = {};
};
static_assert(sizeof(NEWCPLINFOA) == 244);

// The applet's entry: lParam1 and lParam2 carry the message's numbers or a
// pointer to one of the structures above, within the process.
using APPLET_PROC = LONG (*)(HWND hwndCPl, UINT msg, LPARAM lParam1, LPARAM lParam2);

// An icon handle as the 32-bit token NEWCPLINFOA carries, and back.
inline uint32_t iconToken(HICON icon) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(icon));
}
inline HICON iconFromToken(uint32_t token) {
    return reinterpret_cast<HICON>(static_cast<uintptr_t>(token));
}

}  // namespace win32
