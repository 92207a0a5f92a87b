/*
 * An auto-reset event that starts signaled serves as the lock, so a thread that nests a second
 * guard waits forever.
 */
#include "driver/core/enable_lock.h"

using namespace kern;

void initEnableLock(QLAdapter& a) {
    KeInitializeEvent(&a.enableLock, SynchronizationEvent, TRUE);
}

EnableGuard::EnableGuard(QLAdapter& a) : adapter_(a) {
    KeWaitForSingleObject(&adapter_.enableLock, Executive, KernelMode, FALSE, nullptr);
}

EnableGuard::~EnableGuard() {
    KeSetEvent(&adapter_.enableLock, 0, FALSE);
}
