#include "sim/rq630/records.h"

#include <algorithm>
#include <array>

#include "adapter/shared/record_types.h"
#include "base/words.h"

namespace sim::rq630 {

namespace {

constexpr Access RW = Access::ReadWrite;
constexpr Access RO = Access::ReadOnly;
constexpr Access WO = Access::WriteOnly;

// Natural lengths: a value is 2, an address 4, a counted string 18.
constexpr RecordRule kRules[] = {
    {0xFC00, 2, 0, RW},
    {0xFC01, 4, 0, RW},
    {0xFC02, 18, 0, RW},
    {0xFC03, 2, 0, RW},
    {0xFC04, 18, 0, RW},
    {0xFC05, 2, 0, RW},
    {0xFC06, 2, 0, RW},
    {0xFC07, 2, 0, RW},
    {0xFC08, 4, 0, RW},
    {0xFC09, 2, 0, RW},
    {0xFC0A, 2, 0, RW},
    {0xFC0B, 2, 0, RW},
    {0xFC0C, 2, 0, RW},
    {0xFC0D, 2, 0, RW},
    {0xFC0E, 18, 0, RW},
    {0xFC10, 2, 0, RW},
    {0xFC17, 2, 0, RW},
    {0xFC18, 2, 0, RW},
    {0xFC20, 2, 0, RW},
    {0xFC21, 2, 0, RW},
    {0xFC22, 2, 0, RW},
    {0xFC23, 2, 0, RW},
    {0xFC24, 2, 0, RW},
    {0xFC25, 2, 0, RW},
    {0xFC26, 2, 0, RW},
    {0xFC27, 2, 0, RW},
    {0xFC80, 0, 193, RW},
    {0xFC81, 2, 0, RW},
    {0xFC82, 2, 0, RW},
    {0xFC83, 2, 0, RW},
    {0xFC84, 2, 0, RW},
    {0xFC85, 2, 0, RW},
    {0xFC86, 2, 0, RW},
    {0xFCB0, 33, 0, WO},
    {0xFCB1, 2, 0, RW},
    {0xFCB2, 18, 0, RW},
    {0xFCE0, 2, 0, RW},
    {0xFD00, 2, 0, RO},
    {0xFD01, 4, 0, RO},
    {0xFD02, 5, 0, RO},
    {0xFD03, 6, 0, RO},
    {0xFD04, 6, 0, RO},
    {0xFD09, 6, 0, RO},
    {0xFD0A, 7, 0, RO},
    {0xFD0B, 5, 0, RO},
    {0xFD0C, 6, 0, RO},
    {0xFD0D, 6, 0, RO},
    {0xFD10, 2, 0, RO},
    {0xFD11, 6, 0, RO},
    {0xFD12, 2, 0, RO},
    {0xFD13, 241, 0, RO},
    {0xFD14, 4, 0, RO},
    {0xFD20, 5, 0, RO},
    {0xFD21, 6, 0, RO},
    {0xFD22, 6, 0, RO},
    {0xFD23, 6, 0, RO},
    {0xFD40, 2, 0, RO},
    {0xFD41, 18, 0, RO},
    {0xFD42, 4, 0, RO},
    {0xFD43, 4, 0, RO},
    {0xFD44, 2, 0, RO},
    {0xFD45, 2, 0, RO},
    {0xFD46, 7, 0, RO},
    {0xFD47, 2, 0, RO},
    {0xFD48, 2, 0, RO},
    {0xFD49, 2, 0, RO},
    {0xFD4A, 2, 0, RO},
    {0xFD4B, 2, 0, RO},
    {0xFD4C, 2, 0, RO},
    {0xFD4D, 3, 0, RO},
    {0xFD4F, 2, 0, RO},
    {0xFD50, 2, 0, RO},
    {0xFD51, 2, 0, RO},
    {0xFD52, 2, 0, RO},
    {0xFD86, 4, 0, RO},
    {0xFDC0, 2, 0, RO},
    {0xFDC1, 2, 0, RO},
    {0xFDC2, 2, 0, RO},
    {0xFDC3, 2, 0, RO},
    {0xFDC5, 2, 0, RO},
    {0xFDC6, 6, 0, RO},
    // Test records.
    {0xFFF0, 257, 0, RO},
    {0xFFF6, 2, 0, RW},
    {0xFFF7, 4, 0, RW},
    {0xFFF9, 2, 0, RW},
    {0xFFFC, 2, 0, RO},
    {0xFFFD, 2, 0, RO},
    {0xFFFF, 16, 0, RO},
};

// Lookups bisect the table.
static_assert(std::is_sorted(std::begin(kRules), std::end(kRules),
                             [](const RecordRule& a, const RecordRule& b) {
                                 return a.type < b.type;
                             }));

struct Default {
    uint16_t type;
    std::vector<uint16_t> data;
};

// The rates the modem sends at, in 500 kbit/s units as the supported rates
// record carries them: 1, 2, 5.5 and 11 Mbit/s.
constexpr uint8_t kRates[] = {0x02, 0x04, 0x0B, 0x16};

// The supported rates record: the count, then the rate bytes.
std::vector<uint16_t> supportedRates() {
    std::vector<uint16_t> w(5, 0);
    w[0] = static_cast<uint16_t>(std::size(kRates));
    bytes::packWords(kRates, std::span(w).subspan(1));
    return w;
}

// The rate mask of the profile and the current rate records: one bit per rate,
// in the order 1, 2, 5, 5.5, 8 and 11 Mbit/s.
uint16_t rateMask() {
    constexpr uint8_t kOrder[] = {2, 4, 10, 11, 16, 22};
    uint16_t mask = 0;
    for (uint8_t rate : kRates)
        for (size_t bit = 0; bit < std::size(kOrder); ++bit)
            if ((rate & 0x7F) == kOrder[bit]) mask = static_cast<uint16_t>(mask | 1u << bit);
    return mask;
}

// The resident firmware: primary 1.3, station 8.40.
std::vector<Default> defaults() {
    return {
        {0xFC00, {1}},
        {0xFC03, {3}},
        {0xFC05, {0}},
        {0xFC06, {1}},
        {0xFC07, {2304}},
        {0xFC08, {0, 0, 0}},
        {0xFC09, {0}},
        {0xFC0A, {0}},
        {0xFC0B, {1}},
        {0xFC0C, {100}},
        {0xFC0D, {100}},
        {0xFC10, {1}},
        {0xFC17, {0}},
        {0xFC18, {0}},
        {0xFC20, {0}},
        {0xFC21, {1}},
        {0xFC22, {1}},
        {0xFC23, {2}},
        {0xFC24, {1}},
        {0xFC25, {0}},
        {0xFC26, {1}},
        {0xFC27, {1}},
        {0xFC80, {}},
        {0xFC81, {0}},
        {0xFC82, {2346}},
        {0xFC83, {2347}},
        {0xFC84, {3}},
        {0xFC85, {0}},
        {0xFC86, {0}},
        {0xFCB1, {0}},
        {0xFCE0, {0}},
        {0xFD00, {5000}},
        {0xFD01, {0x0000, 0x0080, 1024}},
        {0xFD02, {21, 1, 1, 3}},
        {0xFD03, {0, 3, 2, 1, 1}},
        {0xFD04, {1, 2, 1, 1, 1}},
        {0xFD09, {0, 6, 1, 1, 1}},
        {0xFD0B, {30, 1, 1, 0}},
        {0xFD0C, {0, 1, 1, 1, 1}},
        {0xFD0D, {0, 2, 1, 1, 1}},
        {0xFD10, {0x1FFF}},
        {0xFD11, {0x0002, 0x3130, 0, 0, 0}},
        {0xFD12, {0}},
        {0xFD14, {0x0105, 1, rateMask()}},
        {0xFD20, {31, 2, 8, 40}},
        {0xFD21, {0, 4, 1, 8, 8}},
        {0xFD22, {1, 1, 1, 1, 1}},
        {0xFD23, {1, 2, 1, 1, 1}},
        {0xFD40, {1}},
        {0xFD42, {0, 0, 0}},
        {0xFD43, {0, 0, 0}},
        {0xFD44, {0}},
        {0xFD45, {0}},
        {0xFD46, {10, 20, 30, 40, 50, 60}},
        {0xFD47, {100}},
        {0xFD48, {7}},
        {0xFD49, {4}},
        {0xFD4A, {512}},
        {0xFD4B, {512}},
        {0xFD4C, {0}},
        {0xFD4D, {1, 1}},
        {0xFD4F, {1}},
        {0xFD50, {rateMask()}},
        {0xFD51, {rateMask()}},
        {0xFD52, {1}},
        {0xFDC0, {2}},
        {0xFDC1, {0}},
        {0xFDC2, {1}},
        {0xFDC3, {1}},
        {0xFDC5, {0}},
        {0xFDC6, supportedRates()},
        {0xFFF6, {100}},
        {0xFFF7, {0, 0, 0}},
        {0xFFF9, {100}},
        {0xFFFC, {0}},
        {0xFFFD, {0}},
    };
}

}  // namespace

std::vector<uint16_t> countedString(std::span<const uint8_t> text) {
    std::vector<uint16_t> w(17, 0);
    const size_t n = std::min<size_t>(text.size(), 32);
    w[0] = static_cast<uint16_t>(n);
    bytes::packWords(text.first(n), std::span(w).subspan(1));
    return w;
}

std::vector<uint8_t> countedStringBytes(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> out;
    if (words.empty()) return out;
    out.resize(std::min<size_t>({words[0], 32, (words.size() - 1) * 2}));
    bytes::unpackWords(std::span(words).subspan(1), out);
    return out;
}

std::vector<uint16_t> macWords(std::span<const uint8_t, 6> mac) {
    return bytes::wordsOf(mac);
}

RecordStore::RecordStore() {
    const std::array<uint8_t, 6> zero{};
    reset({}, zero, {});
}

void RecordStore::reset(const std::map<uint16_t, std::vector<uint16_t>>& overrides,
                        std::span<const uint8_t, 6> mac, std::span<const uint8_t> serial) {
    data_.clear();
    for (auto& d : defaults()) data_[d.type] = d.data;
    for (uint16_t t :
         {uint16_t{0xFC02}, uint16_t{0xFC04}, uint16_t{0xFC0E}, uint16_t{0xFCB2}, uint16_t{0xFD41}})
        data_[t] = countedString({});
    data_[RID_OWN_MAC_ADDRESS] = macWords(mac);
    data_[RID_AP_MAC_ADDRESS] = macWords(mac);
    std::vector<uint16_t> sn(6, 0);
    bytes::packWords(serial, sn);
    data_[0xFD0A] = sn;
    data_[0xFD13] = std::vector<uint16_t>(240, 0);
    data_[0xFFF0] = std::vector<uint16_t>(256, 0);
    data_[0xFFFF] = std::vector<uint16_t>(15, 0);
    for (const auto& [type, words] : overrides) {
        if (words.empty())
            data_.erase(type);
        else
            data_[type] = words;
    }
}

const RecordRule* RecordStore::rule(uint16_t type) const {
    auto it = std::lower_bound(std::begin(kRules), std::end(kRules), type,
                               [](const RecordRule& s, uint16_t t) { return s.type < t; });
    return it != std::end(kRules) && it->type == type ? &*it : nullptr;
}

const std::vector<uint16_t>* RecordStore::data(uint16_t type) const {
    auto it = data_.find(type);
    return it == data_.end() ? nullptr : &it->second;
}

uint16_t RecordStore::value(uint16_t type, size_t word) const {
    const auto* d = data(type);
    return d && word < d->size() ? (*d)[word] : 0;
}

void RecordStore::store(uint16_t type, std::vector<uint16_t> data) {
    data_[type] = std::move(data);
}

bool RecordStore::lengthFits(const RecordRule& s, size_t dataWords) const {
    if (s.length) return dataWords + 1 == s.length;
    // Variable: the group-address list holds whole 6-byte addresses.
    return dataWords + 1 <= s.maxLength && dataWords % 3 == 0;
}

}  // namespace sim::rq630
