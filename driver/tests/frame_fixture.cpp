/*
 * Builds Ethernet, ARP and ICMP data byte by byte and moves frames across the USB side of a
 * simulated adapter. The constructor sets a packet filter for directed, multicast and broadcast
 * frames before a test starts. framesToCard() digs sent frames out of what the tap recorded and
 * empties it, while injectRecord() pushes a payload up the receive path and lets simulated time
 * run.
 */
#include "driver/tests/frame_fixture.h"

#include "base/bytes.h"
#include "driver/core/core.h"
#include "driver/core/ql_adapter.h"
#include "driver/upper/un_adapter.h"
#include "driver/usb/device.h"
#include "driver/usb/receive.h"
#include "platform/kernel/ndis_oids.h"
#include "testing/simulated_adapter.h"

namespace frametest {

namespace {

constexpr size_t kDescriptorBytes = 0x2E;

// Ones' complement sum of big-endian words; an odd last byte counts as the high half of a word.
// Carries are folded back until 16 bits remain: 0x1FFFE becomes 0xFFFF, and the result is its
// complement, 0.
uint16_t checksum(std::span<const uint8_t> d) {
    uint32_t sum = 0;
    for (size_t i = 0; i < d.size(); i += 2)
        sum += static_cast<uint32_t>(d[i] << 8 | (i + 1 < d.size() ? d[i + 1] : 0));
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

}  // namespace

FrameAdapter::FrameAdapter() {
    setFilter(kern::NDIS_PACKET_TYPE_DIRECTED | kern::NDIS_PACKET_TYPE_MULTICAST |
              kern::NDIS_PACKET_TYPE_BROADCAST);
}

Mac FrameAdapter::ownMac() {
    return core().currentMac;
}

Mac FrameAdapter::hostMac() {
    for (const auto& ap : m.air.scenario().accessPoints)
        if (ap.host) return sim::air::hostAddress(ap);
    return {};
}

void FrameAdapter::setFilter(kern::ULONG filter) {
    m.run([&] { EXPECT_EQ(QLSetPacketFilter(&core(), filter), kern::NDIS_STATUS_SUCCESS); });
}

std::vector<std::vector<uint8_t>> FrameAdapter::framesToCard() {
    std::vector<std::vector<uint8_t>> frames;
    for (const auto& wire : tap.written) {
        bytes::Reader r(wire);
        r.skip(10);
        const uint16_t length = r.u16(), type = r.u16(), zero = r.u16();
        if (!r.ok() || type != 0x0700 || zero != 0 || length < 2) continue;
        // The length counts words and includes the type and the zero word, so length 9 means 14
        // frame bytes.
        const auto frame = r.take(2 * (length - 2u));
        if (r.ok()) frames.emplace_back(frame.begin(), frame.end());
    }
    tap.written.clear();
    return frames;
}

void FrameAdapter::injectRecord(const std::vector<uint8_t>& payload) {
    USBDevice* d = upper().usb;
    // The task refers to payload and d of this call, so the run below has to finish it before they
    // go.
    m.sched.spawn(
        [&] {
            USBMessage* msg = USBTakeMessage(d, payload.size());
            ASSERT_NE(msg, nullptr);
            std::copy(payload.begin(), payload.end(), msg->payload());
            msg->kind = 1;
            // A message the dispatcher takes is no longer ours; a refused one has to be given back
            // here.
            if (!USBDispatchMessage(d, msg)) USBReleaseMessage(d, msg);
        },
        {"inject", sched::Level::Dispatch});
    m.runFor(sched::ms(5));
}

std::vector<uint8_t> ethernetFrame(const Mac& dest, const Mac& src, uint16_t typeOrLength,
                                   const std::vector<uint8_t>& data) {
    bytes::Builder b;
    b.put(dest);
    b.put(src);
    b.u16be(typeOrLength);
    b.put(data);
    return b.take();
}

std::vector<uint8_t> arpRequest(const Mac& station) {
    bytes::Builder b;
    b.u16be(1);
    b.u16be(0x0800);
    b.u8(6);
    b.u8(4);
    b.u16be(1);
    b.put(station);
    b.put(kStationIp);
    b.zeros(6);
    b.put(kHostIp);
    return b.take();
}

std::vector<uint8_t> echoRequest(size_t ipTotal) {
    std::vector<uint8_t> p(ipTotal, 0);
    bytes::Writer w(p);
    w.u8(0x45);
    w.u8(0);
    w.u16be(static_cast<uint16_t>(ipTotal));
    w.u16be(0x1234);
    w.u16be(0);
    w.u8(64);
    w.u8(1);
    w.u16be(0);
    w.put(kStationIp);
    w.put(kHostIp);
    w.u8(8);  // echo request
    w.u8(0);
    w.u16be(0);
    w.u16be(0x0042);
    w.u16be(1);
    // The payload goes in before the ICMP checksum, which covers the bytes from 20 on; the IP
    // checksum covers just the 20-byte header. ipTotal must be at least 28.
    for (size_t i = 28; i < ipTotal; ++i) p[i] = static_cast<uint8_t>(i);
    bytes::store16(p, 10, 0);
    const uint16_t h = checksum(std::span<const uint8_t>(p).first(20));
    p[10] = static_cast<uint8_t>(h >> 8);
    p[11] = static_cast<uint8_t>(h);
    const uint16_t c = checksum(std::span<const uint8_t>(p).subspan(20));
    p[22] = static_cast<uint8_t>(c >> 8);
    p[23] = static_cast<uint8_t>(c);
    return p;
}

// A negative dataLength stands for the true one, the frame without its 14-byte Ethernet header;
// other values go in as given.
std::vector<uint8_t> receiveRecord(uint16_t encapsulation, const std::vector<uint8_t>& frame,
                                   int dataLength) {
    bytes::Builder data;
    data.u16(static_cast<uint16_t>(encapsulation << 13));
    data.zeros(kDescriptorBytes - 4);
    data.u16(
        static_cast<uint16_t>(dataLength >= 0 ? dataLength : static_cast<int>(frame.size()) - 14));
    data.put(frame);
    if (data.size() % 2) data.u8(0);
    bytes::Builder record;
    // Counts words, with the type but without itself: a 60-byte frame plus 46 descriptor bytes is
    // 53 words, so the length is 54.
    record.u16(static_cast<uint16_t>(1 + data.size() / 2));
    record.u16(0x0701);
    record.put(data.data());
    return record.take();
}

}  // namespace frametest
