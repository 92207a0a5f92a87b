/*
 * Models the adapter as the host's USB stack meets it: control() serves the control requests, and
 * submit() takes the transfers for the bulk and interrupt pipes. The host holds the processor,
 * writes the bridge image into memory_, releases the processor and asks for the start, which
 * succeeds only if memory_ matches the expected image. From then on submit() passes outgoing bytes
 * and posted reads to bridge_, which works with mac_ behind it. The bridge and the MAC share
 * faults_, violations_ and stats_ with this class by reference. Transfers are held as bare
 * pointers, so each way out has to complete them or drop them.
 */
#include "sim/rq630/adapter.h"

#include <algorithm>

#include "firmware/images.h"
#include "sim/rq630/descriptors.h"

namespace sim::rq630 {

using kern::usb::ControlResult;
using kern::usb::Handshake;
using kern::usb::SetupPacket;

namespace {
constexpr uint8_t kDirIn = 0x80;
constexpr uint8_t kTypeMask = 0x60, kTypeStandard = 0x00, kTypeVendor = 0x40;
constexpr uint8_t kRecipientMask = 0x1F, kRecipientDevice = 0, kRecipientInterface = 1,
                  kRecipientEndpoint = 2;
}  // namespace

Rq630::Rq630(AdapterOptions options, air::Air* air)
    : options_(std::move(options)),
      faults_(options_.faultSeed),
      bridge_(faults_, violations_, stats_),
      memory_(kBridgeMemory, 0) {
    // The MAC needs the bridge and the bridge needs the MAC, so the bridge is built first and
    // given its pointer afterwards. The objects both refer to are declared ahead of them in the
    // class, so they are built earlier and destroyed later.
    mac_ = std::make_unique<Mac>(options_, faults_, violations_, stats_, bridge_, air);
    bridge_.attach(mac_.get());
    // The boot loader keeps the resident region of the bridge firmware.
    if (options_.residentRegion) {
        const auto image = fw::pristineBridgeImage();
        const size_t from = options_.residentStart;
        // Clipped to the image: a start of 100 with a size of 50 fills bytes 100 to 149, and a
        // start beyond the end fills nothing. A host may skip these bytes when loading and still
        // match in startBridge(), apart from the scratch byte.
        const size_t to = std::min<size_t>(from + options_.residentSize, image.size());
        for (size_t i = from; i < to; ++i) memory_[i] = image[i];
    }
}

// mac_ is destroyed before bridge_, which still points to it, so the bridge's timers and delayed
// messages have to be cancelled first.
Rq630::~Rq630() {
    bridge_.stop();
    bridge_.forgetAll();
}

// For breaches by the host only. A stall that is not the host's fault, such as a missing string or
// an injected refusal, is returned directly and not counted.
ControlResult Rq630::refuse(Violation v) {
    violations_.add(v);
    return {Handshake::Stall, {}};
}

ControlResult Rq630::control(const SetupPacket& setup, std::span<const uint8_t> dataOut) {
    if (unplugged_ || faults_.notResponding) return {Handshake::NoResponse, {}};
    const bool in = setup.bmRequestType & kDirIn;
    // After this check data.size() can stand for wLength in the handlers of outgoing requests.
    if (!in && dataOut.size() != setup.wLength) return refuse(Violation::ControlBadArguments);
    ControlResult r;
    switch (setup.bmRequestType & kTypeMask) {
        case kTypeStandard:
            r = standard(setup, dataOut);
            break;
        case kTypeVendor:
            r = vendor(setup, dataOut);
            break;
        default:
            return refuse(Violation::ControlUnsupported);
    }
    // A device may answer with less than the host asked for but not with more. A host that asks
    // for the first 9 bytes of a longer configuration descriptor gets exactly 9.
    if (r.data.size() > setup.wLength) r.data.resize(setup.wLength);
    return r;
}

ControlResult Rq630::descriptor(const SetupPacket& s) {
    // The high byte is the type and the low byte the index, so 0x0302 asks for string 2.
    const uint8_t type = static_cast<uint8_t>(s.wValue >> 8),
                  index = static_cast<uint8_t>(s.wValue);
    switch (type) {
        case kern::usb::kDescriptorDevice:
            if (index == 0) return {Handshake::Ack, deviceDescriptor(options_)};
            break;
        case kern::usb::kDescriptorConfiguration:
            if (index == 0) return {Handshake::Ack, configurationDescriptor(options_)};
            break;
        case kern::usb::kDescriptorString:
            // Any language: the adapter has one.
            if (auto d = stringDescriptor(options_, index)) return {Handshake::Ack, *d};
            return {Handshake::Stall, {}};
        case kDescriptorResident:
            if (index != 0) break;
            if (auto d = residentDescriptor(options_)) return {Handshake::Ack, *d};
            return {Handshake::Stall, {}};
        case kDescriptorBoard:
            if (index == 0) return {Handshake::Ack, boardDescriptor(options_)};
            break;
        default:
            break;
    }
    return refuse(Violation::ControlBadArguments);
}

ControlResult Rq630::standard(const SetupPacket& s, std::span<const uint8_t> data) {
    const uint8_t recipient = s.bmRequestType & kRecipientMask;
    const bool in = s.bmRequestType & kDirIn;
    switch (s.bRequest) {
        case kern::usb::kGetDescriptor:
            if (!in || recipient != kRecipientDevice) break;
            return descriptor(s);
        case kern::usb::kGetStatus:
            if (!in) break;
            return {Handshake::Ack, {0, 0}};
        case kern::usb::kSetConfiguration:
            // Value 0 is accepted and takes the device out of its configuration, after which
            // endpointActive() turns down every pipe.
            if (in || recipient != kRecipientDevice || s.wValue > 1) break;
            configuration_ = static_cast<uint8_t>(s.wValue);
            // A new configuration starts at alternate 0. Where the pipes sit on alternate 1, the
            // host must select that again before it can transfer.
            alternate_ = 0;
            return {};
        case kern::usb::kSetInterface:
            if (in || recipient != kRecipientInterface || s.wIndex != 0 || configuration_ == 0 ||
                s.wValue > (pipesOnAlternateOne(options_) ? 1 : 0))
                break;
            alternate_ = static_cast<uint8_t>(s.wValue);
            return {};
        case kern::usb::kClearFeature:
            if (in || recipient != kRecipientEndpoint ||
                s.wValue != kern::usb::kFeatureEndpointHalt)
                break;
            faults_.clearHalt(static_cast<uint8_t>(s.wIndex));
            return {};
        case kern::usb::kSetFeature:
            if (in || recipient != kRecipientInterface || s.wIndex != 0) break;
            switch (s.wValue) {
                case 3:
                    // Kept here as well as passed on, so that startBridge() can apply it to a
                    // bridge started later.
                    powerSave_ = true;
                    bridge_.setPowerSave(true);
                    return {};
                case 2:
                    powerSave_ = false;
                    bridge_.setPowerSave(false);
                    return {};
                case 4:
                    ++stats_.suspendNotices;
                    return {};
                default:
                    return refuse(Violation::UnknownFeature);
            }
        default:
            return refuse(Violation::ControlUnsupported);
    }
    (void)data;
    // A break above lands here: the request is known, but its direction, recipient or value is
    // wrong.
    return refuse(Violation::ControlBadArguments);
}

ControlResult Rq630::vendor(const SetupPacket& s, std::span<const uint8_t> data) {
    if ((s.bmRequestType & kDirIn) || (s.bmRequestType & kRecipientMask) != kRecipientDevice ||
        s.wIndex != 0)
        return refuse(Violation::ControlBadArguments);
    switch (s.bRequest) {
        case kVendorWriteLow:
        case kVendorWriteHigh: {
            if (data.empty() || data.size() > 64) return refuse(Violation::ControlBadArguments);
            const size_t at = s.wValue;
            // The register lies at 0x7F92, beyond the 16384 bytes of memory_, so it must be picked
            // out before the range check, which would refuse it.
            if (s.bRequest == kVendorWriteLow && at == kCpuResetRegister) {
                if (data.size() != 1 || data[0] > 1) return refuse(Violation::ControlBadArguments);
                // Writing 1 holds the processor and 0 releases it. Releasing does not start the
                // bridge; that takes kVendorStartBridge.
                held_ = data[0] == 1;
                if (held_ && bridge_.running()) {
                    // Back to the boot loader: the bridge firmware is gone.
                    bridge_.stop();
                    // Transfers already posted to the bridge would otherwise wait for firmware
                    // that no longer runs.
                    bridge_.failAll(Handshake::NoResponse);
                }
                return {};
            }
            const bool low = s.bRequest == kVendorWriteLow;
            // The low request covers 0 to 8191 and the high one 8192 to 16383, and a write may not
            // cross over: 64 bytes at 8160 end at 8224 and are refused. This also keeps the copy
            // below inside memory_.
            if ((low && at + data.size() > kLowMemory) ||
                (!low && (at < kLowMemory || at + data.size() > kBridgeMemory)))
                return refuse(Violation::MemoryWriteOutOfRange);
            if (!held_) return refuse(Violation::MemoryWriteWhileRunning);
            std::copy(data.begin(), data.end(), memory_.begin() + static_cast<std::ptrdiff_t>(at));
            return {};
        }
        case kVendorStartBridge: {
            if (!data.empty() || s.wValue != 0) return refuse(Violation::ControlBadArguments);
            ControlResult r;
            startBridge(r);
            return r;
        }
        case kVendorRetireTime:
            if (!data.empty()) return refuse(Violation::ControlBadArguments);
            retireMs_ = s.wValue;
            bridge_.setIdleTime(s.wValue);
            return {};
        default:
            return refuse(Violation::ControlUnsupported);
    }
}

// Checks run from cheap to costly, and a refusal leaves the bridge as it was. Memory beyond the
// end of the image is not compared.
void Rq630::startBridge(ControlResult& r) {
    if (held_) {
        r = refuse(Violation::BridgeStartWhileHeld);
        return;
    }
    if (faults_.refuseBridge) {
        r = {Handshake::Stall, {}};
        return;
    }
    // The boot loader checks the image before it jumps into it; the byte at
    // 4252 is the firmware's scratch byte, which the host clears.
    const auto image = fw::pristineBridgeImage();
    for (size_t i = 0; i < image.size(); ++i) {
        const uint8_t want = i == fw::kBridgeScratchByte ? 0 : image[i];
        if (memory_[i] != want) {
            r = refuse(Violation::BridgeImageMismatch);
            return;
        }
    }
    // Asking again while the bridge runs succeeds without restarting it, so its sequence numbers
    // and queued messages survive.
    if (!bridge_.running()) {
        ++stats_.bridgeLoads;
        bridge_.start();
        // These come after start() because the idle timer is armed only while the bridge runs.
        bridge_.setIdleTime(retireMs_);
        bridge_.setPowerSave(powerSave_);
    }
    r = {};
}

// The configuration and, where the options call for it, alternate 1 must be selected before a pipe
// exists. The interrupt pipe exists only if the options include it.
bool Rq630::endpointActive(uint8_t endpoint) const {
    if (configuration_ == 0) return false;
    if (pipesOnAlternateOne(options_) && alternate_ != 1) return false;
    if (endpoint == kEpInterruptIn) return options_.interruptEndpoint;
    return endpoint == kEpBulkIn || endpoint == kEpBulkOut;
}

void Rq630::submit(kern::usb::Transfer& t) {
    const uint8_t ep = t.endpoint();
    if (unplugged_ || faults_.notResponding) {
        t.complete(Handshake::NoResponse);
        return;
    }
    if (!endpointActive(ep)) {
        violations_.add(Violation::EndpointNotConfigured);
        t.complete(Handshake::Stall);
        return;
    }
    // A halted endpoint answers with a stall at once, while a stalled one below leaves the
    // transfer hanging.
    if (faults_.halted(ep)) {
        t.complete(Handshake::Stall);
        return;
    }
    if (!bridge_.running() || faults_.stalled(ep)) {
        // Nobody drains the endpoint: the transfer waits until it is cancelled.
        if (!bridge_.running()) violations_.add(Violation::TransferBeforeBridge);
        stalledTransfers_.push_back(&t);
        return;
    }
    if (ep == kEpBulkOut) {
        // Copied before completing, since the host may reuse or free the transfer as soon as it is
        // told. The bridge sees the bytes only after the host has its Ack.
        std::vector<uint8_t> bytes(t.outData().begin(), t.outData().end());
        t.complete(Handshake::Ack);
        bridge_.received(std::move(bytes));
    } else if (ep == kEpBulkIn) {
        bridge_.postRead(t);
    } else {
        bridge_.postInterrupt(t);
    }
}

void Rq630::cancel(kern::usb::Transfer& t) {
    auto it = std::find(stalledTransfers_.begin(), stalledTransfers_.end(), &t);
    if (it != stalledTransfers_.end()) {
        // Taken off the list first, because completing may run host code that submits again and
        // changes the list.
        stalledTransfers_.erase(it);
        t.complete(Handshake::Cancelled);
        return;
    }
    // Transfers not on the list here are with the bridge, which ignores one it does not hold.
    bridge_.cancel(t);
}

void Rq630::detached() {
    unplugged_ = true;
    // The pointers are dropped without completing the transfers, unlike in stopResponding().
    stalledTransfers_.clear();
    bridge_.stop();
    bridge_.forgetAll();
    mac_->powerOff();
}

void Rq630::stopResponding() {
    // Set before completing anything, so a host that submits again from its completion gets
    // NoResponse at once and nothing is queued anew.
    faults_.notResponding = true;
    // Moved to a local list, so that a completion which comes back into this class cannot disturb
    // the loop.
    auto held = std::move(stalledTransfers_);
    stalledTransfers_.clear();
    for (auto* t : held) t->complete(Handshake::NoResponse);
    bridge_.failAll(Handshake::NoResponse);
}

void Rq630::startFaultPlan(const air::FaultPlan& plan) {
    faults_.apply(plan);
    for (const air::TimedFault& t : plan.timed) {
        // One timer per fault, kept in faultTimers_ because destroying it here would lose the
        // fault. The fault is captured by value, as the plan may be gone when the timer fires.
        auto timer = std::make_unique<sched::Timer>();
        timer->set(
            t.at,
            [this, t] {
                switch (t.kind) {
                    case air::TimedFault::Kind::Stall:
                        faults_.stall(t.endpoint);
                        break;
                    case air::TimedFault::Kind::Halt:
                        faults_.halt(t.endpoint);
                        break;
                    case air::TimedFault::Kind::Silent:
                        faults_.silent = true;
                        break;
                    case air::TimedFault::Kind::Unplug:
                        // This runs inside one of the faultTimers_, so neither unplug() nor
                        // detached() may clear that list.
                        unplug();
                        break;
                }
            },
            sched::Level::Dispatch, 0, "scenario-fault");
        faultTimers_.push_back(std::move(timer));
    }
}

// The handler runs at most once, and after detached(), so whatever it calls already finds the
// device gone. When detached() is called directly, the handler is not told.
void Rq630::unplug() {
    if (unplugged_) return;
    detached();
    if (onUnplug_) onUnplug_();
}

}  // namespace sim::rq630
