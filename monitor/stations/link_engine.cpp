/*
 * Sends the link-test frames and keeps the counts of sent, received and lost for the station under
 * test. SetTestState starts a search, a test or a diagnose; the answers come later through
 * ReadMessageQueue, which passes replies by way of handleReply to recordReply. Sending and
 * receiving share sequence_, the next number to send, and expected_, the next number awaited, and
 * both sides move expected_ and count losses. A new test goes through ResetLinkTest, which reads
 * the queue before it zeroes the counts.
 */
#include "monitor/stations/link_engine.h"

#include <algorithm>
#include <cstring>

#include "adapter/shared/link_test_frame.h"
#include "adapter/shared/uil_codes.h"
#include "base/bytes.h"
#include "base/words.h"
#include "monitor/display.h"
#include "platform/ui/user32.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

// 80 bytes laid out, 78 sent: the last two pattern bytes stay behind.
constexpr size_t kTestFrameLayout = 80, kTestFrameSent = 78;
constexpr size_t kPatternAt = 26;
constexpr uint16_t kSleepWarningMs = 2000;
constexpr unsigned kSleepWarning = 4008;
constexpr uint16_t kClassLow = 15, kClassHigh = 25;
constexpr uint16_t kFlagBit = 0x0800;
// Exclusive: a gap of 1199 adds 1199 lost frames, a gap of 1200 adds none.
constexpr uint16_t kMaxGap = 1200;

// The readings of one end as they stand in a reply, not yet clamped. recordReply fills it by
// position, so the order of the fields matters.
struct Side {
    uint8_t signal, noise, rate;
    uint16_t flags;
};

// Adds one reading to the running figures of one end. The class follows snr.avg[0], so the ratio
// has to be fed before ClassifyLevel is called.
void feedSide(DisplayThresholds& display, const Side& s, std::array<uint32_t, kRateCount>& rates,
              std::array<uint32_t, kRateCount>& flagged, LinkStat& signal, LinkStat& noise,
              LinkStat& snr, uint16_t& cls) {
    const int64_t now = win32::crtTime();
    const int index = rateIndex(s.rate);
    ++rates[index];
    if (s.flags & kFlagBit) ++flagged[index];
    const uint8_t sig = clampLevel(s.signal), noi = clampLevel(s.noise);
    signal.feed(sig, now);
    noise.feed(noi, now);
    // Noise at or above the signal gives 0; without the test, 40 minus 60 would wrap to 236 in a
    // byte.
    snr.feed(s.noise < s.signal ? static_cast<uint8_t>(sig - noi) : 0, now);
    SetClassThresholds(display, kClassLow, kClassHigh);
    cls = static_cast<uint16_t>(ClassifyLevel(display, snr.avg[0]));
}

}  // namespace

// Rates and level statistics stay as they are: ResetLinkTest clears them for the current station,
// and a search clears a slot when it gives it to a new sender.
void LinkTest::InitStations() {
    for (LinkTestStation& s : stations_) {
        s.mac = {};
        s.sent = s.received = s.lost = 0;
        s.overallClass = 0;
    }
    resetNoted_ = false;
}

// Clearing the name alone would leave the lookup wherever it stood; step 1 with no retries used
// makes it start over.
void LinkTest::ForgetAccessPointName() {
    current().name = {};
    host_.card().apName.clear();
    lookupStep = 1;
    lookupRetries = 0;
}

// Needs at least ReplyBytes bytes, which handleRecord checks, and the sender's slot already
// current, which handleReply sees to.
void LinkTest::recordReply(std::span<const uint8_t> data) {
    using namespace infoframe;
    LinkTestStation& s = current();
    lastReply_.assign(data.begin(), data.begin() + ReplyBytes);
    const std::array<char, 32> name =
        storableName({reinterpret_cast<const char*>(data.data() + Name), NameBytes});
    s.name = {};
    std::copy(name.begin(), name.end(), s.name.begin());
    s.extras = {data[Extras], data[Extras + 1], bytes::dwordAt(data, Extras + 2),
                bytes::dwordAt(data, Extras + 6), data[Extras + 10]};

    feedSide(host_.display(), {data[Signal], data[Noise], data[Rate], bytes::wordAt(data, Flags)},
             s.localRates, s.localRatesFlagged, s.localSignal, s.localNoise, s.localSnr,
             s.localClass);
    feedSide(
        host_.display(),
        {data[RemoteSignal], data[RemoteNoise], data[RemoteRate], bytes::wordAt(data, RemoteFlags)},
        s.remoteRates, s.remoteRatesFlagged, s.remoteSignal, s.remoteNoise, s.remoteSnr,
        s.remoteClass);
    s.overallClass = std::max(s.localClass, s.remoteClass);

    const uint16_t seq = bytes::wordAt(data, Sequence);
    ++s.received;
    if (s.received > 1) {
        // With 7 expected, a reply numbered 9 has gap 2: 7 and 8 are lost and 10 is expected next.
        // The 16-bit cast keeps this right when the numbers pass 65535. The first reply has
        // nothing before it to compare with, so it counts no loss.
        const uint16_t gap = static_cast<uint16_t>(seq - expected_);
        // A larger gap is a restarted peer, not lost frames.
        if (gap < kMaxGap) s.lost += gap;
    }
    expected_ = static_cast<uint16_t>(seq + 1);
}

uint32_t LinkTest::sendTest(const Mac& destination, bool counted) {
    std::array<uint8_t, kTestFrameLayout> frame{};
    writeLinkTestHeader(frame, destination, host_.card().ownMac, kLinkTestLengthField,
                        kLinkSubtypeTest);
    bytes::store16(frame, kLinkTestHeaderBytes, sequence_);
    for (size_t i = kPatternAt; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i - kPatternAt);
    const uint32_t r =
        host_.session().SendDiagMsg(std::span<const uint8_t>(frame).first(kTestFrameSent));
    // An uncounted or failed frame leaves sequence_ alone, so the next frame carries the same
    // number and the peer sees no hole.
    if (!counted || r != UIL_SUCCESS) return r;
    LinkTestStation& s = current();
    ++s.sent;
    ++sequence_;
    // Counts losses when no reply comes at all. With limit 5 and both numbers at 1, the sixth
    // unanswered frame makes sequence_ 7, and 7 - 1 exceeds 5: one frame is lost and expected_
    // becomes 2. Each further unanswered frame then adds one more.
    if (static_cast<uint16_t>(sequence_ - expected_) > lostLimit_) {
        replySeen_ = false;
        ++expected_;
        ++s.lost;
    }
    return r;
}

uint32_t LinkTest::SendTestFrame() {
    return sendTest(current().mac, true);
}

// Stays out of the counts because it is meant for no single station; replies read while the state
// is Searching build the station list.
uint32_t LinkTest::SendSearchFrame() {
    return sendTest(kLinkTestGroupAddress, false);
}

uint32_t LinkTest::SendProbeFrame() {
    std::array<uint8_t, kLinkTestHeaderBytes> frame{};
    writeLinkTestHeader(frame, current().mac, host_.card().ownMac, kLinkProbeLengthField,
                        kLinkSubtypeProbe);
    return host_.session().SendDiagMsg(frame);
}

// replySeen_ is only read here. It goes back to false on entering Idle or TestRunning, or when
// sendTest passes lostLimit_.
void LinkTest::HistoryStep() {
    current().forEachStat([&](LinkStat& s) { s.historyStep(replySeen_); });
}

void LinkTest::ResetLinkTest() {
    host_.session().OpenSession();
    // Takes replies to earlier frames out of the queue while the old counts still stand. Read
    // after the zeroing, they would count towards the new test.
    ReadMessageQueue();
    host_.session().CloseSession();
    accessPoint_.stationChanged = false;
    sequence_ = expected_ = 1;
    // Fetched only after the read above, since a reply handled there can make slot 0 the current
    // one.
    LinkTestStation& s = current();
    s.sent = s.received = s.lost = 0;
    s.localRates = s.localRatesFlagged = s.remoteRates = s.remoteRatesFlagged = {};
    s.localClass = s.remoteClass = 0;
    s.forEachStat([](LinkStat& st) { st.clear(); });
    testStart_ = win32::crtTime();
    const CardStatus& card = host_.card();
    if (card.pmEnabled == 1) {
        if (card.maxSleepDuration > kSleepWarningMs)
            win32::MessageBox(nullptr, host_.Text(kSleepWarning).c_str(), host_.appName().c_str(),
                              win32::MB_OK | win32::MB_ICONEXCLAMATION);
        // A sleeping card answers late, so more frames may be outstanding: 1000 ms gives 1000 /
        // 250 + 5 = 9.
        lostLimit_ = static_cast<uint16_t>(card.maxSleepDuration / 250 + 5);
    } else {
        lostLimit_ = kDefaultLostLimit;
    }
}

uint32_t LinkTest::SetTestState(int state) {
    state_ = state;
    switch (state) {
        case Idle:
            replySeen_ = false;
            break;
        case Searching:
            stationCount_ = 0;
            searchStart_ = win32::GetTickCount();
            break;
        case TestRunning:
            resetNoted_ = true;
            replySeen_ = false;
            ResetLinkTest();
            // Comes after the reset because the queue read in there can store a name and move the
            // lookup to step 3.
            ForgetAccessPointName();
            break;
        case Diagnosing: {
            diagnoseText_.clear();
            // A refusal is reported through the text and the state Done; the return value is still
            // UIL_SUCCESS.
            if (!host_.card().cardCheckAllowed) {
                diagnoseText_ = "Diagnose cannot be performed";
                state_ = Done;
                break;
            }
            SessionView& session = host_.session();
            uint32_t r = session.Action(UIL_ACT_BLOCK);
            if (r != UIL_SUCCESS) {
                state_ = Done;
                return r;
            }
            r = session.Action(UIL_ACT_DIAG);
            if (r != UIL_SUCCESS) {
                // Undoes the block above. The caller gets the error of the diagnose, not the
                // outcome of this call.
                if (host_.card().state != 0) session.Action(UIL_ACT_UNBLOCK);
                state_ = Done;
                return r;
            }
            diagnoseStart_ = win32::GetTickCount();
            break;
        }
        default:
            break;
    }
    return UIL_SUCCESS;
}

}  // namespace monitor
