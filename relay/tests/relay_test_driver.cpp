#include "relay/tests/relay_test_driver.h"

#include "adapter/shared/uil_codes.h"
#include "adapter/shared/uil_request.h"
#include "adapter/tests/fake_driver.h"
#include "driver/relay_link/relay_link.h"

using namespace kern;

namespace relaytest {

void TestRelayAdapter::enable() {
    if (relayLinkWanted(settings_.loadVxD, settings_.osLevel) && !relayRegistered_)
        relayRegistered_ = relayLinkRegister(QLQueryInformation, this);
}

void TestRelayAdapter::halt() {
    if (relayRegistered_) relayLinkDeregister(this);
    relayRegistered_ = false;
    connected_ = false;
}

NDIS_STATUS TestRelayAdapter::QLQueryInformation(NDIS_HANDLE context, NDIS_OID oid, PVOID buffer,
                                                 ULONG length, ULONG* bytesWritten,
                                                 ULONG* bytesNeeded) {
    auto* adapter = static_cast<TestRelayAdapter*>(context);
    return adapter->serve(oid, std::span<uint8_t>(static_cast<uint8_t*>(buffer), length),
                          bytesWritten, bytesNeeded);
}

NDIS_STATUS TestRelayAdapter::serve(NDIS_OID oid, std::span<uint8_t> buffer, ULONG* bytesWritten,
                                    ULONG* bytesNeeded) {
    ++queries_;
    if (removed_) return NDIS_STATUS_NOT_ACCEPTED;
    if (oid != OID_UIL_REQUEST) return NDIS_STATUS_NOT_SUPPORTED;
    const UilLengthCheck check = checkUilRequestLength(buffer);
    if (!check.ok) {
        *bytesNeeded = check.bytesNeeded;
        return NDIS_STATUS_INVALID_LENGTH;
    }
    UilRequest request = *readUilRequest(buffer);
    request.status = UIL_SUCCESS;
    size_t recordBytes = 0;
    if (fakedriver::serveConnection(request, connected_, handle()) &&
        request.function == UIL_FUNC_GET_INFO) {
        if (settings_.answerTime) {
            LARGE_INTEGER wait;
            wait.QuadPart = -settings_.answerTime / 100;
            KeDelayExecutionThread(KernelMode, FALSE, &wait);
        }
        // The record as the card answers it: the length asked for, this adapter's mark in every
        // word.
        recordBytes = 2u * request.length;
        for (size_t i = 0; i + 2 < recordBytes; i += 2) {
            request.data[i] = uint8_t(settings_.mark);
            request.data[i + 1] = uint8_t(settings_.mark >> 8);
        }
    }
    writeUilRequest(request, buffer, recordBytes > 2 ? recordBytes - 2 : 0);
    *bytesWritten = ULONG(kUilWrittenBase + recordBytes);
    return NDIS_STATUS_SUCCESS;
}

}  // namespace relaytest
