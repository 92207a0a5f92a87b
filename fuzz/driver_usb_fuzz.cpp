// Arbitrary bulk-in messages and interrupt completions from the device, on
// the simulated clock, with a record request outstanding now and then: the
// driver never crashes or hangs, and nothing it hands up reaches past the
// bytes the device sent.
//
// Input: a flags byte (bit 0 power save), then operations {op, length u8,
// bytes}: 0 raw bulk-in bytes, 1 the bytes as a well-formed message (the
// first two as kind and acknowledgement), 2 an interrupt completion, 3 a
// failed read (the first byte picks the handshake), 4 time passes, 5 a get
// or 6 a put of the record type in the first two bytes.
//
// Speed: each input gets a kernel, a scheduler and a device of its own, so
// that none inherits another's state; creating and starting the device (its
// message pools, its start requests) is most of an input's work, about
// 1.3 ms under the sanitizers, so a loaded host stays below 1,000 a second.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "base/bytes.h"
#include "driver/tests/usb_test_device.h"
#include "driver/usb/bridge_firmware.h"
#include "driver/usb/device.h"
#include "driver/usb/requests.h"
#include "driver/usb/wire.h"
#include "platform/kernel/kernel.h"
#include "platform/kernel/usb_bus.h"

namespace {

// Every span handed up must lie within one message the device sent.
struct CheckingUpper : USBUpperLayers {
    std::deque<std::vector<uint8_t>> sent;  // recent messages, wire form

    bool within(std::span<const uint8_t> bytes, size_t at) const {
        for (const auto& w : sent)
            if (w.size() >= at && bytes.size() <= w.size() - at &&
                (bytes.empty() || std::memcmp(w.data() + at, bytes.data(), bytes.size()) == 0))
                return true;
        return false;
    }
    // While the bridge is retired the read cache answers a get with an
    // earlier answer, cut to the caller's room: its message may be long gone
    // from the recent ones.
    std::vector<std::vector<uint8_t>> answered;

    bool cached(std::span<const uint8_t> bytes) const {
        for (const auto& a : answered)
            if (bytes.size() <= a.size() && std::equal(bytes.begin(), bytes.end(), a.begin()))
                return true;
        return false;
    }
    void require(bool ok) const {
        if (!ok) std::abort();
    }
    void sendAccounting(int32_t) override {}
    bool receiveFrame(USBMessage* m) override {
        require(within(std::span<const uint8_t>(m->wire, kWireHeaderSize + m->payloadLength), 0));
        return true;
    }
    void requestTimer() override {}
    void deferredWork() override {}
    void queueRecord(uint16_t, std::span<const uint8_t> data) override {
        require(within(data, kWireHeaderSize + 4));
    }
    void setLinkStatus(uint16_t) override {}
    void addTallies(std::span<const uint32_t, 23>) override {}
};

std::vector<uint8_t> wellFormed(std::span<const uint8_t> b) {
    const uint8_t kind = b.size() > 0 ? b[0] : 1;
    const uint8_t ack = b.size() > 1 ? b[1] : 0;
    return usbtest::wireMessage(kind, ack,
                                b.size() > 2 ? b.subspan(2) : std::span<const uint8_t>{});
}

// The driver holds no bridge image, so that a start only takes the bridge's
// start request: the download of the image, the same for every input, was
// most of an input's work, and no input reaches it.
void holdNoBridgeImage() {
    static std::vector<uint8_t> none(kBridgeImageLength, 0xFF);
    USBUseBridgeImage(none);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const std::filesystem::path cDrive = [] {
        holdNoBridgeImage();
        return std::filesystem::temp_directory_path() / "tarnet-usb-fuzz-C";
    }();
    sched::Scheduler sched;
    sched.setFaultHandler([](const std::string& what) {
        std::fprintf(stderr, "kernel fault: %s\n", what.c_str());
        std::abort();
    });
    kern::Kernel kernel(sched, {win32::Edition::WinXP, 1, cDrive});
    kern::UsbBus bus;
    kern::UsbPort& port = bus.addPort();
    usbtest::TestDevice dev;
    port.plug(&dev);
    CheckingUpper upper;

    const uint32_t options = (data[0] & 1) ? kUsbOptionPowerSave : 0;
    USBDevice* device = nullptr;
    sched.runTask([&] {
        device = USBCreateDevice(&upper, nullptr, port.deviceObject(), 0, options, 100, 3);
    });
    if (!device) std::abort();
    sched.runFor(sched::ms(600));

    std::vector<LTV> answers;
    answers.reserve(64);
    int outstanding = 0;
    bytes::Reader r(std::span<const uint8_t>(data + 1, size - 1));
    while (r.remaining() >= 2) {
        const uint8_t op = r.u8();
        const std::span<const uint8_t> b = r.take(std::min<size_t>(r.u8(), r.remaining()));
        switch (op % 7) {
            case 0:
            case 1: {
                std::vector<uint8_t> wire =
                    op % 7 == 0 ? std::vector<uint8_t>(b.begin(), b.end()) : wellFormed(b);
                if (wire.size() > kBulkReadSize) wire.resize(kBulkReadSize);
                upper.sent.push_back(wire);
                if (upper.sent.size() > 16) upper.sent.pop_front();
                dev.feed(wire);
                break;
            }
            case 2:
                dev.interrupt(b.first(std::min<size_t>(b.size(), kInterruptReadSize)));
                break;
            case 3: {
                using kern::usb::Handshake;
                const Handshake h[] = {Handshake::Stall, Handshake::NoResponse, Handshake::Overrun,
                                       Handshake::Cancelled};
                const Handshake pick = h[(b.empty() ? 0 : b[0]) % 4];
                (b.size() > 1 && (b[1] & 1)) ? dev.interrupt({}, pick) : dev.feed({}, pick);
                break;
            }
            case 4:
                sched.runFor(sched::ms(b.empty() ? 100 : b[0] * 10));
                break;
            case 5:
            case 6: {
                const uint16_t type = b.size() >= 2 ? uint16_t(b[0] | b[1] << 8) : 0xFD43;
                if (answers.size() == answers.capacity()) break;
                answers.push_back(
                    LTV{type, std::vector<uint16_t>(b.size() > 2 ? b[2] % 64 : 3, 0)});
                LTV* answer = op % 7 == 5 ? &answers.back() : nullptr;
                ++outstanding;
                sched.spawn([device, type, answer, &upper, &outstanding] {
                    const uint16_t words[1] = {1};
                    const uint16_t result = USBRequest(
                        device, type,
                        answer ? std::span<const uint16_t>{} : std::span<const uint16_t>(words),
                        answer);
                    // An answer's words come from one message's record, or
                    // from the cache of answers.
                    if (answer && result == usbresult::kSuccess && !answer->words.empty()) {
                        bytes::Builder got;
                        for (uint16_t w : answer->words) got.u16(w);
                        upper.require(upper.within(got.data(), kWireHeaderSize + 4) ||
                                      upper.cached(got.data()));
                        upper.answered.emplace_back(got.data().begin(), got.data().end());
                    }
                    --outstanding;
                });
                break;
            }
        }
        sched.runFor(sched::ms(1));
    }
    // Requests end by their time-outs, and the device goes (ending any left).
    // Waited for only while a request is left, for at most 12 s: otherwise
    // the driver's own timers were run through those seconds for every input.
    sched.runUntil([&] { return outstanding == 0; }, sched::seconds(12));
    sched.runTask([&] { USBDestroyDevice(device); });
    port.unplug();
    return 0;
}
