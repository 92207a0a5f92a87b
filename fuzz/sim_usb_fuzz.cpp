// Arbitrary bytes at the adapter's control and bulk-out endpoints, on the
// simulated clock: the model counts what is wrong and never crashes or hangs.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "base/bytes.h"
#include "firmware/images.h"
#include "sim/air/air.h"
#include "sim/rq630/adapter.h"
#include "sim/rq630/descriptors.h"

namespace {

using namespace sim::rq630;

class FuzzTransfer : public kern::usb::Transfer {
  public:
    FuzzTransfer(uint8_t ep, std::vector<uint8_t> out, size_t capacity) : bytes_(std::move(out)) {
        endpoint_ = ep;
        out_ = bytes_;
        capacity_ = capacity;
    }
    void complete(kern::usb::Handshake, std::span<const uint8_t> in) override {
        if (in.size() > capacity_) std::abort();  // the device must never overrun a read
        done = true;
    }
    bool done = false;

  private:
    std::vector<uint8_t> bytes_;
};

// Loads the bridge firmware the way a host does, so bulk input reaches it.
void loadBridge(Rq630& dev) {
    kern::usb::SetupPacket s{0x00, kern::usb::kSetConfiguration, 1, 0, 0};
    dev.control(s, {});
    auto vendor = [&](uint8_t req, uint16_t value, std::span<const uint8_t> data) {
        kern::usb::SetupPacket v{0x40, req, value, 0, static_cast<uint16_t>(data.size())};
        dev.control(v, data);
    };
    const uint8_t hold[1] = {1}, run[1] = {0};
    vendor(kVendorWriteLow, kCpuResetRegister, hold);
    std::vector<uint8_t> image(fw::pristineBridgeImage().begin(), fw::pristineBridgeImage().end());
    image[fw::kBridgeScratchByte] = 0;
    for (size_t at = 0; at < image.size(); at += 64)
        vendor(
            kVendorWriteLow, static_cast<uint16_t>(at),
            std::span<const uint8_t>(image).subspan(at, std::min<size_t>(64, image.size() - at)));
    vendor(kVendorWriteLow, kCpuResetRegister, run);
    vendor(kVendorStartBridge, 0, {});
    kern::usb::SetupPacket ps{0x01, kern::usb::kSetFeature, 3, 0, 0};
    dev.control(ps, {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sched::Scheduler sch;
    sim::air::Air air(sim::air::defaultScenario());
    AdapterOptions options;
    auto dev = std::make_unique<Rq630>(options, &air);
    std::deque<FuzzTransfer> transfers;
    bytes::Reader in({data, size});
    const bool loaded = size > 0 && (data[0] & 1);
    if (loaded) loadBridge(*dev);
    in.skip(1);
    for (int i = 0; i < 3; ++i) {
        transfers.emplace_back(kEpBulkIn, std::vector<uint8_t>{}, 2048);
        dev->submit(transfers.back());
    }
    transfers.emplace_back(kEpInterruptIn, std::vector<uint8_t>{}, 5);
    dev->submit(transfers.back());
    // Records: {u8 what, u16 length, bytes}: 0 bulk out, 1 control, 2 time passes.
    while (in.remaining() >= 3) {
        const uint8_t what = in.u8();
        const uint16_t len = std::min<uint16_t>(in.u16(), 4096);
        auto chunk = in.take(std::min<size_t>(len, in.remaining()));
        if (what % 3 == 0) {
            transfers.emplace_back(kEpBulkOut, std::vector<uint8_t>(chunk.begin(), chunk.end()), 0);
            dev->submit(transfers.back());
        } else if (what % 3 == 1 && chunk.size() >= 8) {
            kern::usb::SetupPacket s{chunk[0], chunk[1],
                                     static_cast<uint16_t>(chunk[2] | chunk[3] << 8),
                                     static_cast<uint16_t>(chunk[4] | chunk[5] << 8),
                                     static_cast<uint16_t>(chunk[6] | chunk[7] << 8)};
            auto payload = chunk.subspan(8);
            if (!(s.bmRequestType & 0x80))
                payload = payload.first(std::min<size_t>(payload.size(), s.wLength));
            dev->control(s, payload);
        } else {
            sch.runFor(sched::ms(chunk.empty() ? 1 : chunk[0] * 10));
        }
        // Reads the device completed are posted again, as a host would.
        for (auto& t : transfers)
            if (t.done && t.isIn() && t.endpoint() == kEpBulkIn) {
                t.done = false;
                dev->submit(t);
            }
        if (transfers.size() > 512) break;
    }
    sch.runFor(sched::seconds(2));
    for (auto& t : transfers)
        if (!t.done) dev->cancel(t);
    return 0;
}
