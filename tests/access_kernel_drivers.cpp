/*
 * Joins a fake miniport to the TestDriver that gUilMiniportDriver points to. The pointer is read
 * at each attach, so it must be set before an adapter starts.
 */
#include "tests/access_kernel_drivers.h"

using namespace kern;

namespace accesstest {

TestDriver* gUilMiniportDriver = nullptr;

namespace {

struct UilMiniport : fakedriver::Miniport {
    fakedriver::Driver* attach(NDIS_HANDLE, NDIS_HANDLE, NDIS_STATUS& status) override {
        status = NDIS_STATUS_FAILURE;
        return gUilMiniportDriver;
    }
};

UilMiniport gMiniport;

}  // namespace

NTSTATUS UilMiniportEntry(DRIVER_OBJECT* object, UNICODE_STRING* registryPath) {
    return fakedriver::enterMiniport(gMiniport, object, registryPath);
}

}  // namespace accesstest
