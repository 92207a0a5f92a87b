// A driver of our own for the access library's tests: it answers the
// private request as the real driver does (one connection per adapter, one
// handle, 68 for a second connect, 70 for a wrong handle, the length rules,
// the supplier range 0x0827, records kept as put), and records what it was
// sent. Faults are switched on by name in its Faults. It is plugged in with
// fakedriver::Devices (fake_driver.h).
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "adapter/shared/uil_request.h"
#include "adapter/tests/fake_devices.h"

namespace accesstest {

using fakedriver::kNdisInvalidLength;
using fakedriver::kNdisSuccess;
using fakedriver::ScopedDevices;

class TestDriver : public fakedriver::Driver {
  public:
    struct Faults {
        int inUseConnects = 0;         // this many connects answer 68 as if another tool held it
        bool failCalls = false;        // every request fails at the device-control level
        bool zeroHandle = false;       // connect answers success without a handle
        bool untouched = false;        // requests come back as they went
        bool failAfterAnswer = false;  // a request is answered in place, then the query fails
        std::optional<uint16_t> getStatus;  // status of every get not of 0x0827
        uint16_t variant = 51;              // the supplier range answered for 0x0827
        uint16_t bottom = 7;
        uint16_t top = 7;
    };

    explicit TestDriver(uint32_t handle = 0x00C0FFEE) : handle_(handle) {}

    uint32_t query(std::span<uint8_t> buffer, uint32_t& written) override;
    bool failsCalls() const override { return faults.failCalls; }

    Faults faults;
    std::map<uint16_t, std::vector<uint16_t>> records;  // value words by type
    std::vector<UilRequest> received;                   // every request, as it arrived
    bool connected() const { return connected_; }
    uint32_t handle() const { return handle_; }
    int count(uint16_t function) const;

  private:
    void serve(UilRequest& r, uint32_t& written);
    uint32_t handle_;
};

}  // namespace accesstest
