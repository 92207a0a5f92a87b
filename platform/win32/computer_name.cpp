/*
 * Takes the name from the current machine's settings at each call and checks the room before
 * copying anything.
 */
#include "platform/win32/computer_name.h"

#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/last_error.h"
#include "platform/win32/machine_env.h"

namespace win32 {

BOOL GetComputerName(char* buffer, DWORD* size) {
    if (!buffer || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string& name = MachineEnv::current().settings().computerName;
    // The name "DESK" needs a *size of 5 and then reports 4; given 4, the call fails and asks for
    // 5.
    if (name.size() + 1 > *size) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

}  // namespace win32
