/*
 * Forwards the calls of the USB device and the core to their targets through the bound adapter. No
 * method tests adapter_, so bind() must come before the first call. The core and the control block
 * are looked up afresh on each call from the adapter's USB device, and a call whose target is not
 * found does nothing.
 */
#include "driver/upper/upper_layers.h"

#include <vector>

#include "base/bytes.h"
#include "driver/core/core.h"
#include "driver/cxf/cxf.h"
#include "driver/instance_table.h"
#include "driver/upper/un_adapter.h"
#include "driver/upper/upper.h"

using namespace kern;

void UpperLayers::sendAccounting(int32_t count) {
    UNSendAccounting(adapter_, count);
}

bool UpperLayers::receiveFrame(USBMessage* message) {
    return UNReceiveFrame(adapter_, message);
}

void UpperLayers::requestTimer() {
    // Each tick of the transport also wants the core tick.
    InterlockedExchange(&adapter_->coreTickWanted, 1);
    // Requested only after the flag is set, so that a timer which fires at once already finds it.
    UNRequestTimer(adapter_);
}

void UpperLayers::deferredWork() {
    if (!adapter_->initialized) return;
    if (QLAdapter* core = InstanceUsbToCore(adapter_->usb)) QLDeferredWork(core);
}

void UpperLayers::queueRecord(uint16_t type, std::span<const uint8_t> data) {
    IFB* ifb = InstanceUsbToIfb(adapter_->usb);
    if (!ifb) return;
    bytes::Reader r(data);
    // Whole words only: 7 bytes give 3 words and the last byte is dropped.
    std::vector<uint16_t> words(data.size() / 2);
    for (uint16_t& w : words) w = r.u16();
    CXFQueueRecord(*ifb, type, words);
}

void UpperLayers::setLinkStatus(uint16_t value) {
    if (IFB* ifb = InstanceUsbToIfb(adapter_->usb)) IfbSetLinkStatus(*ifb, value);
}

void UpperLayers::addTallies(std::span<const uint32_t, 23> counters) {
    if (IFB* ifb = InstanceUsbToIfb(adapter_->usb)) IfbAddTallies(*ifb, counters);
}

bool UpperLayers::initialized() const {
    return adapter_->initialized != 0;
}

uint16_t UpperLayers::instanceNumber() const {
    return adapter_->instanceNumber;
}

void UpperLayers::queueMediaStatus(volatile LONG* mediaState, NDIS_STATUS status, bool always) {
    UNQueueMediaStatus(adapter_, mediaState, status, always);
}

bool UpperLayers::resetDone() {
    return UNResetDone(adapter_);
}
