// demo.ini: each line is tried against the key table, first match wins, and
// independently against the remote-station forms; then the derived records
// follow from what was read.
#include <algorithm>
#include <cstdio>
#include <string>

#include "adapter/shared/record_types.h"
#include "adapter/shared/uil_codes.h"
#include "base/words.h"
#include "monitor/demo/demo_scan.h"
#include "monitor/demo/demo_sim.h"
#include "platform/win32/crt_file.h"

namespace monitor::demo {
namespace {

// Selects how applyKey stores the scanned values: into which words of a record, or into which
// simulator field, and how the record's length word is set.
enum class Kind {
    Bssid,
    Name,
    Word,
    DiagnoseTime,
    Identity,
    IdentityDrv,
    Range,
    Error,
    Dropout,
    Status,
    Profile,
    Scale,
    Pair
};
// Carried in KeyRow::value by the Status rows to pick one of three status values.
enum Which { Card, Port, Driver };

// Rows whose kind writes no record leave rid at 0; value counts only for the Error and Status
// kinds.
struct KeyRow {
    const char* form;
    Kind kind;
    uint16_t rid = 0;
    uint32_t value = 0;  // the error code, or which status value
};

// A new key whose layout fits an existing Kind needs just a row here and a new count in the
// assertion below. Order matters, because applyKey stops at the first form that yields a value.
constexpr KeyRow kKeys[] = {
    {"LocalBSSID,%2x,%2x,%2x,%2x,%2x,%2x", Kind::Bssid, RID_OWN_MAC_ADDRESS},
    {"LocalName,%s", Kind::Name, RID_OWN_NAME},
    {"PMEnabled,%x", Kind::Word, RID_POWER_MANAGEMENT},
    {"PMEPS,%x", Kind::Word, RID_PM_EPS},
    {"SystemScale,%d", Kind::Word, RID_SYSTEM_SCALE},
    {"Encryption,%d", Kind::Word, RID_ENCRYPTION_SWITCH},
    {"MaxSleepDuration,%d", Kind::Word, RID_MAX_SLEEP_DURATION},
    {"ThresholdFragmentation,%d", Kind::Word, RID_FRAGMENTATION_THRESHOLD},
    {"ThresholdRTS,%d", Kind::Word, RID_RTS_THRESHOLD},
    {"ChannelList,%x", Kind::Word, RID_CHANNEL_LIST},
    {"CurrentTxRate,%d", Kind::Word, RID_CURRENT_TX_RATE},
    {"CurrentChannel,%d", Kind::Word, RID_CURRENT_CHANNEL},
    {"LocalRates,%x", Kind::Word, RID_CURRENT_USED_RATES},
    {"RemoteRates,%x", Kind::Word, RID_CURRENT_REMOTE_RATES},
    {"TxRateControl,%d", Kind::Word, RID_TX_RATE_CONTROL},
    {"DiagnoseTime,%d", Kind::DiagnoseTime},
    {"IdentityNIC,%d,%d,%d", Kind::Identity, RID_NIC_IDENTITY},
    {"IdentitySTA,%d,%d,%d", Kind::Identity, RID_STA_IDENTITY},
    {"IdentityPRI,%d,%d,%d", Kind::Identity, RID_PRI_IDENTITY},
    {"IdentityDRV,%d,%d,%d,%d", Kind::IdentityDrv, RID_DRV_IDENTITY},
    {"RangeMfiSup,%d,%d,%d", Kind::Range, RID_MFI_SUP_RANGE},
    {"RangeCfiSup,%d,%d,%d", Kind::Range, RID_CFI_SUP_RANGE},
    {"RangeDrvSup,%d,%d,%d", Kind::Range, RID_DRV_SUP_RANGE},
    {"RangeStaSup,%d,%d,%d", Kind::Range, RID_STA_SUP_RANGE},
    {"RangePriSup,%d,%d,%d", Kind::Range, RID_PRI_SUP_RANGE},
    {"RangeHsiSup,%d,%d,%d", Kind::Range, RID_HSI_SUP_RANGE},
    {"RangeMfiActSta,%d,%d,%d", Kind::Range, RID_MFI_ACT_RANGES},
    {"RangeCfiActPri,%d,%d,%d", Kind::Range, RID_CFI_ACT_RANGES_PRI},
    {"RangeCfiActSta,%d,%d,%d", Kind::Range, RID_CFI_ACT_RANGES_STA},
    {"RangePriActDrv,%d,%d,%d", Kind::Range, RID_DRV_ACT_RANGES_PRI},
    {"RangeStaActDrv,%d,%d,%d", Kind::Range, RID_DRV_ACT_RANGES_STA},
    {"RangeHsiActDrv,%d,%d,%d", Kind::Range, RID_DRV_ACT_RANGES_HSI},
    {"ErrorLen,%d,%d", Kind::Error, 0, UIL_ERR_LEN},
    {"ErrorBusy,%d,%d", Kind::Error, 0, UIL_ERR_BUSY},
    {"ErrorNoNIC,%d,%d", Kind::Error, 0, UIL_ERR_NO_NIC},
    {"ErrorNoDrv,%d,%d", Kind::Error, 0, UIL_ERR_NO_DRV},
    {"ErrorNSTL,%d,%d", Kind::Error, 0, UIL_ERR_NSTL},
    {"ErrorUnknown,%d,%d", Kind::Error, 0, 0x1234},
    {"Dropout,%d,%d", Kind::Dropout},
    {"CardStatus,%d,%d,%d,%d", Kind::Status, 0, Card},
    {"PortStatus,%d,%d,%d,%d", Kind::Status, 0, Port},
    {"DriverStatus,%d,%d,%d,%d", Kind::Status, 0, Driver},
    {"CardProfile,%x,%x,%x", Kind::Profile, RID_CARD_PROFILE},
    {"ScaleThresholds,%d,%d,%d,%d,%d,%d", Kind::Scale, RID_SCALE_THRESHOLD},
    {"Warning,%x,%x", Kind::Pair, RID_WARNING},
    {"Diagnose,%x,%x", Kind::Pair, RID_DIAGNOSE},
};
static_assert(std::size(kKeys) == 46);

// Twenty numbers, then two texts: applyRemoteLine finds the numbers at v[0] to v[19] and the name
// and SSID in texts[0] and texts[1]. A changed form needs a new conversion count and new indexes
// there.
constexpr const char* kRemoteForm =
    "REM,%d,%d,%d-%d,%d-%d,%d,%d,%d-%d,%d-%d,%d,%d,%x,%x,%x,%x,%x,%x,%s %s";
constexpr size_t kRemoteConversions = 22;

// Keeps the low 16 bits: 70000 becomes 4464 and -1 becomes 65535.
uint16_t narrow(int64_t v) {
    return static_cast<uint16_t>(v);
}

// Stores the character count in word 2 and the characters from word 3 on, cut at kMaxText. The
// rest is zeroed first so that a shorter text leaves nothing of a longer one behind. The length
// word w[0] is left to the caller.
void putText(DemoSimulator::Words& w, std::string_view text) {
    const size_t n = std::min(text.size(), kMaxText);
    w[2] = static_cast<uint16_t>(n);
    std::fill(w.begin() + 3, w.end(), 0);
    bytes::packText(text.substr(0, n), std::span(w).subspan(3));
}

bool allZero(const DemoSimulator::Words& w, size_t from, size_t n) {
    return std::all_of(w.begin() + from, w.begin() + from + n, [](uint16_t v) { return v == 0; });
}

// The bytes given of a BSSID line; the others keep their values.
void putBssid(DemoSimulator::Words& w, const auto& v) {
    // Each pair of values is one word, the first its high byte.
    for (size_t i = 0; i < v.size() && i < 6; ++i) {
        uint16_t& word = w[2 + i / 2];
        const uint8_t b = bytes::lowByte(narrow(v[i]));
        word = i % 2 ? bytes::withLowByte(word, b) : bytes::withHighByte(word, b);
    }
    // The record type and three address words, even when the line gave fewer than six bytes.
    w[0] = 4;
}

// A status value, with the alternate value and its window when given.
void putStatus(DemoStatusValue& st, const auto& v) {
    // With one value the window stays as it was; a second value first sets it to 10 and 11, which
    // the third and fourth then override. For "1,2,30" the end stays 11, so the start of 30 is not
    // below it and becomes 12.
    st.base = st.current = narrow(v[0]);
    if (v.size() > 1) {
        st.alternate = narrow(v[1]);
        st.start = 10;
        st.end = 11;
    }
    if (v.size() > 2) st.start = narrow(v[2]);
    if (v.size() > 3) st.end = narrow(v[3]);
    if (st.start >= st.end) st.start = static_cast<uint16_t>(st.end + 1);
}

}  // namespace

// A line may stop early: the values it gives are stored and the remaining words or fields keep
// what they had. The result tells whether some row matched.
bool DemoSimulator::applyKey(std::string_view line) {
    for (const KeyRow& row : kKeys) {
        const Scanned s = scanLine(line, row.form);
        // Each form begins with a conversion, so a nonzero count means that the first value or
        // text exists and the cases below may index it.
        if (s.count == 0) continue;
        const auto& v = s.values;
        // Writes the values from data word firstData on, where data starts after the length and
        // type words. Values beyond the record's end are dropped.
        auto setData = [&](size_t firstData) {
            Words& w = rec(row.rid);
            for (size_t i = 0; i < v.size() && 2 + firstData + i < w.size(); ++i)
                w[2 + firstData + i] = narrow(v[i]);
            // Returning w itself would deduce a copy, and the length words set by the cases below
            // would be lost with it.
            return std::ref(w);
        };
        switch (row.kind) {
            case Kind::Bssid:
                putBssid(rec(row.rid), v);
                break;
            case Kind::Name:
                putText(rec(row.rid), s.texts[0]);
                break;
            case Kind::Word:
                setData(0).get()[0] = 2;
                break;
            case Kind::DiagnoseTime:
                diagnoseTime_ = narrow(v[0]);
                break;
            case Kind::Identity: {
                // Data word 0, the component, keeps its value; the three numbers go to words 3 to
                // 5. If all three are zero the length becomes 0, otherwise 5 for the type and four
                // data words.
                Words& w = setData(1);
                w[0] = allZero(w, 3, 3) ? 0 : 5;
                break;
            }
            case Kind::IdentityDrv: {
                // Unlike the other identities, this line also gives the component, so the values
                // start at word 2.
                Words& w = setData(0);
                w[0] = allZero(w, 2, 3) ? 0 : 5;
                break;
            }
            case Kind::Range: {
                // Words 2 and 3 keep their role and id. "RangeStaSup,1,2,4" puts variant 1, bottom
                // 2 and top 4 into words 4 to 6, where CheckCompatibility expects them in a
                // supplier range.
                Words& w = setData(2);
                w[0] = allZero(w, 4, 3) ? 0 : 6;
                break;
            }
            case Kind::Error:
                error_.code = row.value;
                error_.start = v[0];
                if (v.size() > 1) error_.duration = v[1];
                break;
            case Kind::Dropout:
                dropoutLow_ = v[0];
                if (v.size() > 1) dropoutHigh_ = v[1];
                break;
            case Kind::Status:
                putStatus(row.value == Card ? card_ : row.value == Port ? port_ : driver_, v);
                break;
            case Kind::Profile: {
                Words& w = setData(0);
                w[0] = allZero(w, 2, 3) ? 0 : 4;
                break;
            }
            case Kind::Scale:
                // The type word and six thresholds.
                setData(0).get()[0] = 7;
                break;
            case Kind::Pair:
                setData(0).get()[0] = 4;
                break;
        }
        return true;
    }
    return false;
}

// The forms are tried independently of each other. The first three set values of the simulator
// itself; just the last adds a station.
void DemoSimulator::applyRemoteLine(std::string_view line) {
    if (const Scanned s = scanLine(line, "RemoteInt,%x"); s.count) remoteInt_ = narrow(s.values[0]);
    if (const Scanned s = scanLine(line, "RemoteCap,%x"); s.count) remoteCap_ = narrow(s.values[0]);
    if (const Scanned s = scanLine(line, "RemoteProfile,%x,%x,%x,%x,%x,%x,%x,%x,%x,%x,%x"); s.count)
        for (size_t i = 0; i < s.values.size(); ++i)
            remoteProfile_[i] = static_cast<uint8_t>(s.values[i]);
    const Scanned s = scanLine(line, kRemoteForm);
    // A station needs the whole line: a half-read one would have no SSID.
    if (s.count != kRemoteConversions || remotes_.size() >= kMaxRemotes) return;
    const auto& v = s.values;
    DemoRemote r;
    r.channel = narrow(v[0]);
    r.dropPeriod = static_cast<int>(v[1]);
    // The first number of a pair fills the first two fields, the second the third: "40-60" gives
    // {40, 40, 60}.
    auto level = [&](size_t i) { return Level{narrow(v[i]), narrow(v[i]), narrow(v[i + 1])}; };
    r.localSignal = level(2);
    r.localNoise = level(4);
    r.localRateThreshold = narrow(v[6]);
    r.localFlagThreshold = narrow(v[7]);
    r.remoteSignal = level(8);
    r.remoteNoise = level(10);
    r.remoteRateThreshold = narrow(v[12]);
    r.remoteFlagThreshold = narrow(v[13]);
    for (size_t i = 0; i < 6; ++i) r.bssid[i] = static_cast<uint8_t>(v[14 + i]);
    r.name = s.texts[0];
    r.ssid = s.texts[1];
    remotes_.push_back(std::move(r));
}

// Strips one carriage return before measuring, so that CR LF line ends do not count towards
// kMaxLine. A longer line is ignored whole rather than cut.
void DemoSimulator::readLine(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxLine) return;
    applyKey(line);
    applyRemoteLine(line);
}

// Must run after the last line, since it combines the statuses, the driver identity and the
// station list, whose lines may come in any order.
void DemoSimulator::derive() {
    // A new list may be shorter than the one current_ was chosen from; the index into remotes_
    // below relies on this reset.
    if (current_ >= remotes_.size()) current_ = 0;
    Words& ssid = rec(RID_CURRENT_SSID);
    std::string_view text =
        port_.current == 3 ? "non-specified SSID !!" : "SERVICE_SET_ID012345678901234567";
    if (!remotes_.empty()) text = remotes_[current_].ssid;
    putText(ssid, text);
    ssid[0] = static_cast<uint16_t>(ssid[2] + 2);
    Words& desired = rec(RID_DESIRED_SSID);
    putText(desired, "ANY");
    // Three characters plus two, the same sum as for the current SSID.
    desired[0] = 5;
    Words& info = rec(RID_DRV_INFO);
    // The driver flags by card status 0 to 7; from 8 on they stay.
    constexpr uint16_t kDriverFlags[] = {0xC000, 0, 0, 0x8000, 0xE000, 0xD000, 0xC000, 0x8200};
    if (card_.current < std::size(kDriverFlags)) info[2 + 10] = kDriverFlags[card_.current];
    info[2 + 6] = driver_.current;
    rec(RID_PORT_STATUS)[2] = port_.current;
    const Words& id = rec(RID_DRV_IDENTITY);
    // Packs identity words 4 and 5 into one, the first as the high byte: 6 and 2 give 6 * 256 + 2
    // = 1538.
    info[2 + 4] = static_cast<uint16_t>(id[2 + 2] * 256 + id[2 + 3]);
}

// Has to precede the first line, or stations from an earlier reading would stay in the list. Other
// records and statuses are not reset, so a key missing from the new text keeps its earlier value.
// An Encryption line gives its record a length again.
void DemoSimulator::beginReading() {
    rec(RID_ENCRYPTION_SWITCH)[0] = 0;
    remotes_.clear();
}

void DemoSimulator::ReadDemoText(std::string_view text) {
    beginReading();
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        readLine(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    derive();
}

// When the file cannot be opened it returns false before beginReading, so the earlier settings and
// stations survive.
bool DemoSimulator::ReadDemoFile() {
    FILE* f = win32::openCrtFile(path_.c_str(), "r");
    if (!f) return false;
    beginReading();
    // One line at a time, kept only while it can still be short enough.
    std::string line;
    bool tooLong = false;
    // The character is held as an int so that a 0xFF byte is not mistaken for EOF.
    for (int c; (c = std::getc(f)) != EOF;) {
        if (c == '\n') {
            if (!tooLong) readLine(line);
            line.clear();
            tooLong = false;
        } else if (!tooLong) {
            line.push_back(static_cast<char>(c));
            // One character over kMaxLine is let through because it may be the carriage return
            // that readLine strips. Beyond that the rest of the line is read but not stored, which
            // bounds the memory used.
            tooLong = line.size() > kMaxLine + 1;
        }
    }
    // The last line may lack its newline.
    if (!tooLong && !line.empty()) readLine(line);
    std::fclose(f);
    derive();
    return true;
}

}  // namespace monitor::demo
