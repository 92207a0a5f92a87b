/*
 * Plays the driver: a get, an action or a sent frame is worked on first, then DemoTick moves the
 * simulated world on, and DemoError has the last word on the result code. Actions and frames
 * answer through queue_: they leave entries there, and a later get of RID_MESSAGE_QUEUE takes one
 * out and builds its record from the stations as they stand at that moment. Since the answer is
 * written before the tick, a get shows the state that earlier requests left. A connect reads the
 * file again, reseeds the random numbers and clears the tallies.
 */
#include "monitor/demo/demo_sim.h"

#include <algorithm>

#include "adapter/shared/identifiers.h"
#include "adapter/shared/record_types.h"
#include "adapter/shared/uil_codes.h"
#include "base/bytes.h"
#include "base/words.h"
#include "platform/win32/time.h"

namespace monitor::demo {
namespace {

// An entry type that answerQueue has no branch for: taking it out writes nothing, so the caller
// gets its request back as it was.
constexpr uint16_t kPlaceholder = 0xF200;

struct BuiltInStation {
    std::array<uint8_t, 6> address;
    const char* name;
};
// The simulated station list's entries (locally administered addresses).
constexpr BuiltInStation kStationList[] = {
    {{0x02, 0x44, 0x45, 0x4D, 0x4F, 0x01}, "Demo-AP Halle"},
    {{0x02, 0x44, 0x45, 0x4D, 0x4F, 0x02}, "Demo-AP Lager"},
    {{0x02, 0x44, 0x45, 0x4D, 0x4F, 0x03}, "Demo-AP Buero"},
};

// Unchecked: d must hold at + b.size() bytes.
void putBytes(std::span<uint8_t> d, size_t at, std::span<const uint8_t> b) {
    std::copy(b.begin(), b.end(), d.begin() + static_cast<std::ptrdiff_t>(at));
}

// Cuts the name at 32 bytes and writes no terminator; shorter names rely on d having been zeroed.
void putName(std::span<uint8_t> d, size_t at, std::string_view name) {
    const size_t n = std::min<size_t>(name.size(), 32);
    std::copy_n(name.begin(), n, d.begin() + static_cast<std::ptrdiff_t>(at));
}

// The words of the caller's record that may be written: its length word
// counts type and data.
size_t capacity(std::span<const uint16_t> ltv) {
    // A length word of 9 allows ten words, itself included, but never more than the span holds.
    return ltv.empty() ? 0 : std::min<size_t>(ltv.size(), size_t{ltv[0]} + 1);
}

// Copies the record's own length word too, so a caller with too little room still learns the full
// length.
void copyRecord(const DemoSimulator::Words& r, std::span<uint16_t> ltv) {
    std::copy_n(r.begin(), std::min(r.size(), capacity(ltv)), ltv.begin());
}

// Bytes of a frame-carrying answer, written to the caller's data words.
void writeData(std::span<const uint8_t> in, std::span<uint16_t> ltv) {
    const size_t cap = capacity(ltv);
    // Also keeps cap - 2 below from wrapping around.
    if (cap <= 2) return;
    bytes::packWords(in.first(std::min(in.size(), (cap - 2) * 2)), ltv.subspan(2, cap - 2));
}

}  // namespace

DemoSimulator::DemoSimulator(std::string path, Clock now)
    : path_(std::move(path)),
      now_(now ? std::move(now) : Clock(win32::crtTime)),
      records_(builtInDemoRecords()) {}

// A linear congruential generator modulo 2^32; bits 16 to 30 give 0 to 32767. The same seed gives
// the same drift.
int DemoSimulator::nextRandom() {
    seed_ = seed_ * 1103515245u + 12345u;
    return static_cast<int>((seed_ >> 16) & 0x7FFF);
}

uint32_t DemoSimulator::DemoConnect() {
    // Read before card_ is looked at, so an edited card status decides this very connect.
    ReadDemoFile();
    seed_ = static_cast<uint32_t>(now_());
    // Only the first connect empties the queue; entries waiting at a later reconnect are still
    // delivered.
    if (firstConnect_) {
        firstConnect_ = false;
        queue_.clear();
    }
    Words& tallies = rec(RID_TALLIES);
    std::fill(tallies.begin() + 2, tallies.end(), 0);
    // A refused connect does not tick, and no connect passes through DemoError, so connects do not
    // count towards the injected error's window.
    if (card_.current == 1) return UIL_ERR_NO_DRV;
    if (card_.current == 6) return UIL_ERR_IN_USE;
    DemoTick();
    return UIL_SUCCESS;
}

uint32_t DemoSimulator::DemoGetInfo(std::span<uint16_t> ltv) {
    // A request too short for a type word gets nothing written, but it still ticks and counts for
    // DemoError. The same holds for a type without a record.
    if (ltv.size() >= 2) {
        const uint16_t type = ltv[1];
        if (type == RID_MESSAGE_QUEUE) {
            answerQueue(ltv);
        } else if (type == RID_OWN_SSID) {
            // The whole record is copied, so the type word in the answer is RID_CURRENT_SSID, not
            // the type asked for.
            copyRecord(rec(RID_CURRENT_SSID), ltv);
        } else if (auto it = records_.find(type); it != records_.end()) {
            if (type == RID_CURRENT_CHANNEL && port_.current == 4 && !remotes_.empty())
                it->second[2] = remotes_[current_].channel;
            copyRecord(it->second, ltv);
        }
    }
    DemoTick();
    return DemoError(UIL_SUCCESS);
}

uint32_t DemoSimulator::DemoAction(uint16_t code) {
    if (code == UIL_ACT_DIAG) {
        // Each get of the queue takes one entry, so with diagnoseTime_ at 3 the result comes with
        // the fourth get.
        for (uint16_t i = 0; i < diagnoseTime_; ++i) enqueue({kPlaceholder});
        enqueue({RID_DIAGNOSE});
    } else if (code == UIL_ACT_SCAN) {
        int count = static_cast<int>(remotes_.size());
        // The counter is tested before it is raised: values 0 to 4 report all stations, 5 to 20
        // one less, then it starts over, which makes a cycle of 21 scans. A single station is
        // never left out.
        if (scanCounter_ > 4 && count > 1) --count;
        if (++scanCounter_ > 20) scanCounter_ = 0;
        // The station count travels in the entry's sequence field; answerQueue reads it from
        // there.
        enqueue({RID_SCAN_RESULTS, 0, static_cast<uint16_t>(std::max(count, 0))});
    }
    DemoTick();
    return DemoError(UIL_SUCCESS);
}

uint32_t DemoSimulator::DemoSendDiagMsg(std::span<const uint8_t> frame) {
    // A frame without its sub-type is nothing the link test sends.
    if (frame.size() >= 24) {
        std::array<uint8_t, 6> dest{};
        std::copy_n(frame.begin(), 6, dest.begin());
        const uint8_t subType = frame[23];
        const uint16_t sequence = bytes::wordAt(frame, 24);
        // A search is answered by every station at any port status, and it restarts the drop
        // count.
        if (subType == 0 && dest == kLinkTestGroupAddress) {
            for (size_t i = 0; i < remotes_.size(); ++i)
                enqueue({RID_INFO_FRAME, 0, sequence, static_cast<uint16_t>(i), remotes_[i].bssid});
            dropCounter_ = 0;
        } else if (subType == 0 && (port_.current == 3 || port_.current == 4)) {
            // If two stations share an address, the later one in the list replies.
            int replier = -1;
            for (size_t i = 0; i < remotes_.size(); ++i)
                if (remotes_[i].bssid == dest) replier = static_cast<int>(i);
            // One dropCounter_ serves all stations. With a dropPeriod of 3, two frames are
            // answered, the third is not, and the count restarts.
            bool answer = replier >= 0;
            if (answer && remotes_[replier].dropPeriod > 0 &&
                ++dropCounter_ >= remotes_[replier].dropPeriod) {
                dropCounter_ = 0;
                answer = false;
            }
            // Both bounds are exclusive: 5 and 10 leave 6 to 9 unanswered.
            if (answer && sequence > dropoutLow_ && sequence < dropoutHigh_) answer = false;
            if (answer) {
                DemoQueueEntry e{RID_INFO_FRAME, 0, sequence, static_cast<uint16_t>(replier),
                                 remotes_[replier].bssid};
                // The first reply after a roam carries the new station's address, which DemoTick
                // has put into RID_CURRENT_BSSID; clearing the flag limits this to one reply. The
                // rest of the frame still describes the station that was addressed.
                if (roaming_) {
                    bytes::unpackWords(std::span(rec(RID_CURRENT_BSSID)).subspan(2, 3), e.sender);
                    roaming_ = false;
                }
                enqueue(e);
            }
        } else if (subType == 2) {
            enqueue({RID_INFO_FRAME, 2, 0, 0, dest});
        }
    }
    DemoTick();
    return DemoError(UIL_SUCCESS);
}

void DemoSimulator::enqueue(const DemoQueueEntry& e) {
    // When the queue is full the new entry is dropped and the waiting ones stay.
    if (queue_.size() < kQueueSize) queue_.push_back(e);
}

std::array<uint8_t, 6> DemoSimulator::ownAddress() const {
    std::array<uint8_t, 6> a{};
    bytes::unpackWords(std::span(records_.at(RID_OWN_MAC_ADDRESS)).subspan(2, 3), a);
    return a;
}

void DemoSimulator::answerQueue(std::span<uint16_t> ltv) {
    if (queue_.empty()) return;
    // A copy, because pop_front ends the life of the front element.
    const DemoQueueEntry e = queue_.front();
    queue_.pop_front();
    if (e.type == RID_DIAGNOSE) {
        copyRecord(rec(RID_DIAGNOSE), ltv);
    } else if (e.type == RID_INFO_FRAME) {
        // The file may have dropped the station since the entry was queued.
        if (e.subType == 0 && e.remote >= remotes_.size()) return;
        // Sized to the caller's data words and zeroed, so what lies beyond the 200-byte frame
        // reaches the caller as zeros. The length word stays the caller's.
        std::vector<uint8_t> data((capacity(ltv) > 2 ? capacity(ltv) - 2 : 0) * 2, 0);
        std::array<uint8_t, 200> frame{};
        if (e.subType == 0)
            BuildDemoReply(e, frame);
        else
            BuildDemoStationList(e, frame);
        std::copy_n(frame.begin(), std::min(frame.size(), data.size()), data.begin());
        ltv[1] = RID_INFO_FRAME;
        writeData(data, ltv);
    } else if (e.type == RID_SCAN_RESULTS) {
        // The file may have been read since the scan was queued, so the count is limited to the
        // stations there are now.
        answerScan(std::min<uint16_t>(e.sequence, static_cast<uint16_t>(remotes_.size())), ltv);
    }
}

// A station takes 50 bytes: 18 bytes of fixed fields, then 32 for the SSID.
void DemoSimulator::answerScan(uint16_t count, std::span<uint16_t> ltv) {
    std::vector<uint8_t> data(size_t{count} * 50, 0);
    for (size_t i = 0; i < count; ++i) {
        DemoRemote& r = remotes_[i];
        const std::span<uint8_t> entry = std::span(data).subspan(i * 50, 50);
        bytes::store16(entry, 0, r.channel);
        bytes::store16(entry, 2, r.localNoise.value);
        bytes::store16(entry, 4, r.localSignal.value);
        putBytes(entry, 6, r.bssid);
        bytes::store16(entry, 12, remoteInt_);
        bytes::store16(entry, 14, remoteCap_);
        bytes::store16(entry, 16, static_cast<uint16_t>(std::min<size_t>(r.ssid.size(), 32)));
        putName(entry, 18, r.ssid);
        DriftRemote(r);
    }
    if (capacity(ltv) < 2) return;
    // 25 words a station plus the type word: three stations give 76.
    ltv[0] = static_cast<uint16_t>(count * 25 + 1);
    ltv[1] = RID_SCAN_RESULTS;
    writeData(data, ltv);
}

// Needs a zeroed d of at least 121 bytes, where the profile ends, and an e.remote that answerQueue
// has checked against the list.
void DemoSimulator::BuildDemoReply(const DemoQueueEntry& e, std::span<uint8_t> d) {
    DemoRemote& r = remotes_[e.remote];
    d[6] = static_cast<uint8_t>(r.localNoise.value);
    d[7] = static_cast<uint8_t>(r.localSignal.value);
    d[8] = static_cast<uint8_t>(r.localRate);
    bytes::store16(d, 10, 0x1234);
    bytes::store16(d, 12, 0x5678);
    bytes::store16(d, 14, r.localFlag);
    putBytes(d, 46, ownAddress());
    putBytes(d, 52, e.sender);
    bytes::store16(d, 58, 60);
    putBytes(d, 60, kLinkTestSnapHeader);
    d[69] = 1;
    bytes::store16(d, 70, e.sequence);
    putName(d, 72, r.name);
    d[104] = static_cast<uint8_t>(r.remoteSignal.value);
    d[105] = static_cast<uint8_t>(r.remoteNoise.value);
    d[107] = static_cast<uint8_t>(r.remoteRate);
    bytes::store16(d, 108, r.remoteFlag);
    putBytes(d, 110, remoteProfile_);
    // Drifts only after the fields are filled, so the next reply shows the new levels.
    DriftRemote(r);
}

void DemoSimulator::BuildDemoStationList(const DemoQueueEntry& e, std::span<uint8_t> d) {
    bytes::store16(d, 10, 0x1234);
    bytes::store16(d, 12, 0x5678);
    putBytes(d, 46, ownAddress());
    putBytes(d, 52, e.sender);
    bytes::store16(d, 58, 60);
    putBytes(d, 60, kLinkTestSnapHeader);
    d[69] = 3;
    d[70] = static_cast<uint8_t>(std::size(kStationList));
    // Entries are 42 bytes, the address at 0 and the name at 10. The three start at 71, 113 and
    // 155 and end at 197, within the 200-byte frame; a fourth would not fit.
    size_t at = 71;
    for (const BuiltInStation& s : kStationList) {
        putBytes(d, at, s.address);
        putName(d, at + 10, s.name);
        at += 42;
    }
}

void DemoSimulator::DemoTick() {
    const int64_t now = now_();
    // At most one tick for each new clock value, however many requests come. A clock that jumps
    // ahead still gives one tick, and one set back gives none until it passes lastTick_.
    if (!firstTick_ && now <= lastTick_) return;
    firstTick_ = false;
    lastTick_ = now;
    StepStatusValue(port_);
    rec(RID_PORT_STATUS)[2] = port_.current;
    Words& tallies = rec(RID_TALLIES);
    const size_t at = 2 + 2 * static_cast<size_t>(tallyIndex_);
    // The counter lies low word first, so 0xFFFF, 0 becomes 0, 1.
    const uint32_t counter = bytes::dwordOf(tallies[at], tallies[at + 1]) + 1;
    tallies[at] = bytes::lowWord(counter);
    tallies[at + 1] = bytes::highWord(counter);
    tallies[0] = 57;
    tallyIndex_ = (tallyIndex_ + 1) % 28;
    // Nothing below works without a station: it indexes remotes_ and takes a remainder by its
    // size.
    if (remotes_.empty()) return;
    if (current_ >= remotes_.size()) current_ = 0;
    if (port_.current == 4) {
        if (++roamingCounter_ >= 10) {
            roamingCounter_ = 0;
            roaming_ = true;
            const size_t previous = current_;
            current_ = (current_ + 1) % remotes_.size();
            // Roaming stays within one network; when the next station has another SSID, the first
            // station becomes current.
            if (remotes_[current_].ssid != remotes_[previous].ssid) current_ = 0;
        }
        rec(RID_CURRENT_CHANNEL)[2] = remotes_[current_].channel;
    }
    if (port_.current == 3 || port_.current == 4)
        bytes::packWords(remotes_[current_].bssid, std::span(rec(RID_CURRENT_BSSID)).subspan(2, 3));
    DemoRemote& r = remotes_[current_];
    DriftRemote(r);
    Words& q = rec(RID_COMMS_QUALITY);
    q[0] = 0;
    q[2] = static_cast<uint16_t>(r.localSignal.value - r.localNoise.value);
    q[3] = r.localSignal.value;
    q[4] = r.localNoise.value;
}

// The first draw is thrown away, but it is part of the sequence: without it, every later level
// from the same seed would differ. A threshold of 30 gives the lower rate in phases 0 to 29 of
// each 100.
void DemoSimulator::DriftRemote(DemoRemote& r) {
    nextRandom();
    DriftValue(r.localSignal);
    DriftValue(r.localNoise);
    DriftValue(r.remoteSignal);
    DriftValue(r.remoteNoise);
    r.phase = (r.phase + 1) % 100;
    r.localRate = r.phase < r.localRateThreshold ? 10 : 20;
    r.remoteRate = r.phase < r.remoteRateThreshold ? 10 : 20;
    r.localFlag = r.phase < r.localFlagThreshold ? 2048 : 0;
    r.remoteFlag = r.phase < r.remoteFlagThreshold ? 2048 : 0;
}

void DemoSimulator::DriftValue(Level& l) {
    // Two statements fix the order of the draws: the first gives a step of 0 to 5, the second its
    // direction.
    const int r1 = nextRandom();
    const int r2 = nextRandom();
    const auto step = static_cast<uint16_t>(r1 % 6);
    l.value = static_cast<uint16_t>(r2 % 2 == 0 ? l.value - step : l.value + step);
    if (l.value > l.max) l.value = l.max;
    if (l.value < l.min) l.value = l.min;
}

// An alternate of 0 switches the schedule off. With start 3 and end 9 the base shows for counters
// 0 to 3 and the alternate for 4 to 9, a cycle of ten ticks.
void DemoSimulator::StepStatusValue(DemoStatusValue& v) {
    if (v.alternate == 0) return;
    v.current = v.counter <= v.start ? v.base : v.alternate;
    if (++v.counter > v.end) v.counter = 0;
}

// Replaces only the code; the request has been carried out by now. The counter rises only while a
// code is set. Start 10 and duration 3 hit requests 10 to 12, and a duration of 0 counts as 1.
uint32_t DemoSimulator::DemoError(uint32_t result) {
    if (error_.code == 0) return result;
    ++error_.counter;
    const int64_t duration = error_.duration == 0 ? 1 : error_.duration;
    const auto c = static_cast<int64_t>(error_.counter);
    return c >= error_.start && c <= error_.start + duration - 1 ? error_.code : result;
}

}  // namespace monitor::demo
