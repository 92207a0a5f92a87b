// Frames for the frame-path tests: Ethernet II and 802.3 frames as a
// protocol hands them down, ARP and ICMP echo for the host behind the
// default scenario's open access point, the frames the driver wrote to the
// card, and receive records put straight into the transport's dispatch.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "driver/tests/req_fixture.h"
#include "testing/simulated_adapter.h"

namespace frametest {

using Mac = std::array<uint8_t, 6>;
using Ip = std::array<uint8_t, 4>;

inline constexpr Ip kStationIp{192, 168, 0, 77};
inline constexpr Ip kHostIp{192, 168, 0, 1};
inline constexpr Mac kBroadcastMac{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline constexpr Mac kOtherStation{0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
inline constexpr Mac kGroup{0x01, 0x00, 0x5E, 0x00, 0x00, 0x01};

// A running adapter whose protocol takes directed, multicast and broadcast
// frames.
class FrameAdapter : public reqtest::RunningAdapter {
  public:
    FrameAdapter();
    Mac ownMac();
    Mac hostMac();
    void setFilter(kern::ULONG filter);
    // Frames written to the card since the tap was last cleared (802.3, as
    // carried in 0x0700 records; an odd frame keeps its pad byte).
    std::vector<std::vector<uint8_t>> framesToCard();
    // A receive record {length, 0x0701, descriptor, frame} handed to the
    // transport's dispatch as the adapter would have sent it.
    void injectRecord(const std::vector<uint8_t>& payload);
    kern::NdisProtocol& protocol() { return adapter->protocol(); }
};

std::vector<uint8_t> ethernetFrame(const Mac& dest, const Mac& src, uint16_t typeOrLength,
                                   const std::vector<uint8_t>& data);
// An ARP request for the host, and an ICMP echo request to it of that IP
// total length (at least 28), its payload counting up.
std::vector<uint8_t> arpRequest(const Mac& station);
std::vector<uint8_t> echoRequest(size_t ipTotal);
// A receive record's payload: status word with the encapsulation in bits
// 13-15, the descriptor, the data length and the 802.3 frame. dataLength
// defaults to what the frame has after its header.
std::vector<uint8_t> receiveRecord(uint16_t encapsulation, const std::vector<uint8_t>& frame8023,
                                   int dataLength = -1);

}  // namespace frametest
