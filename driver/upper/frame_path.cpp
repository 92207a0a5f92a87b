// The upper edge's frame path as far as the adapter's start and halt need
// it: the send accounting the transport reports, the resume of sends, and
// the received list. Frames are not yet carried: sends are taken and
// dropped, received frames are declined and go back to the transport.
#include "driver/upper/un_adapter.h"
#include "driver/upper/upper.h"
#include "driver/usb/message.h"

using namespace kern;

NDIS_STATUS UNSend(NDIS_HANDLE, PNDIS_PACKET, UINT) {
    return NDIS_STATUS_SUCCESS;
}

NDIS_STATUS UNTransferData(PNDIS_PACKET, UINT* bytesTransferred, NDIS_HANDLE, NDIS_HANDLE, UINT,
                           UINT) {
    if (bytesTransferred) *bytesTransferred = 0;
    return NDIS_STATUS_FAILURE;
}

void UNSendAccounting(UNAdapter* a, LONG count) {
    if (!a) return;
    if (count >= 0) {
        InterlockedExchange(&a->pendingSends, count);
    } else {
        // Never below 0.
        LONG now = a->pendingSends;
        for (;;) {
            const LONG next = now + count < 0 ? 0 : now + count;
            const LONG seen = InterlockedCompareExchange(&a->pendingSends, next, now);
            if (seen == now) break;
            now = seen;
        }
    }
    if (a->resourcesExhausted && a->pendingSends < a->pendingSendLimit) {
        InterlockedExchange(&a->resourcesExhausted, 0);
        InterlockedExchange(&a->resourcesAvailable, 1);
        UNRequestTimer(a);
    }
}

bool UNReceiveFrame(UNAdapter*, USBMessage*) {
    return true;
}

void UNResumeSends(UNAdapter* a) {
    if (a->resetInProgress) return;
    if (InterlockedExchange(&a->resourcesAvailable, 0)) {
        InterlockedExchange(&a->resourcesExhausted, 0);
        NdisMSendResourcesAvailable(a->miniportHandle);
    }
}

void UNIndicateReceived(UNAdapter* a) {
    UNReturnReceived(a);
}

void UNReturnReceived(UNAdapter* a) {
    while (USBMessage* m = MessageListPopHead(&a->received)) {
        m->upperOwned = 0;
        USBReleaseMessage(a->usb, m);
    }
}
