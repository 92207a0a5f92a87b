/*
 * Holds the controller's records as words by type, along with the rules for who may access them
 * and how long they are. A sorted constant table gives the rules and a map holds the current
 * values; the two are looked up separately, so a record can have a rule and no value. A reset
 * rebuilds the values in layers: built-in defaults, then those made from the adapter's address and
 * serial, then overrides. Storing applies no rule, so the caller has to check access and length
 * first when the data comes from the host. Helpers convert between byte strings and the word
 * layout.
 */
#include "sim/rq630/records.h"

#include <algorithm>
#include <array>

#include "adapter/shared/record_types.h"
#include "base/words.h"

namespace sim::rq630 {

namespace {

// Short names that keep the table below to one line per record. The columns are type, fixed
// length, maximum length and access; a fixed length of 0 means that the maximum applies.
constexpr Access RW = Access::ReadWrite;
constexpr Access RO = Access::ReadOnly;
constexpr Access WO = Access::WriteOnly;

// Natural lengths: a value is 2, an address 4, a counted string 18.
constexpr RecordRule kRules[] = {
    {RID_PORT_TYPE, 2, 0, RW},
    {RID_OWN_MAC_ADDRESS, 4, 0, RW},
    {RID_DESIRED_SSID, 18, 0, RW},
    {RID_OWN_CHANNEL, 2, 0, RW},
    {RID_OWN_SSID, 18, 0, RW},
    {RID_ATIM_WINDOW, 2, 0, RW},
    {RID_SYSTEM_SCALE, 2, 0, RW},
    {RID_MAX_DATA_LENGTH, 2, 0, RW},
    {RID_WDS_ADDRESS, 4, 0, RW},
    {RID_POWER_MANAGEMENT, 2, 0, RW},
    {RID_PM_EPS, 2, 0, RW},
    {RID_MULTICAST_RECEIVE, 2, 0, RW},
    {RID_MAX_SLEEP_DURATION, 2, 0, RW},
    {RID_PM_HOLDOVER_DURATION, 2, 0, RW},
    {RID_OWN_NAME, 18, 0, RW},
    {RID_OWN_DTIM_PERIOD, 2, 0, RW},
    {RID_MULTICAST_PM_BUFFERING, 2, 0, RW},
    {RID_REJECT_ANY, 2, 0, RW},
    {RID_ENCRYPTION_SWITCH, 2, 0, RW},
    {RID_AUTHENTICATION, 2, 0, RW},
    {RID_EXCLUDE_UNENCRYPTED, 2, 0, RW},
    {RID_MULTICAST_RATE, 2, 0, RW},
    {RID_INTRA_BSS_RELAY, 2, 0, RW},
    {RID_MICROWAVE_ROBUSTNESS, 2, 0, RW},
    {RID_LOAD_BALANCING, 2, 0, RW},
    {RID_MEDIUM_DISTRIBUTION, 2, 0, RW},
    {RID_MULTICAST_LIST, 0, 193, RW},
    {RID_CREATE_IBSS, 2, 0, RW},
    {RID_FRAGMENTATION_THRESHOLD, 2, 0, RW},
    {RID_RTS_THRESHOLD, 2, 0, RW},
    {RID_TX_RATE_CONTROL, 2, 0, RW},
    {RID_PROMISCUOUS, 2, 0, RW},
    {RID_FC86, 2, 0, RW},
    {RID_DEFAULT_KEYS, 33, 0, WO},
    {RID_TX_KEY_ID, 2, 0, RW},
    {RID_SCAN_SSID, 18, 0, RW},
    {RID_TICK_TIME, 2, 0, RW},
    {RID_MAX_LOAD_TIME, 2, 0, RO},
    {RID_DOWNLOAD, 4, 0, RO},
    {RID_PRI_IDENTITY, 5, 0, RO},
    {RID_PRI_SUP_RANGE, 6, 0, RO},
    {RID_CFI_ACT_RANGES_PRI, 6, 0, RO},
    {RID_HSI_SUP_RANGE, 6, 0, RO},
    {RID_NIC_SERIAL_NUMBER, 7, 0, RO},
    {RID_NIC_IDENTITY, 5, 0, RO},
    {RID_MFI_SUP_RANGE, 6, 0, RO},
    {RID_CFI_SUP_RANGE, 6, 0, RO},
    {RID_CHANNEL_LIST, 2, 0, RO},
    {RID_REGULATORY_DOMAINS, 6, 0, RO},
    {RID_TEMP_TYPE, 2, 0, RO},
    {RID_CIS, 241, 0, RO},
    {RID_CARD_PROFILE, 4, 0, RO},
    {RID_STA_IDENTITY, 5, 0, RO},
    {RID_STA_SUP_RANGE, 6, 0, RO},
    {RID_MFI_ACT_RANGES, 6, 0, RO},
    {RID_CFI_ACT_RANGES_STA, 6, 0, RO},
    {RID_PORT_STATUS, 2, 0, RO},
    {RID_CURRENT_SSID, 18, 0, RO},
    {RID_CURRENT_BSSID, 4, 0, RO},
    {RID_COMMS_QUALITY, 4, 0, RO},
    {RID_CURRENT_TX_RATE, 2, 0, RO},
    {RID_CURRENT_BEACON_INTERVAL, 2, 0, RO},
    {RID_SCALE_THRESHOLD, 7, 0, RO},
    {RID_PROTOCOL_RSP_TIME, 2, 0, RO},
    {RID_SHORT_RETRY_LIMIT, 2, 0, RO},
    {RID_LONG_RETRY_LIMIT, 2, 0, RO},
    {RID_MAX_TRANSMIT_LIFETIME, 2, 0, RO},
    {RID_MAX_RECEIVE_LIFETIME, 2, 0, RO},
    {RID_CF_POLLABLE, 2, 0, RO},
    {RID_AUTHENTICATION_ALGORITHMS, 3, 0, RO},
    {RID_PRIVACY_OPTION, 2, 0, RO},
    {RID_CURRENT_REMOTE_RATES, 2, 0, RO},
    {RID_CURRENT_USED_RATES, 2, 0, RO},
    {RID_CURRENT_SYSTEM_SCALE, 2, 0, RO},
    {RID_AP_MAC_ADDRESS, 4, 0, RO},
    {RID_PHY_TYPE, 2, 0, RO},
    {RID_CURRENT_CHANNEL, 2, 0, RO},
    {RID_CURRENT_POWER_STATE, 2, 0, RO},
    {RID_CCA_MODE, 2, 0, RO},
    {RID_FDC5, 2, 0, RO},
    {RID_SUPPORTED_DATA_RATES, 6, 0, RO},
    // Test records.
    {RID_READ_SP, 257, 0, RO},
    {RID_ACK_TIMEOUT, 2, 0, RW},
    {RID_TEST_MAC_ADDRESS, 4, 0, RW},
    {RID_BEACON_INTERVAL, 2, 0, RW},
    {RID_CLK_CTL, 2, 0, RO},
    {RID_MEM_CTL, 2, 0, RO},
    {RID_FILE_NAME, 16, 0, RO},
};

// Lookups bisect the table.
static_assert(std::is_sorted(std::begin(kRules), std::end(kRules),
                             [](const RecordRule& a, const RecordRule& b) {
                                 // A row added out of order fails the build here. Without the
                                 // check, the binary search in rule() could miss rows that are
                                 // present.
                                 return a.type < b.type;
                             }));

// A default value without its type word, so it is one word shorter than the natural length in the
// rules: an address has length 4 there and three words here.
struct Default {
    uint16_t type;
    std::vector<uint16_t> data;
};

// The rates the modem sends at, in 500 kbit/s units as the supported rates
// record carries them: 1, 2, 5.5 and 11 Mbit/s.
constexpr uint8_t kRates[] = {0x02, 0x04, 0x0B, 0x16};

// The supported rates record: the count, then the rate bytes.
std::vector<uint16_t> supportedRates() {
    // Five words, to match the natural length of 6. The count 4 goes in word 0, the four rate
    // bytes fill words 1 and 2, and words 3 and 4 stay zero.
    std::vector<uint16_t> w(5, 0);
    w[0] = static_cast<uint16_t>(std::size(kRates));
    bytes::packWords(kRates, std::span(w).subspan(1));
    return w;
}

// The rate mask of the profile and the current rate records: one bit per rate,
// in the order 1, 2, 5, 5.5, 8 and 11 Mbit/s.
uint16_t rateMask() {
    // The position in this list is the bit number, in units of 500 kbit/s. Rates 2, 4, 11 and 22
    // set bits 0, 1, 3 and 5, which gives 0x2B. Reordering the list would change the mask the host
    // reads.
    constexpr uint8_t kOrder[] = {2, 4, 10, 11, 16, 22};
    uint16_t mask = 0;
    for (uint8_t rate : kRates)
        for (size_t bit = 0; bit < std::size(kOrder); ++bit)
            if ((rate & 0x7F) == kOrder[bit]) mask = static_cast<uint16_t>(mask | 1u << bit);
    return mask;
}

// The resident firmware: primary 1.3, station 8.40.
std::vector<Default> defaults() {
    // Names, addresses, the serial number and the large zero-filled records are missing here
    // because reset() builds them. RID_DEFAULT_KEYS appears in neither place and has no value
    // until one is stored.
    return {
        {RID_PORT_TYPE, {1}},
        {RID_OWN_CHANNEL, {3}},
        {RID_ATIM_WINDOW, {0}},
        {RID_SYSTEM_SCALE, {1}},
        {RID_MAX_DATA_LENGTH, {2304}},
        {RID_WDS_ADDRESS, {0, 0, 0}},
        {RID_POWER_MANAGEMENT, {0}},
        {RID_PM_EPS, {0}},
        {RID_MULTICAST_RECEIVE, {1}},
        {RID_MAX_SLEEP_DURATION, {100}},
        {RID_PM_HOLDOVER_DURATION, {100}},
        {RID_OWN_DTIM_PERIOD, {1}},
        {RID_MULTICAST_PM_BUFFERING, {0}},
        {RID_REJECT_ANY, {0}},
        {RID_ENCRYPTION_SWITCH, {0}},
        {RID_AUTHENTICATION, {1}},
        {RID_EXCLUDE_UNENCRYPTED, {1}},
        {RID_MULTICAST_RATE, {2}},
        {RID_INTRA_BSS_RELAY, {1}},
        {RID_MICROWAVE_ROBUSTNESS, {0}},
        {RID_LOAD_BALANCING, {1}},
        {RID_MEDIUM_DISTRIBUTION, {1}},
        {RID_MULTICAST_LIST, {}},
        {RID_CREATE_IBSS, {0}},
        {RID_FRAGMENTATION_THRESHOLD, {2346}},
        {RID_RTS_THRESHOLD, {2347}},
        {RID_TX_RATE_CONTROL, {3}},
        {RID_PROMISCUOUS, {0}},
        {RID_FC86, {0}},
        {RID_TX_KEY_ID, {0}},
        {RID_TICK_TIME, {0}},
        {RID_MAX_LOAD_TIME, {5000}},
        {RID_DOWNLOAD, {0x0000, 0x0080, 1024}},
        {RID_PRI_IDENTITY, {21, 1, 1, 3}},
        {RID_PRI_SUP_RANGE, {0, 3, 2, 1, 1}},
        {RID_CFI_ACT_RANGES_PRI, {1, 2, 1, 1, 1}},
        {RID_HSI_SUP_RANGE, {0, 6, 1, 1, 1}},
        {RID_NIC_IDENTITY, {30, 1, 1, 0}},
        {RID_MFI_SUP_RANGE, {0, 1, 1, 1, 1}},
        {RID_CFI_SUP_RANGE, {0, 2, 1, 1, 1}},
        {RID_CHANNEL_LIST, {0x1FFF}},
        {RID_REGULATORY_DOMAINS, {0x0002, 0x3130, 0, 0, 0}},
        {RID_TEMP_TYPE, {0}},
        {RID_CARD_PROFILE, {0x0105, 1, rateMask()}},
        {RID_STA_IDENTITY, {31, 2, 8, 40}},
        {RID_STA_SUP_RANGE, {0, 4, 1, 8, 8}},
        {RID_MFI_ACT_RANGES, {1, 1, 1, 1, 1}},
        {RID_CFI_ACT_RANGES_STA, {1, 2, 1, 1, 1}},
        {RID_PORT_STATUS, {1}},
        {RID_CURRENT_BSSID, {0, 0, 0}},
        {RID_COMMS_QUALITY, {0, 0, 0}},
        {RID_CURRENT_TX_RATE, {0}},
        {RID_CURRENT_BEACON_INTERVAL, {0}},
        {RID_SCALE_THRESHOLD, {10, 20, 30, 40, 50, 60}},
        {RID_PROTOCOL_RSP_TIME, {100}},
        {RID_SHORT_RETRY_LIMIT, {7}},
        {RID_LONG_RETRY_LIMIT, {4}},
        {RID_MAX_TRANSMIT_LIFETIME, {512}},
        {RID_MAX_RECEIVE_LIFETIME, {512}},
        {RID_CF_POLLABLE, {0}},
        {RID_AUTHENTICATION_ALGORITHMS, {1, 1}},
        {RID_PRIVACY_OPTION, {1}},
        {RID_CURRENT_REMOTE_RATES, {rateMask()}},
        {RID_CURRENT_USED_RATES, {rateMask()}},
        {RID_CURRENT_SYSTEM_SCALE, {1}},
        {RID_PHY_TYPE, {2}},
        {RID_CURRENT_CHANNEL, {0}},
        {RID_CURRENT_POWER_STATE, {1}},
        {RID_CCA_MODE, {1}},
        {RID_FDC5, {0}},
        {RID_SUPPORTED_DATA_RATES, supportedRates()},
        {RID_ACK_TIMEOUT, {100}},
        {RID_TEST_MAC_ADDRESS, {0, 0, 0}},
        {RID_BEACON_INTERVAL, {100}},
        {RID_CLK_CTL, {0}},
        {RID_MEM_CTL, {0}},
    };
}

}  // namespace

// The result has 17 words whatever the text: a byte count and room for 32 bytes, zero-filled.
// Longer text is cut to 32 bytes, and the count gives the cut length. Three bytes of text give a
// count of 3 and use two of the sixteen words.
std::vector<uint16_t> countedString(std::span<const uint8_t> text) {
    std::vector<uint16_t> w(17, 0);
    const size_t n = std::min<size_t>(text.size(), 32);
    w[0] = static_cast<uint16_t>(n);
    bytes::packWords(text.first(n), std::span(w).subspan(1));
    return w;
}

std::vector<uint8_t> countedStringBytes(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> out;
    // Must come first: with no words there is no count to read, and size() - 1 would wrap to a
    // huge number.
    if (words.empty()) return out;
    // The count comes from the host or an override and may promise more than is there. Three words
    // with a count of 10 hold only 4 bytes of text, so 4 bytes come back.
    out.resize(std::min<size_t>({words[0], 32, (words.size() - 1) * 2}));
    bytes::unpackWords(std::span(words).subspan(1), out);
    return out;
}

// The span's fixed size makes the compiler insist on six bytes, so the result is three words.
std::vector<uint16_t> macWords(std::span<const uint8_t, 6> mac) {
    return bytes::wordsOf(mac);
}

// Fills in the defaults with a zero address and no serial, so lookups find values before the owner
// resets the store with its own options.
RecordStore::RecordStore() {
    const std::array<uint8_t, 6> zero{};
    reset({}, zero, {});
}

// The order of the layers matters. Overrides come last and so win over defaults as well as over
// the address and serial given here. Their lengths are not compared with the rules.
void RecordStore::reset(const std::map<uint16_t, std::vector<uint16_t>>& overrides,
                        std::span<const uint8_t, 6> mac, std::span<const uint8_t> serial) {
    // Also drops records that have no default, such as keys the host stored.
    data_.clear();
    for (auto& d : defaults()) data_[d.type] = d.data;
    for (uint16_t t : {uint16_t{RID_DESIRED_SSID}, uint16_t{RID_OWN_SSID}, uint16_t{RID_OWN_NAME},
                       uint16_t{RID_SCAN_SSID}, uint16_t{RID_CURRENT_SSID}})
        data_[t] = countedString({});
    // Both addresses start out the same, but they are separate records: a later store to one does
    // not change the other.
    data_[RID_OWN_MAC_ADDRESS] = macWords(mac);
    data_[RID_AP_MAC_ADDRESS] = macWords(mac);
    // Six words hold twelve bytes, just enough for the default twelve-character serial. A shorter
    // one leaves zeros at the end.
    std::vector<uint16_t> sn(6, 0);
    bytes::packWords(serial, sn);
    data_[RID_NIC_SERIAL_NUMBER] = sn;
    // 240 data words and the type word make the natural length 241. The two records below follow
    // the same rule, with 256 for 257 and 15 for 16.
    data_[RID_CIS] = std::vector<uint16_t>(240, 0);
    data_[RID_READ_SP] = std::vector<uint16_t>(256, 0);
    data_[RID_FILE_NAME] = std::vector<uint16_t>(15, 0);
    for (const auto& [type, words] : overrides) {
        // An empty override removes the record instead of storing it empty. The rule remains, but
        // data() returns null, and the host sees the record as absent.
        if (words.empty())
            data_.erase(type);
        else
            data_[type] = words;
    }
}

// Returns null for a type that is not in the table. That says nothing about the value: a known
// record may have none.
const RecordRule* RecordStore::rule(uint16_t type) const {
    auto it = std::lower_bound(std::begin(kRules), std::end(kRules), type,
                               [](const RecordRule& s, uint16_t t) { return s.type < t; });
    // The search stops at the first type that is not lower than the one wanted. That may be the
    // next record or the end of the table, so both have to be ruled out before the entry is used.
    return it != std::end(kRules) && it->type == type ? &*it : nullptr;
}

// The pointer leads into the map, so it must not be kept across reset(), which clears it. Null
// means that the record has no value; an empty vector means that it has one without data, like the
// default multicast list.
const std::vector<uint16_t>* RecordStore::data(uint16_t type) const {
    auto it = data_.find(type);
    return it == data_.end() ? nullptr : &it->second;
}

// A missing record or a word past its end reads as 0, so callers need no check of their own but
// cannot tell this from a stored zero. Use data() where the difference matters.
uint16_t RecordStore::value(uint16_t type, size_t word) const {
    const auto* d = data(type);
    return d && word < d->size() ? (*d)[word] : 0;
}

// Creates the record or replaces it whole, whatever its access or length. The controller depends
// on this to update read-only records such as the port status.
void RecordStore::store(uint16_t type, std::vector<uint16_t> data) {
    data_[type] = std::move(data);
}

// The rule's lengths count the type word, hence the + 1: an address put with three data words
// matches a length of 4.
bool RecordStore::lengthFits(const RecordRule& s, size_t dataWords) const {
    // A nonzero length demands an exact match. Only when it is 0 does the maximum apply: 193
    // allows 192 data words, which are 64 group addresses, and a put of five words is refused
    // because it would split an address.
    if (s.length) return dataWords + 1 == s.length;
    // Variable: the group-address list holds whole 6-byte addresses.
    return dataWords + 1 <= s.maxLength && dataWords % 3 == 0;
}

}  // namespace sim::rq630
