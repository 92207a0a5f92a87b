// The reader of the driver's queue of unasked records: link-test replies,
// station lists, the diagnose result and scan results.
#include <algorithm>
#include <cstdio>

#include "adapter/shared/link_test_frame.h"
#include "adapter/shared/uil_codes.h"
#include "base/words.h"
#include "monitor/stations/link_engine.h"
#include "monitor/texts.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

// The ring holds 1024 words: a steady stream must not hold the window.
constexpr int kMaxRecords = 512;
// Shared by the search and the diagnose, counted from the tick that SetTestState noted.
constexpr uint32_t kStateTimeoutMs = 1000;
constexpr unsigned kNoErrors = 4100, kHwError = 4101, kFwError = 4102;
// A search fills slots 1 to 49 and leaves slot 0 to the access point, so kStations must be at
// least 50.
constexpr size_t kStationLimit = 49;

}  // namespace

// The count byte comes from the air and is held to the entries that really fit: a list that claims
// 8 but has bytes for 5 gives 5, and a part entry at the end is dropped. The 1 passed to SetEntry
// marks the names as reported.
void LinkTest::handleStationList(std::span<const uint8_t> data) {
    using namespace infoframe;
    if (data.size() <= ListCount) return;
    const size_t fits =
        data.size() > ListEntries ? (data.size() - ListEntries) / ListEntryBytes : 0;
    const size_t n = std::min<size_t>(data[ListCount], fits);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = data.data() + ListEntries + i * ListEntryBytes;
        ApNameEntry entry;
        std::copy_n(e, 6, entry.mac.begin());
        std::copy_n(e + 6, 4, entry.ip.begin());
        entry.name = storableName({reinterpret_cast<const char*>(e + 10), NameBytes});
        names_.SetEntry(entry, 1);
    }
}

// While searching, a reply only finds or opens the sender's slot. Otherwise it must come from the
// current station or from the access point we are with, and may then also teach a name and
// complete the name query.
void LinkTest::handleReply(std::span<const uint8_t> data) {
    using namespace infoframe;
    const Mac sender = linkTestSender(data);
    if (state_ == Searching) {
        for (size_t i = 1; i <= stationCount_; ++i)
            if (stations_[i].mac == sender) {
                // A station that answers again keeps its slot, so the list holds no address twice.
                currentStation_ = i;
                recordReply(data);
                return;
            }
        // When the list is full, new senders are dropped, while those already listed are still
        // recorded above.
        if (stationCount_ >= kStationLimit) return;
        currentStation_ = ++stationCount_;
        // SetTestState sets only the count to 0, so the slot may still hold figures from an
        // earlier search.
        stations_[currentStation_] = LinkTestStation{};
        stations_[currentStation_].mac = sender;
        recordReply(data);
        return;
    }
    const uint16_t port = host_.card().portStatus;
    const bool connected = port == 4 || port == 5;
    if (sender == current().mac) {
        recordReply(data);
        replySeen_ = true;
    } else if (connected && sender == host_.card().currentBssid) {
        // Only the access point we are with may take slot 0 and name itself.
        currentStation_ = 0;
        current().mac = sender;
        recordReply(data);
        replySeen_ = true;
        accessPoint_.stationChanged = true;
    } else {
        return;
    }
    if (port != 2 && !connected) return;
    const std::string received(current().name.data());
    const std::string unknown = host_.Text(sid::Unknown);
    const std::string known = names_.Lookup(sender, unknown);
    // A reply whose name Lookup already returns leaves the table untouched. The 0 enters the name
    // as not reported by a station list.
    if (known == unknown || known != received) names_.SetName(sender, {}, received, 0);
    // A peer under test answers for itself: only the access point we are with
    // completes the query for its name.
    if (sender != host_.card().currentBssid) return;
    answerMac = sender;
    answerName = received;
    // An answer that comes while the lookup is idle must not start it.
    if (lookupStep != 0) lookupStep = 3;
}

// Turns the two result words into text, after releasing the adapter if the diagnose was ours. The
// state becomes Done first, so a failing action ends the diagnose too; its error is returned and
// the text stays as it was.
uint32_t LinkTest::handleDiagnose(std::span<const uint8_t> data) {
    const bool own = state_ == Diagnosing;
    state_ = Done;
    // Another tool's diagnose is recorded, but the adapter is theirs to restart.
    if (own) {
        if (const uint32_t r = host_.session().Action(UIL_ACT_UNBLOCK)) return r;
        if (const uint32_t r = host_.session().Action(UIL_ACT_APPLY)) return r;
    }
    const uint16_t w0 = bytes::wordAt(data, 0);
    const uint16_t w1 = bytes::wordAt(data, 2);
    if (w0 == 0) {
        diagnoseText_ = host_.Text(kNoErrors);
    } else {
        char detail[16];
        std::snprintf(detail, sizeof detail, " (%04X:%04X)", w0, w1);
        // The high byte of the first word picks the text: 0x0103 is a hardware error, 0x0203 a
        // firmware error. The detail is 12 characters long, so 16 bytes hold it with its zero.
        diagnoseText_ = host_.Text(bytes::highByte(w0) <= 1 ? kHwError : kFwError) + detail;
    }
    return UIL_SUCCESS;
}

// Sorts a record by its second word, the record id. Unknown ids are skipped, so they do not hold
// up the records behind them.
bool LinkTest::handleRecord(std::span<const uint16_t> record, uint32_t& result) {
    const std::vector<uint8_t> data = recordDataBytes(record);
    switch (record[1]) {
        case rid::InfoFrame: {
            const auto subtype = linkTestSubtype(data);
            if (subtype == kLinkSubtypeList) handleStationList(data);
            // Shorter replies would be read past their bytes.
            else if (subtype == kLinkSubtypeReply && data.size() >= infoframe::ReplyBytes)
                handleReply(data);
            return true;
        }
        case rid::Diagnose:
            result = handleDiagnose(data);
            // Ends this read even on success; records still queued wait for the next call.
            return false;
        case rid::ScanResults:
            // OnScanResults returns true only when it emptied the table, and the measuring time
            // then starts over with it.
            if (scans_.OnScanResults(record, data.size())) testStart_ = win32::crtTime();
            return true;
        case rid::MessageQueue:
            return false;
        default:
            return true;
    }
}

// Needs a session of level 2 or more and a driver not in use. Otherwise it returns UIL_SUCCESS
// without reading, and the timeouts are not checked either.
uint32_t LinkTest::ReadMessageQueue() {
    SessionView& session = host_.session();
    if (session.driverInUse() || session.level() < 2) return UIL_SUCCESS;
    uint32_t result = UIL_SUCCESS;
    std::array<uint16_t, read_size::WorkRecord / 2> record{};
    for (int i = 0; i < kMaxRecords; ++i) {
        result = session.GetInfo(rid::MessageQueue, record);
        if (result != UIL_SUCCESS) return result;
        if (!handleRecord(record, result)) break;
    }
    if (result != UIL_SUCCESS) return result;
    // Checked after the queue is read, so an answer already waiting is taken before the time runs
    // out. The unsigned difference holds when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // is 512 ms.
    const uint32_t now = win32::GetTickCount();
    if (state_ == Searching && now - searchStart_ >= kStateTimeoutMs) state_ = SearchTimedOut;
    if (state_ == Diagnosing && now - diagnoseStart_ >= kStateTimeoutMs) state_ = Done;
    return result;
}

}  // namespace monitor
