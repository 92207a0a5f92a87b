// The process's handle table: HANDLE values are opaque tokens (multiples of
// 4, never 0 or INVALID_HANDLE_VALUE) for the objects the stand-ins open:
// files and devices here, other kinds of object where their areas add them.
//
// Rules the callers may rely on:
// - A token stays valid until CloseHandle; a token is not given again while
//   its object is open.
// - CloseHandle of a token that is not open (or INVALID_HANDLE_VALUE, or
//   null) returns FALSE with ERROR_INVALID_HANDLE (6) and harms nothing.
// - An object lives while its handle is open or a call on it still runs:
//   closing a handle during a call that waits ends the object when the call
//   returns.
// - Each handle belongs to the program that opened it (process_tasks.h);
//   when an in-process program ends, its handles close.
// - The table is safe to use from several threads; no call blocks.
#pragma once

#include <memory>

#include "platform/win32/process_tasks.h"
#include "platform/win32/types.h"

namespace win32 {

// What a handle stands for. Each kind derives from it.
class KernelObject {
  public:
    virtual ~KernelObject() = default;
};

// A new handle for the object; INVALID_HANDLE_VALUE (ERROR_TOO_MANY_OPEN_FILES)
// when the table is full.
HANDLE insertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> lookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> lookupHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(lookupHandle(handle));
}

BOOL CloseHandle(HANDLE handle);

// Closes every handle the program opened (its end, killed or not).
void closeProcessHandles(ProcessId process);

}  // namespace win32
