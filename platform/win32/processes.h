// Processes: the running one's pseudo handle.
#pragma once

#include "platform/win32/types.h"

namespace win32 {

// The pseudo handle that stands for the calling process in the calls that
// take one (OpenProcessToken); it needs no CloseHandle.
inline HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}

}  // namespace win32
