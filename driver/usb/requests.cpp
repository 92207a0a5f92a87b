// Record requests: one outstanding request per adapter, its answer or its
// time-out, the read cache while the bridge is retired, and the diagnostic
// frame send.
#include "driver/usb/requests.h"

#include <algorithm>

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "driver/usb/bus.h"
#include "driver/usb/device.h"
#include "driver/usb/read_cache.h"
#include "driver/usb/request_state.h"
#include "driver/usb/spin_guard.h"
#include "driver/usb/transport.h"
#include "driver/usb/wire.h"

using namespace kern;
using namespace usbresult;

namespace {

constexpr uint16_t kRefused[] = {RID_HW_STATUS, 0};  // the USB adapter has no hardware status

bool refused(uint16_t type) {
    for (const uint16_t* t = kRefused; *t; ++t)
        if (*t == type) return true;
    return false;
}

bool usable(const USBDevice* d) {
    return USBIsOpen(d) && USBIsRunning(d) && !d->suspending;
}

// A put is answered {1, type}, a get with the record (or length 0): an
// answer of the other form is a late one of an earlier request of the same
// type and must not end this one.
bool matches(uint16_t expected, bool get, uint16_t type, uint16_t length) {
    if (type == RID_ANY_ANSWER) return true;
    if (type != expected &&
        !(expected == RID_PRODUCTION_DATA && type == RID_PRODUCTION_DATA_ANSWER))
        return false;
    return get ? length != 1 : length <= 1;
}

constexpr unsigned kAckWindow = kUnacknowledgedLimit;

kern::LONG packWire(uint32_t attempt, uint8_t sequence) {
    return static_cast<kern::LONG>(((attempt & 0xFFFFFF) << 8) | sequence);
}

// The adapter answers a message after it has taken it, so the answer's
// acknowledgement (the number it expects next) lies just past the number
// the outstanding attempt was written with. An answer whose acknowledgement
// does not, or that came before this attempt's message was written at all,
// was sent for an earlier attempt (one that timed out and was then resent,
// or a late one of an earlier request of the same type).
bool answersThisAttempt(const USBDevice* d, const USBMessage* m) {
    const uint32_t wire = static_cast<uint32_t>(d->requestWire);
    if ((wire >> 8) != (d->requestAttempt & 0xFFFFFF)) return false;
    const unsigned a = m->wire[3] & kAckMask;
    if (a == 0) return true;  // everything received
    const unsigned s = wire & 0xFF;
    const unsigned ahead = (a + kMaxSequence - s % kMaxSequence) % kMaxSequence;
    return ahead >= 1 && ahead <= kAckWindow;
}

// Makes the message the outstanding request of its type, as a new attempt
// (the caller holds the request lock): a synchronous waiter is woken at its
// end, an asynchronous owner released.
void startRequestLocked(USBDevice* d, USBMessage* m, uint16_t type, bool syncWaiter,
                        bool answerWanted) {
    d->syncWaiter = syncWaiter;
    d->answerWanted = answerWanted;
    d->answer = nullptr;
    d->requestResult = kRequestPending;
    d->expectedType = type;
    d->requestPending = true;
    d->countdown = kRequestTicks;
    if (++d->requestAttempt == 0 || (d->requestAttempt & 0xFFFFFF) == 0) d->requestAttempt = 1;
    m->attempt = d->requestAttempt;
    InterlockedExchange(&d->requestWire, 0);
}

// Clears the owner state; the caller holds the request lock and sets the
// owner-free event after dropping it.
USBMessage* clearOwnerLocked(USBDevice* d) {
    USBMessage* answer = d->answer;
    d->syncWaiter = false;
    d->answerWanted = false;
    d->expectedType = kNoType;
    d->requestPending = false;
    d->requestResult = kRequestPending;
    d->answer = nullptr;
    d->countdown = 0;
    InterlockedExchange(&d->requestOwner, 0);
    return answer;
}

void releaseOwner(USBDevice* d) {
    USBMessage* stale = nullptr;
    {
        SpinGuard guard(d->requestLock);
        stale = clearOwnerLocked(d);
    }
    KeSetEvent(&d->ownerFree, 0, FALSE);
    if (stale) USBReleaseMessage(d, stale);
}

// Ends the outstanding request (the caller holds the lock): a synchronous
// waiter is woken, an asynchronous owner released. True when the owner-free
// event must be set.
bool endLocked(USBDevice* d, uint16_t result) {
    d->expectedType = kNoType;
    d->requestPending = false;
    d->requestResult = result;
    if (d->syncWaiter) {
        KeSetEvent(&d->requestDone, 0, FALSE);
        return false;
    }
    clearOwnerLocked(d);
    return true;
}

USBMessage* buildRequest(USBDevice* d, uint16_t type, std::span<const uint16_t> data) {
    USBMessage* m = USBTakeMessage(d, 2 * data.size() + 6);
    if (!m) return nullptr;
    bytes::Writer w(std::span<uint8_t>(m->payload(), m->capacity));
    w.u16(static_cast<uint16_t>(data.size() + 1));
    w.u16(type);
    for (uint16_t v : data) w.u16(v);
    m->payloadLength = static_cast<uint16_t>(2 * data.size() + 4);
    return m;
}

// Copies the kept answer into the caller's record.
uint16_t copyAnswer(const USBMessage* m, LTV* caller) {
    const uint16_t length = m->ltvLength == 0 ? 1 : m->ltvLength;
    const size_t room = caller->length();
    uint16_t result = kSuccess;
    size_t words = length - 1;
    if (room < length) {
        result = kLength;
        words = caller->words.size();
    } else {
        caller->words.resize(words);
    }
    caller->type = m->ltvType;
    caller->available = true;
    if (m->ltvLength > 1) {
        // The dispatch has checked the record against the bytes received.
        bytes::Reader r(std::span<const uint8_t>(m->payload(), m->payloadLength));
        r.skip(4);
        for (size_t i = 0; i < words; ++i) caller->words[i] = r.u16();
    }
    return result;
}

void followPowerSave(USBDevice* d, std::span<const uint16_t> data) {
    if (!d->powerSaveFollowsFC09 || data.empty()) return;
    const bool on = data[0] == 1 || data[0] == 2;
    if (on && InterlockedExchange(&d->powerSaveOn, 1) == 0)
        USBInterfaceFeature(d, kFeaturePowerSaveOn);
    if (!on && InterlockedExchange(&d->powerSaveOn, 0) == 1)
        USBInterfaceFeature(d, kFeaturePowerSaveOff);
}

// Counts the callers inside USBRequest, so that teardown waits for them.
class CallerCount {
  public:
    explicit CallerCount(USBDevice* d) : d_(d) { InterlockedIncrement(&d_->requestCallers); }
    ~CallerCount() { InterlockedDecrement(&d_->requestCallers); }
    CallerCount(const CallerCount&) = delete;
    CallerCount& operator=(const CallerCount&) = delete;

  private:
    USBDevice* d_;
};

uint16_t requestAsync(USBDevice* d, uint16_t type, std::span<const uint16_t> data, LTV* answer) {
    if (answer) return kBusy;
    if (!d || !usable(d)) return kNoNic;
    if (data.size() > kUsbRequestMaxWords) return kLength;
    USBMessage* m = buildRequest(d, type, data);
    if (!m) return kBusy;
    if (InterlockedExchange(&d->requestOwner, 1) == 1) {
        USBReleaseMessage(d, m);
        return kBusy;
    }
    {
        SpinGuard guard(d->requestLock);
        startRequestLocked(d, m, type, false, false);
    }
    USBQueueReliable(d, m);
    return kSuccess;
}

}  // namespace

uint16_t USBRequest(USBDevice* d, uint16_t type, std::span<const uint16_t> data, LTV* answer) {
    if (!d || refused(type)) return kNoNic;
    CallerCount inside(d);
    if (d->retired) {
        uint16_t cached = kSuccess;
        if (answer && data.empty() && USBCacheLookup(d, type, answer, &cached)) return cached;
        // The tallies come back by themselves when the bridge reads again.
        if (type == RID_CHIP_COMMAND && data.size() >= 2 && data[0] == 0x11 &&
            data[1] == RID_TALLIES)
            return kSuccess;
    }
    if (type == RID_POWER_MANAGEMENT) followPowerSave(d, data);
    if (KeGetCurrentIrql() != PASSIVE_LEVEL) return requestAsync(d, type, data, answer);

    // A retry finds the device gone when a suspend ended the last attempt:
    // that attempt's time-out is the answer.
    uint16_t last = kNoNic;
    while (true) {
        if (!usable(d)) return last;
        if (data.size() > kUsbRequestMaxWords) return kLength;
        USBMessage* m = buildRequest(d, type, data);
        if (!m) return kBusy;
        while (InterlockedExchange(&d->requestOwner, 1) == 1)
            KeWaitForSingleObject(&d->ownerFree, Executive, KernelMode, FALSE, nullptr);
        bool started = false;
        {
            SpinGuard guard(d->requestLock);
            started = usable(d);
            if (started) {
                startRequestLocked(d, m, type, true, answer != nullptr);
                KeClearEvent(&d->requestDone);
            }
        }
        if (!started) {
            USBReleaseMessage(d, m);
            releaseOwner(d);
            return kNoNic;
        }
        USBQueueReliable(d, m);

        uint16_t result = kRequestPending;
        USBMessage* reply = nullptr;
        while (true) {
            KeWaitForSingleObject(&d->requestDone, Executive, KernelMode, FALSE, nullptr);
            SpinGuard guard(d->requestLock);
            if (d->requestPending) continue;  // not ended yet
            result = d->requestResult;
            reply = d->answer;
            d->answer = nullptr;
            break;
        }
        if (result == kSuccess && answer && reply) {
            result = copyAnswer(reply, answer);
            if (result == kSuccess) USBCacheStore(d, *answer);
        }
        if (reply) USBReleaseMessage(d, reply);

        bool retry = false;
        if (result == kTimeOut) {
            retry = d->consecutiveTimeouts < 5;
            if (d->consecutiveTimeouts < 0xFF) ++d->consecutiveTimeouts;
        } else {
            d->consecutiveTimeouts = 0;
        }
        releaseOwner(d);
        if (!retry) return result;
        last = result;
    }
}

uint16_t USBSendDiag(USBDevice* d, std::span<const uint8_t> data) {
    if (!d) return kBusy;
    const size_t payload = (data.size() + 7) & ~size_t(1);
    if (payload > kPoolPayloadSize) return kLength;
    USBMessage* m = USBTakeMessage(d, payload);
    if (!m) return kBusy;
    bytes::Writer w(std::span<uint8_t>(m->payload(), m->capacity));
    w.u16(static_cast<uint16_t>((data.size() + 7) / 2 - 1));
    w.u16(RID_FRAME_OUT);
    w.u16(0);
    w.put(data);
    if (data.size() % 2) w.u8(0);
    const NTSTATUS s = USBQueueMessage(d, m, kMessageData);
    return s == STATUS_SUCCESS || s == STATUS_PENDING ? kSuccess : kBusy;
}

uint16_t USBTakeLinkStatus(USBDevice* d) {
    return d ? static_cast<uint16_t>(InterlockedExchange(&d->linkStatus, 0)) : 0;
}

void USBRequestTimeout(USBDevice* d) {
    bool freed = false;
    {
        SpinGuard guard(d->requestLock);
        if (!d->requestOwner || !d->requestPending || d->countdown == 0) return;
        if (--d->countdown == 0) freed = endLocked(d, kTimeOut);
    }
    if (freed) KeSetEvent(&d->ownerFree, 0, FALSE);
}

void USBEndRequest(USBDevice* d, uint16_t result) {
    bool freed = false;
    {
        SpinGuard guard(d->requestLock);
        if (!d->requestOwner || !d->requestPending) return;
        freed = endLocked(d, result);
    }
    if (freed) KeSetEvent(&d->ownerFree, 0, FALSE);
}

void USBNoteRequestWritten(USBDevice* d, const USBMessage* m) {
    // A message of an attempt that has since been followed by another one
    // is resent as it was, but no longer names the attempt outstanding.
    if (m->attempt && m->attempt == d->requestAttempt)
        InterlockedExchange(&d->requestWire, packWire(m->attempt, m->sequence));
}

bool USBRequestOutstanding(USBDevice* d) {
    SpinGuard guard(d->requestLock);
    return d->requestOwner && d->requestPending;
}

AnswerOffer USBOfferAnswer(USBDevice* d, USBMessage* m, uint16_t type, bool typeKnown) {
    AnswerOffer offer;
    bool freed = false;
    USBMessage* replaced = nullptr;
    {
        SpinGuard guard(d->requestLock);
        const bool outstanding = d->requestOwner && d->requestPending;
        if (!outstanding ||
            (typeKnown && !matches(d->expectedType, d->answerWanted, type, m->ltvLength)) ||
            !answersThisAttempt(d, m)) {
            offer.queue = typeKnown;
            return offer;
        }
        offer.matched = true;
        if (!typeKnown) m->ltvType = d->expectedType;
        if (d->syncWaiter && d->answerWanted) {
            replaced = d->answer;
            d->answer = m;
            offer.kept = true;
        } else {
            offer.queue = typeKnown;
        }
        freed = endLocked(d, kSuccess);
    }
    if (freed) KeSetEvent(&d->ownerFree, 0, FALSE);
    if (replaced) USBReleaseMessage(d, replaced);
    return offer;
}
