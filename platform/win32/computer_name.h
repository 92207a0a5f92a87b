// GetComputerName: the machine's name, from its settings (machine_env.h,
// "computername").
//
// Rules the callers may rely on:
// - *size is in: the buffer's size in bytes; out: the name's length without
//   the terminating zero on success.
// - A buffer too small for the name and its zero: FALSE, last error
//   ERROR_BUFFER_OVERFLOW (111), *size = the bytes needed with the zero, and
//   nothing written. Null arguments: FALSE, ERROR_INVALID_PARAMETER (87).
// - Does not block.
#pragma once

#include "platform/win32/types.h"

namespace win32 {

inline constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

BOOL GetComputerName(char* buffer, DWORD* size);

}  // namespace win32
