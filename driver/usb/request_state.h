// The outstanding record request as the transport's other parts see it:
// the tick counts it down, the dispatch offers answers, a stop ends it.
#pragma once

#include <cstdint>

#include "driver/usb/device.h"

inline constexpr uint16_t kNoType = 0xFFFF;
inline constexpr uint8_t kRequestTicks = 3;
inline constexpr uint16_t kRequestPending = 6;  // the result until the request ends

// Each 500-ms tick: the countdown of the outstanding request; at 0 it ends
// with 4. Dispatch level.
void USBRequestTimeout(USBDevice* device);
// Ends the outstanding request with the result, if one is outstanding.
void USBEndRequest(USBDevice* device, uint16_t result);
// True while a request is waiting for its answer.
bool USBRequestOutstanding(USBDevice* device);

// The send pump tells which sequence number a request's message went out
// with (dispatch level, protocol lock held; takes no other lock).
void USBNoteRequestWritten(USBDevice* device, const USBMessage* message);

// Offers a received record to the outstanding request. An empty answer
// (typeKnown false) takes the expected type. Returns what became of the
// message: kept as the answer, or still the caller's; queue tells whether
// the record must also go to the message ring.
struct AnswerOffer {
    bool matched = false;
    bool kept = false;
    bool queue = false;
};
AnswerOffer USBOfferAnswer(USBDevice* device, USBMessage* message, uint16_t type, bool typeKnown);
