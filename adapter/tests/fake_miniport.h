// The kernel side of the fake drivers: a serialized NDIS miniport whose
// adapters answer OID_UIL_REQUEST with a fakedriver::Driver, and the query
// function a driver registers with the request relay on 98 and ME. Every
// other identifier is NDIS_STATUS_NOT_SUPPORTED; sets, resets and sends do
// nothing.
//
// A request is answered at once, or, where the miniport's pends() says so,
// later from a work item completed with NdisMQueryInformationComplete, as
// the real driver answers.
#pragma once

#include <cstdint>
#include <span>

#include "adapter/tests/fake_driver.h"
#include "platform/kernel/ndis.h"

namespace fakedriver {

class Miniport {
  public:
    virtual ~Miniport() = default;
    // At an adapter's Initialize, its configuration context at hand: the
    // driver that answers for it, or null to fail Initialize with status.
    virtual Driver* attach(kern::NDIS_HANDLE miniport, kern::NDIS_HANDLE configContext,
                           kern::NDIS_STATUS& status) = 0;
    // At its Halt, once nothing more reaches the driver.
    virtual void detach(Driver*) {}
    // Whether this request is answered later from a work item.
    virtual bool pends(std::span<const uint8_t>) const { return true; }
    // Registered as NDIS 5.1 where the edition takes it, else 5.0.
    bool try51 = false;
    // The wrapper is terminated when the last adapter halts, as the
    // product's driver does.
    bool terminateAtLastHalt = false;
};

// The DriverEntry of the miniport: registers miniport's handlers, which all
// its adapters share. One miniport per process at a time.
kern::NTSTATUS enterMiniport(Miniport& miniport, kern::DRIVER_OBJECT* object,
                             kern::UNICODE_STRING* registryPath);

// 98, ME: what a driver registers with the relay; its context is the
// Driver that answers.
kern::NDIS_STATUS relayQuery(kern::NDIS_HANDLE context, kern::NDIS_OID oid, kern::PVOID buffer,
                             kern::ULONG length, kern::ULONG* written, kern::ULONG* needed);

}  // namespace fakedriver
