// A driver of our own for the library's tests. It answers the private
// request the way the adapter's driver does: one connection and one handle,
// the length rules, its own records (the status record 0x0825, the supplier
// range 0x0827, the AP mode 0x0901), the records it keeps from puts and
// replays to the card whenever it enables it (at its start and at every
// apply), and the radio switch 0x0902. Behind it the card keeps its records
// as the simulated adapter does: the record table and defaults of the
// simulated RQ630, kept across an enable, put back by a firmware download
// (at the driver's start only). The card is on the air of a scenario
// (keeping_radio.h): it scans, joins, and sends and hears link-test frames,
// and what comes unasked waits in the driver's message queue (0x0820). The
// driver counts the traffic in its tallies (0xF100).
//
// It is plugged in with fakedriver::Devices (adapter/tests/fake_driver.h):
// as NDIS's device named by the adapter's NetCfgInstanceId (2000, XP) or
// behind the request relay (95, 98, ME), which succeeds whatever it answers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "adapter/shared/uil_request.h"
#include "adapter/tests/fake_driver.h"
#include "configapi/tests/keeping_radio.h"
#include "configapi/tests/message_ring.h"
#include "platform/win32/devices.h"
#include "testing/simulated_adapter.h"

namespace configapitest {

class KeepingDriver : public fakedriver::Driver {
  public:
    struct Faults {
        std::optional<uint16_t> putStatus;    // every put answers this, nothing kept or sent
        std::optional<uint16_t> applyStatus;  // every apply answers this and does nothing
        std::optional<uint16_t> getStatus;    // every get of a card record answers this
        std::optional<uint16_t> scanStatus;   // the scan action answers this and does nothing
        bool emptyAnswers = false;            // card records answer {1, type}
        bool failCalls = false;               // the device-control call itself fails
        uint16_t variant = 51;                // of the supplier range 0x0827
    };
    struct Request {
        uint16_t function;
        uint16_t type;
        uint16_t length;
        std::vector<uint16_t> value;   // value words of a put
        std::vector<uint8_t> message;  // the bytes of a diagnostic message
    };

    KeepingDriver();

    uint32_t query(std::span<uint8_t> buffer, uint32_t& written) override;
    bool failsCalls() const override { return faults.failCalls; }
    bool relayHidesFailures() const override { return true; }

    Faults faults;
    std::vector<Request> requests;  // every request as it arrived
    int count(uint16_t function) const;
    int count(uint16_t function, uint16_t type) const;
    // The function/type sequence since index from, as "put FC03, apply".
    std::string sequence(size_t from = 0) const;

    const sim::rq630::RecordStore& card() const { return card_; }
    // A value the card holds, as its firmware would have it.
    void setCard(uint16_t type, std::vector<uint16_t> value) {
        card_.store(type, std::move(value));
    }
    std::optional<std::vector<uint16_t>> kept(uint16_t type) const;
    bool connected() const { return connected_; }
    bool portOn() const { return portOn_; }
    uint32_t handle() const { return kHandle; }
    int enables() const { return enables_; }

    // The driver's own identity {component, variant, major, minor}: variant
    // 2 is the build for 2000 and XP, 1 the one for 98 and ME.
    std::array<uint16_t, 4> identity{51, 2, 7, 64};
    sim::air::Air& air() { return *air_; }
    KeepingRadio& radio() { return *radio_; }
    // What waits in the message queue; a record of any kind can be put there.
    MessageRing& queue() { return ring_; }
    const Tallies& tallies() const { return tallies_; }

  private:
    static constexpr uint32_t kHandle = 0x51A7C0DE;

    void serve(UilRequest& r, uint32_t& written);
    void get(UilRequest& r, uint32_t& written);
    void put(UilRequest& r, uint32_t& written);
    void apply();
    void enable(bool download);
    void replay();
    void cardPut(uint16_t type, std::vector<uint16_t> value);
    uint16_t value(uint16_t type) const;

    sim::rq630::RecordStore card_;
    std::map<uint16_t, uint16_t> keptValues_;              // value word only
    std::map<uint16_t, std::vector<uint16_t>> keptWhole_;  // length word, type, value
    bool portOn_ = false;
    bool blocked_ = false;
    int enables_ = 0;
    MessageRing ring_;
    Tallies tallies_{};
    std::unique_ptr<sim::air::Air> air_;
    std::unique_ptr<KeepingRadio> radio_;
};

}  // namespace configapitest
