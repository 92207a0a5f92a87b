// Mutexes, named ones machine-wide: every process of the machine directory
// sees one name space, as the processes of one Windows session did.
//
// Rules the callers may rely on:
// - CreateMutex(security, initialOwner, name): names compare exactly (case
//   counts). A name that exists already, in this process or another of the
//   machine, gives a handle to it, not owned whatever initialOwner says, and
//   the last error ERROR_ALREADY_EXISTS (183); a new one sets the last error
//   to 0 and is owned by the calling thread when initialOwner is TRUE. A
//   null name makes a mutex of its own. A name exists while any process
//   holds a handle to it; a process that ends, killed too, lets go of its
//   handles (in-process programs: process_tasks.h).
// - Ownership: WaitForSingleObject (waits.h) takes a mutex that no thread of
//   this process owns (a thread that owns it already takes it once more);
//   ReleaseMutex gives one back, and a thread that does not own it gets
//   FALSE with ERROR_NOT_OWNER (288). Threads of other processes do not
//   take part in ownership: across processes a name only tells that it
//   exists.
// - Handles that are no mutex: ERROR_INVALID_HANDLE (6). A machine
//   directory whose mutex folder cannot be made: null with the Win32 error
//   of the host's.
// - CreateMutex does not wait on the scheduler; it may block briefly on the
//   host while another process of the machine creates one.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/waits.h"

namespace win32 {

struct SECURITY_ATTRIBUTES;

HANDLE CreateMutex(SECURITY_ATTRIBUTES* security, BOOL initialOwner, const char* name);
BOOL ReleaseMutex(HANDLE mutex);

}  // namespace win32
