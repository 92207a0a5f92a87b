// A running adapter for the private request and frame tests: the driver
// loaded, one simulated card started and joined to the default scenario's
// open network, on the simulated clock; and a tool's side of the private
// request, sending the same bytes a tool's DeviceIoControl carries through
// NDIS's query of OID_UIL_REQUEST.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "adapter/shared/uil_request.h"
#include "driver/tests/core_machine.h"

namespace reqtest {

// A table row's behaviour as a test name: letters and digits, the rest '_'.
std::string caseName(const char* behaviour);
// For INSTANTIATE_TEST_SUITE_P over rows with a `behaviour`.
inline constexpr auto kByBehaviour = [](const auto& info) {
    return caseName(info.param.behaviour);
};

// Between the bus and the card: records what the host writes on bulk OUT
// while recording is on.
class WireTap : public kern::usb::Device {
  public:
    kern::usb::ControlResult control(const kern::usb::SetupPacket& setup,
                                     std::span<const uint8_t> data) override {
        return card->control(setup, data);
    }
    void submit(kern::usb::Transfer& t) override {
        if (recording && !t.isIn()) written.emplace_back(t.outData().begin(), t.outData().end());
        card->submit(t);
    }
    void cancel(kern::usb::Transfer& t) override { card->cancel(t); }
    void detached() override { card->detached(); }

    sim::rq630::Rq630* card = nullptr;
    bool recording = false;
    std::vector<std::vector<uint8_t>> written;  // wire messages, header first
};

class RunningAdapter {
  public:
    // configure sets driver-key values before the start.
    explicit RunningAdapter(const std::function<void(kern::MapConfigSource&)>& configure = {},
                            sim::rq630::AdapterOptions options = {});

    QLAdapter& core() { return *m.core(adapter); }
    UNAdapter& upper() { return *m.upper(adapter); }
    sim::rq630::Rq630& card() { return m.card(0); }
    uint16_t cardValue(uint16_t type) { return card().mac().records().value(type); }

    WireTap tap;  // outlives the machine, which unplugs the card
    coretest::DriverMachine m;
    kern::NdisAdapter* adapter = nullptr;
};

// What came back of one query.
struct Reply {
    kern::NDIS_STATUS ndis = 0;
    kern::ULONG written = 0;
    kern::ULONG needed = 0;
    std::vector<uint8_t> bytes;  // the buffer after the call

    uint32_t handle() const;
    uint16_t status() const;
    uint16_t length() const;
    uint16_t type() const;
    uint16_t word(size_t index) const;  // data word
};

// A request as a tool lays it out, status preset to 69 so that an untouched
// buffer never reads as success; `size` bytes, data words from offset 12.
std::vector<uint8_t> uilBuffer(uint32_t handle, uint16_t function, uint16_t length, uint16_t type,
                               const std::vector<uint16_t>& words = {},
                               size_t size = kUilRequestBytes);

// One tool holding the adapter's connection.
class Tool {
  public:
    explicit Tool(RunningAdapter& adapter) : a_(adapter) {}

    // The buffer as it stands, through NDIS's query of OID_UIL_REQUEST.
    Reply send(std::vector<uint8_t> buffer);
    uint16_t connect();  // its status; the handle is kept on success
    uint16_t disconnect();
    Reply action(uint16_t code);
    Reply get(uint16_t type, uint16_t length, const std::vector<uint16_t>& params = {});
    Reply put(uint16_t type, const std::vector<uint16_t>& value);
    Reply diag(const std::vector<uint8_t>& frame);

    uint32_t handle = 0;

  private:
    RunningAdapter& a_;
};

}  // namespace reqtest
