/*
 * Keeps a simulated station's link to an access point in step with the records in the card's
 * store. Enabling first drops the old link, then picks the strongest access point that the
 * settings fit and writes the status, network, quality and channel records that describe it. Scan
 * results and heard link-test frames are flattened into 16-bit words and put on the message ring,
 * while traffic both ways is counted in the shared tallies. Neither sending nor hearing has any
 * effect until enabling has joined an access point.
 */
#include "configapi/tests/keeping_radio.h"

#include <algorithm>
#include <string_view>

#include "adapter/shared/identifiers.h"
#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "platform/win32/ansi_case.h"

namespace configapitest {

namespace {

constexpr uint16_t kInfoFrameStatus = 0x6000;
constexpr size_t kDescriptorBytes = 46;
constexpr size_t kFrameHeaderBytes = 14;
constexpr size_t kMaxScanEntries = 32;
// Tally slots: frames and octets sent and received, unicast and group.
constexpr size_t kTxFrames = 0, kTxGroupFrames = 1, kTxOctets = 3, kTxGroupOctets = 4;
// Receive slots lie ten above their transmit counterparts, so group octets are 4 when sent and 14
// when received.
constexpr size_t kRxFrames = 10, kRxGroupFrames = 11, kRxOctets = 13, kRxGroupOctets = 14;
constexpr uint16_t kPortDisabled = 1, kPortConnected = 4;

std::vector<uint8_t> textBytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Counted strings hold the adapter's texts; "any" in any case means any
// network, as does an empty name.
bool anyNetwork(const std::vector<uint8_t>& name) {
    if (name.empty()) return true;
    const std::string_view text(reinterpret_cast<const char*>(name.data()), name.size());
    return win32::equalsIgnoreCaseAnsi(text, "ANY");
}

uint16_t linkQuality(const sim::air::AccessPoint& ap) {
    // The subtraction is done in int so that a signal below the noise gives 0 and does not wrap:
    // 60 over 10 rates 50, 10 over 60 rates 0.
    return static_cast<uint16_t>(std::clamp(int{ap.signal} - int{ap.noise}, 0, 92));
}

}  // namespace

KeepingRadio::KeepingRadio(sim::air::Air& air, sim::rq630::RecordStore& card, MessageRing& ring,
                           Tallies& tallies)
    : air_(air), card_(card), ring_(ring), tallies_(tallies) {
    // The air is handed a plain pointer to this object, so the destructor has to detach it again.
    air_.attach(this);
}

KeepingRadio::~KeepingRadio() {
    air_.detach(this);
}

sim::air::MacAddress KeepingRadio::address() const {
    // The record packs two address bytes into each word, low byte first: a first word of 0x6000
    // yields the bytes 00 and 60.
    sim::air::MacAddress mac{};
    for (size_t i = 0; i < mac.size(); ++i)
        mac[i] = static_cast<uint8_t>(card_.value(RID_OWN_MAC_ADDRESS, i / 2) >> (8 * (i % 2)));
    return mac;
}

const sim::air::AccessPoint* KeepingRadio::joined() const {
    // The access point is looked up afresh on each call and no pointer is kept, so callers must
    // test for null even after a join.
    return joined_ ? air_.accessPoint(bssid_) : nullptr;
}

// Checks the name, then the encryption switch, then the key, and refuses at the first mismatch.
// Apart from the word "any", names are compared byte for byte, so case matters.
bool KeepingRadio::fits(const sim::air::AccessPoint& ap) const {
    const auto* desired = card_.data(RID_DESIRED_SSID);
    const std::vector<uint8_t> name =
        desired ? sim::rq630::countedStringBytes(*desired) : std::vector<uint8_t>{};
    if (!anyNetwork(name) && name != textBytes(ap.ssid)) return false;
    const bool encrypting = card_.value(RID_ENCRYPTION_SWITCH) != 0;
    // The switch must match both ways: with encryption on, an open network is refused too.
    if (ap.privacy() != encrypting) return false;
    if (!ap.privacy()) return true;
    // Key i: a length word and 7 words of key bytes.
    const auto* keys = card_.data(RID_DEFAULT_KEYS);
    if (!ap.key || !keys || keys->size() < 8u * (ap.key->index + 1u)) return false;
    // With index 1 the record needs at least 16 words; the length sits in word 8 and a 13-byte key
    // fills words 9 to 15, low byte first.
    const size_t at = 8u * ap.key->index;
    if ((*keys)[at] != ap.key->bytes.size()) return false;
    for (size_t i = 0; i < ap.key->bytes.size(); ++i)
        if (static_cast<uint8_t>((*keys)[at + 1 + i / 2] >> (8 * (i % 2))) != ap.key->bytes[i])
            return false;
    return true;
}

void KeepingRadio::enable(bool portOn) {
    // Leaving comes first, so every way out of this method without a join finds the records
    // already cleared.
    leave();
    if (!portOn || card_.value(RID_PORT_TYPE) != 1) return;
    const sim::air::AccessPoint* best = nullptr;
    // Only a strictly stronger signal replaces the candidate, so of two equal ones the first
    // listed wins.
    for (const sim::air::AccessPoint* ap : air_.audibleAccessPoints())
        if (fits(*ap) && (!best || ap->signal > best->signal)) best = ap;
    if (best) join(*best);
}

void KeepingRadio::join(const sim::air::AccessPoint& ap) {
    joined_ = true;
    bssid_ = ap.bssid;
    card_.store(RID_PORT_STATUS, {kPortConnected});
    card_.store(RID_CURRENT_SSID, sim::rq630::countedString(textBytes(ap.ssid)));
    card_.store(RID_CURRENT_BSSID, sim::rq630::macWords(ap.bssid));
    card_.store(RID_COMMS_QUALITY, {linkQuality(ap), ap.signal, ap.noise});
    card_.store(RID_CURRENT_CHANNEL, {ap.channel});
}

// Resets what join wrote, except the current channel record, which keeps its last value.
void KeepingRadio::leave() {
    joined_ = false;
    bssid_ = {};
    card_.store(RID_PORT_STATUS, {kPortDisabled});
    card_.store(RID_CURRENT_SSID, sim::rq630::countedString({}));
    card_.store(RID_CURRENT_BSSID, {0, 0, 0});
    card_.store(RID_COMMS_QUALITY, {0, 0, 0});
}

// Only the levels are refreshed; a change in the air neither ends the link nor looks for a better
// access point.
void KeepingRadio::airChanged() {
    if (const sim::air::AccessPoint* ap = joined())
        card_.store(RID_COMMS_QUALITY, {linkQuality(*ap), ap->signal, ap->noise});
}

void KeepingRadio::scan() {
    // The wanted name and the channel list are read when the delay has run out, so settings
    // changed in the meantime still count.
    later_.after(scanDelay, [this] {
        const auto* wanted = card_.data(RID_SCAN_SSID);
        const std::vector<uint8_t> name =
            wanted ? sim::rq630::countedStringBytes(*wanted) : std::vector<uint8_t>{};
        const uint16_t channels = card_.value(RID_CHANNEL_LIST);
        bytes::Builder b;
        size_t entries = 0;
        for (const sim::air::AccessPoint* ap : air_.audibleAccessPoints()) {
            // Bit 0 of the list stands for channel 1, so channel 11 is tested with bit 10.
            // Channels must start at 1, or the shift count would be negative.
            if (entries == kMaxScanEntries || !(channels >> (ap->channel - 1) & 1)) continue;
            // Here only an empty name matches every network; "any" is compared as ordinary text,
            // unlike in fits.
            if (!name.empty() && name != textBytes(ap->ssid)) continue;
            b.u16(ap->channel);
            b.u16(ap->noise);
            b.u16(ap->signal);
            b.put(ap->bssid);
            b.u16(ap->beaconInterval);
            b.u16(ap->capability);
            for (uint16_t w : sim::rq630::countedString(textBytes(ap->ssid))) b.u16(w);
            ++entries;
        }
        std::vector<uint16_t> words;
        bytes::Reader r(b.data());
        while (r.remaining() >= 2) words.push_back(r.u16());
        // A scan that finds nothing still queues a record, with its type and no data.
        ring_.queue(RID_SCAN_RESULTS, words);
    });
}

void KeepingRadio::count(bool transmit, std::span<const uint8_t> frame) {
    // The lowest bit of the first destination byte marks multicast and broadcast addresses.
    const bool group = !frame.empty() && (frame[0] & 1);
    const auto octets = static_cast<uint32_t>(frame.size());
    if (transmit) {
        ++tallies_[group ? kTxGroupFrames : kTxFrames];
        tallies_[group ? kTxGroupOctets : kTxOctets] += octets;
    } else {
        ++tallies_[group ? kRxGroupFrames : kRxFrames];
        tallies_[group ? kRxGroupOctets : kRxOctets] += octets;
    }
}

void KeepingRadio::send(std::span<const uint8_t> frame) {
    const sim::air::AccessPoint* ap = joined();
    // Dropped frames leave before count, so the tallies hold only what went on the air.
    if (!ap || frame.size() < kFrameHeaderBytes) return;
    count(true, frame);
    sim::air::Position where;
    where.joined = ap;
    air_.transmit(this, where, frame);
}

void KeepingRadio::hear(const sim::air::Heard& heard) {
    const auto& f = heard.frame;
    const sim::air::MacAddress own = address();
    if (!joined_ || f.size() < kFrameHeaderBytes) return;
    // Unicast frames for another address are ignored and not counted; group frames pass whatever
    // the address.
    if (!(f[0] & 1) && !std::equal(own.begin(), own.end(), f.begin())) return;
    count(false, f);
    // The size is tested first so that the comparison cannot read past the end of a short frame.
    const bool linkTest = f.size() >= kFrameHeaderBytes + kLinkTestSnapHeader.size() &&
                          std::equal(kLinkTestSnapHeader.begin(), kLinkTestSnapHeader.end(),
                                     f.begin() + kFrameHeaderBytes);
    if (!linkTest) return;  // the upper edge's, which this driver has not
    bytes::Builder d;
    d.u16(kInfoFrameStatus);
    d.zeros(4);
    d.u8(heard.noise);
    d.u8(heard.signal);
    d.u8(heard.rateCode);
    d.u8(heard.rateCode);
    // Ten bytes are written so far, so 36 zeros follow and the frame starts at byte 46. Fields
    // added above must keep the total within 46, or this unsigned difference wraps.
    d.zeros(kDescriptorBytes - d.size());
    d.put(f);
    // The loop below takes whole words only; without the padding the last byte of an odd-sized
    // frame would be lost.
    if (d.size() % 2) d.u8(0);
    std::vector<uint16_t> words;
    bytes::Reader r(d.data());
    while (r.remaining() >= 2) words.push_back(r.u16());
    ring_.queue(RID_INFO_FRAME, words);
}

}  // namespace configapitest
