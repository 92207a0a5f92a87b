/*
 * Answers the library's private requests in memory, in place of an installed driver. Each call of
 * query reads one request from the caller's buffer, records it for the tests and writes the answer
 * back into the same buffer; in between, serve passes it by function to get, put, apply or the
 * radio. A put changes the kept records and, for types not held back until the next apply, goes on
 * to the card at once. The constructor and apply both end in enable, which replays the kept
 * records to the card and then sets the radio from portOn_.
 */
#include "configapi/tests/keeping_driver.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "adapter/shared/record_types.h"
#include "adapter/shared/wep_record.h"
#include "base/bytes.h"
#include "base/words.h"
#include "platform/win32/errors.h"

using namespace win32;

namespace configapitest {

namespace {

using fakedriver::kNdisInvalidLength;
using fakedriver::kNdisSuccess;

constexpr uint16_t kDriverInfo = 0x0825;
constexpr uint16_t kDriverIdentity = 0x0826;
// The type word plus two words for each 32-bit tally.
constexpr uint16_t kTalliesLength = 1 + 2 * kTallyCount;
constexpr uint16_t kSupplierRange = 0x0827;
constexpr uint16_t kDriverEnable = 0x0902;
constexpr uint16_t kEncryption = 0x0900;
constexpr uint16_t kDriverInfoLength = 15;
constexpr uint16_t kAdapterPresent = 0x8000;
constexpr uint16_t kPortOn = 0x4000;
constexpr uint16_t kMaxDataLength = 1508;

// The records whose value word a put replaces, with the defaults the
// driver's registry table gives them.
const std::map<uint16_t, uint16_t> kKeptValueDefaults{
    {0xFC00, 1},   {0xFC03, 0},    {0xFC06, 1}, {0xFC09, 0},      {0xFC0B, 1},
    {0xFC0C, 100}, {0xFC83, 2347}, {0xFC84, 3}, {RID_AP_MODE, 0},
};
// The records a put replaces whole: their room in words, length word
// counted, and their defaults.
struct WholeRecord {
    uint16_t type;
    size_t room;
    std::vector<uint16_t> initial;  // length word, type, value; empty: none yet
};
// The length word counts the type but not itself, while room counts both: {2, 0xFC05, 0} has
// length 2 and fills a room of 3. The {0, 0} entries carry no matching type word, so replay passes
// over them until a put has stored a real record.
const std::vector<WholeRecord> kKeptWhole{
    {kEncryption, 66, {}},  // filled with the default key text
    {kDriverEnable, 3, {2, kDriverEnable, 1}},
    {0xFC02, 19, {18, 0xFC02}},
    {0xFC04, 20, {0, 0}},
    {0xFC0E, 20, {0, 0}},
    {0xFC05, 3, {2, 0xFC05, 0}},
    {0xFC0D, 3, {2, 0xFC0D, 100}},
    {0xFC10, 3, {2, 0xFC10, 1}},
    {0xFC17, 3, {2, 0xFC17, 0}},
    {0xFC18, 3, {2, 0xFC18, 0}},
    {0xFC21, 3, {2, 0xFC21, 1}},
    {0xFC22, 3, {2, 0xFC22, 1}},
    {0xFC24, 3, {2, 0xFC24, 1}},
    {0xFC81, 3, {2, 0xFC81, 0}},
};
// Kept at their registry values whatever a put sends.
constexpr uint16_t kMulticastRate = 2;
// Neither 0xFC23 nor 0xFC25 is in a kept table, so whatever a put leaves on the card lasts until
// the next replay sends these constants again.
constexpr uint16_t kMicrowaveRobustness = 0;

const WholeRecord* wholeRecord(uint16_t type) {
    for (const auto& w : kKeptWhole)
        if (w.type == type) return &w;
    return nullptr;
}

// The position in the table is the function number, so the order must follow the UIL_FUNC values.
// A number past the end gives "?".
const char* functionName(uint16_t f) {
    static constexpr const char* kNames[] = {"connect", "disconnect", "action",
                                             "diag",    "get",        "put"};
    return f < std::size(kNames) ? kNames[f] : "?";
}

// The value words of a record in the request (after its type word).
std::vector<uint16_t> valueWords(const UilRequest& r) {
    std::vector<uint16_t> value;
    // The length counts the type word too, so length 3 yields two values. Writing i + 1 < length
    // rather than subtracting keeps a length of 0 from wrapping round.
    for (size_t i = 0; i + 1 < r.length && i < kUilDataBytes / 2; ++i) {
        uint16_t w = 0;
        bytes::load16(r.data, 2 * i, w);
        value.push_back(w);
    }
    return value;
}

void storeWords(UilRequest& r, std::span<const uint16_t> words) {
    r.length = static_cast<uint16_t>(words.size() + 1);
    for (size_t i = 0; i < words.size(); ++i) bytes::store16(r.data, 2 * i, words[i]);
}

}  // namespace

// air_ is declared before radio_, so it exists when the radio is built on it. The kept tables, the
// key record included, must be complete before enable(true), whose replay reads them.
KeepingDriver::KeepingDriver()
    : air_(std::make_unique<sim::air::Air>(sim::air::defaultScenario())),
      radio_(std::make_unique<KeepingRadio>(*air_, card_, ring_, tallies_)) {
    keptValues_ = kKeptValueDefaults;
    for (const auto& w : kKeptWhole) keptWhole_[w.type] = w.initial;
    std::vector<uint16_t> keys{kEncryptionTextLength, kEncryption};
    const std::string_view text = defaultEncryptionText();
    keys.resize(keys.size() + text.size() / 2);
    bytes::packText(text, std::span(keys).subspan(2));
    keptWhole_[kEncryption] = keys;
    enable(true);
}

int KeepingDriver::count(uint16_t function) const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const Request& r) {
        return r.function == function;
    }));
}

int KeepingDriver::count(uint16_t function, uint16_t type) const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const Request& r) {
        return r.function == function && r.type == type;
    }));
}

std::string KeepingDriver::sequence(size_t from) const {
    std::string s;
    for (size_t i = from; i < requests.size(); ++i) {
        const Request& r = requests[i];
        if (r.function == UIL_FUNC_CONNECT || r.function == UIL_FUNC_DISCONNECT) continue;
        char one[32];
        if (r.function == UIL_FUNC_ACTION && r.type == UIL_ACT_APPLY)
            std::snprintf(one, sizeof one, "apply");
        else
            std::snprintf(one, sizeof one, "%s %04X", functionName(r.function), r.type);
        s += (s.empty() ? "" : ", ") + std::string(one);
    }
    return s;
}

// More than two words means there is at least one value after length and type. With nothing kept
// this returns nullopt, where value() returns 0.
std::optional<std::vector<uint16_t>> KeepingDriver::kept(uint16_t type) const {
    if (auto v = keptValues_.find(type); v != keptValues_.end())
        return std::vector<uint16_t>{v->second};
    if (auto w = keptWhole_.find(type); w != keptWhole_.end() && w->second.size() > 2)
        return std::vector<uint16_t>(w->second.begin() + 2, w->second.end());
    return std::nullopt;
}

uint16_t KeepingDriver::value(uint16_t type) const {
    if (auto v = keptValues_.find(type); v != keptValues_.end()) return v->second;
    auto w = keptWhole_.find(type);
    return w != keptWhole_.end() && w->second.size() > 2 ? w->second[2] : 0;
}

uint32_t KeepingDriver::query(std::span<uint8_t> buffer, uint32_t& written) {
    written = 0;
    auto request = readUilRequest(buffer);
    if (!request) return kNdisInvalidLength;
    // Recorded before the length check, so a request refused for its length still appears in
    // requests; one that can't be read at all doesn't. The reference is good until the next
    // request is appended.
    Request& seen =
        requests.emplace_back(Request{request->function, request->type, request->length, {}, {}});
    if (!checkUilRequestLength(buffer).ok) return kNdisInvalidLength;
    if (request->function == UIL_FUNC_PUT_INFO) seen.value = valueWords(*request);
    if (request->function == UIL_FUNC_SEND_DIAG_MSG)
        seen.message.assign(
            request->data.begin(),
            request->data.begin() + std::min<size_t>(request->length, kUilDataBytes));
    request->status = UIL_SUCCESS;
    serve(*request, written);
    written += kUilWrittenBase;
    const size_t room = std::min<size_t>(buffer.size() - kUilDataOffset, kUilDataBytes);
    return writeUilRequest(*request, buffer, room) ? kNdisSuccess : kNdisInvalidLength;
}

void KeepingDriver::serve(UilRequest& r, uint32_t& written) {
    if (!serveConnection(r, kHandle)) return;
    switch (r.function) {
        case UIL_FUNC_ACTION:
            if (r.type == UIL_ACT_APPLY) {
                if (faults.applyStatus)
                    r.status = *faults.applyStatus;
                else
                    apply();
            } else if (r.type == UIL_ACT_SCAN) {
                // A scan with the port off does nothing, yet the status stays at the success that
                // query set.
                if (faults.scanStatus)
                    r.status = *faults.scanStatus;
                else if (portOn_)
                    radio_->scan();
            }
            return;
        case UIL_FUNC_SEND_DIAG_MSG:
            radio_->send(
                std::span<const uint8_t>(r.data).first(std::min<size_t>(r.length, kUilDataBytes)));
            written += 2u * r.length;
            return;
        case UIL_FUNC_GET_INFO:
            get(r, written);
            return;
        case UIL_FUNC_PUT_INFO:
            put(r, written);
            return;
    }
}

void KeepingDriver::get(UilRequest& r, uint32_t& written) {
    std::vector<uint16_t> words;
    if (r.type == kDriverInfo) {
        std::array<uint16_t, kDriverInfoLength - 1> info{};
        info[10] = static_cast<uint16_t>(kAdapterPresent | (portOn_ ? kPortOn : 0));
        words.assign(info.begin(), info.end());
        // Counts the length and type words as well, so n - 2 value words remain: 16 gives all 14,
        // 12 gives 10 and so leaves out the state word info[10], and 1 gives none. A length
        // outside 1 to 16 is taken as 16. The answer's length is then set to the full 15 even if
        // fewer words were stored.
        const size_t n =
            r.length >= 1 && r.length <= 16 ? r.length : 16u;  // words from the length word
        words.resize(std::min(words.size(), n > 1 ? n - 2 : 0));
        storeWords(r, words);
        r.length = kDriverInfoLength;
        written += 2u * n;
        return;
    }
    // Records the driver answers itself: no more than the caller asked for.
    const auto own = [&](std::vector<uint16_t> value) {
        // The asked length includes the type word: length 3 lets two values through, and 0 or 1
        // none.
        value.resize(std::min<size_t>(value.size(), r.length ? r.length - 1u : 0u));
        storeWords(r, value);
        written += 2u * r.length;
    };
    if (r.type == MessageRing::kType) {
        const std::vector<uint16_t> record = ring_.take(r.length);
        // The answer carries the type of the record taken from the queue instead of the type asked
        // for, which is how the caller learns what arrived.
        r.type = record[1];
        storeWords(r, std::span<const uint16_t>(record).subspan(2));
        written += 2u * r.length;
        return;
    }
    if (r.type == kDriverIdentity) return own({identity.begin(), identity.end()});
    if (r.type == RID_TALLIES) {
        std::vector<uint16_t> t;
        for (uint32_t v : tallies_) {
            // Low word first: 0x00012345 goes out as 0x2345, 0x0001.
            t.push_back(static_cast<uint16_t>(v));
            t.push_back(static_cast<uint16_t>(v >> 16));
        }
        t.resize(std::min<size_t>(t.size(), kTalliesLength - 1u));
        return own(t);
    }
    if (r.type == kSupplierRange) {
        words = {0, 5, faults.variant, 7, 7};
    } else if (r.type == RID_AP_MODE) {
        // Just the value is written; unlike the other records, the length stays as the caller sent
        // it.
        bytes::store16(r.data, 0, keptValues_[RID_AP_MODE]);
        written += 2u * r.length;
        return;
    } else if (faults.getStatus) {
        r.status = *faults.getStatus;
    } else if (!faults.emptyAnswers) {
        // A type without a rule or data, or one that is write-only, leaves words empty. The answer
        // is then length 1 with a success status.
        const auto* rule = card_.rule(r.type);
        const auto* data = card_.data(r.type);
        if (rule && data && rule->access != sim::rq630::Access::WriteOnly) words = *data;
    }
    storeWords(r, words);
    written += 2u * r.length;
}

void KeepingDriver::put(UilRequest& r, uint32_t& written) {
    if (faults.putStatus) {
        r.status = *faults.putStatus;
        return;
    }
    const uint16_t type = r.type;
    const std::vector<uint16_t> value = valueWords(r);
    if (auto v = keptValues_.find(type); v != keptValues_.end()) {
        if (!value.empty()) v->second = value[0];
    } else if (const WholeRecord* w = wholeRecord(type)) {
        // The added 1 is the length word. A room of 3 takes length 2, one value, and refuses
        // length 3.
        if (size_t{r.length} + 1 > w->room) {
            r.status = UIL_ERR_LEN;  // neither kept nor sent
            return;
        }
        std::vector<uint16_t> whole{r.length, type};
        whole.insert(whole.end(), value.begin(), value.end());
        keptWhole_[type] = whole;
    }
    written += 2u * r.length;
    // These types are held back from the card here. 0xFC00 and the keys reach it in replay, while
    // the AP mode and the enable switch steer replay and portOn_ and aren't sent as records.
    if (type == kEncryption || type == RID_AP_MODE || type == kDriverEnable || type == 0xFC00)
        return;
    if (!blocked_) cardPut(type, value);
}

void KeepingDriver::apply() {
    if (value(kDriverEnable) != 0) {
        blocked_ = false;
        portOn_ = true;
    } else {
        portOn_ = false;
    }
    enable(false);
    if (value(kDriverEnable) == 0) portOn_ = false;
}

void KeepingDriver::cardPut(uint16_t type, std::vector<uint16_t> value) {
    const auto* rule = card_.rule(type);
    if (!rule || rule->access == sim::rq630::Access::ReadOnly ||
        !card_.lengthFits(*rule, value.size()))
        return;  // the adapter ignores it
    card_.store(type, std::move(value));
}

void KeepingDriver::enable(bool download) {
    ++enables_;
    // A download resets the card's records, so it is done just once, from the constructor. An
    // apply passes false and leaves on the card what the replay doesn't overwrite.
    if (download) {
        const std::array<uint8_t, 6> mac{0x00, 0x60, 0x1D, 0x12, 0x34, 0x56};
        card_.reset({}, mac, {});
        portOn_ = value(kDriverEnable) != 0;
    }
    // The replay comes before the radio is set because a bad key record clears portOn_ on the way.
    replay();
    radio_->enable(portOn_);
}

// The replay of the kept records, in the order the driver sends them.
void KeepingDriver::replay() {
    auto whole = [&](uint16_t type) {
        const auto& w = keptWhole_[type];
        if (w.size() >= 2 && w[1] == type) cardPut(type, {w.begin() + 2, w.end()});
    };
    auto single = [&](uint16_t type, uint16_t v) { cardPut(type, {v}); };
    single(0xFC07, kMaxDataLength);
    single(0xFC06, value(0xFC06));
    // The 10 is written into the kept value and not just sent, so it stays after 0xFC81 or the AP
    // mode goes back to 0, until a put replaces it.
    if (value(0xFC03) == 0 && (value(0xFC81) == 1 || value(RID_AP_MODE) == 1))
        keptValues_[0xFC03] = 10;
    single(0xFC03, value(0xFC03));
    single(0xFC83, value(0xFC83));
    single(0xFC25, kMicrowaveRobustness);
    single(0xFC23, kMulticastRate);
    whole(0xFC0E);
    whole(0xFC21);
    single(0xFC23, kMulticastRate);
    // Just one of the two groups is sent. With the AP mode set, a put of 0xFC00 is kept but
    // doesn't reach the card until an apply with the mode back at 0.
    if (value(RID_AP_MODE) == 0) {
        for (uint16_t t : {0xFC00, 0xFC84, 0xFC09, 0xFC0B, 0xFC0C}) single(t, value(t));
        for (uint16_t t : {0xFC81, 0xFC02, 0xFC05, 0xFC0D}) whole(t);
    } else {
        for (uint16_t t : {0xFC10, 0xFC17, 0xFC18, 0xFC22, 0xFC24}) whole(t);
    }
    // Sent when its first value word isn't 0; the size test comes first because the default holds
    // no value word.
    if (keptWhole_[0xFC04].size() > 2 && keptWhole_[0xFC04][2] != 0) whole(0xFC04);
    const auto& keys = keptWhole_[kEncryption];
    // A length word of 0 stands for no key: the port stays as it is and no key record is sent.
    if (keys.size() < 2 || keys[0] == 0) return;
    // No key record goes out after this. The next apply sets portOn_ again if the enable switch is
    // on, and the kept keys are then judged afresh.
    if (keys[0] != kEncryptionTextLength) {
        portOn_ = false;  // a bad key record disables the card
        return;
    }
    const std::vector<uint8_t> packed = bytes::bytesOf(std::span(keys).subspan(2));
    const std::string text(packed.begin(), packed.end());
    const auto record = decodeEncryptionText(text.substr(0, kEncryptionTextChars));
    if (!record) {
        portOn_ = false;
        return;
    }
    single(0xFC20, record->enabled);
    // The mask keeps the index within 0 to 3; a 5 would be sent as 1.
    single(0xFCB1, static_cast<uint16_t>(record->transmitKey & 3));
    cardPut(0xFCB0, defaultKeysRecord(*record).words);
}

}  // namespace configapitest
