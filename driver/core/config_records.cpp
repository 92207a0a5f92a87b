// The kept configuration records, built once the parameters are read.
#include <algorithm>

#include "adapter/shared/record_types.h"
#include "adapter/shared/wep_record.h"
#include "base/words.h"
#include "driver/core/core.h"
#include "driver/core/core_globals.h"
#include "driver/core/ql_adapter.h"

namespace {

constexpr uint16_t kMaxDataLengthRecord = 1508;
constexpr size_t kMaxNameChars = 32;
constexpr size_t kMaxEncryptionChars = 128;

char lower(uint8_t c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// A desired name that begins with "any" (in any case) asks for any network.
bool meansAnyNetwork(std::span<const uint8_t> name) {
    return name.size() >= 3 && lower(name[0]) == 'a' && lower(name[1]) == 'n' &&
           lower(name[2]) == 'y';
}

// The length stays 18 whatever the name: the type, the count and 16 words for 32 characters. The
// record is cleared first, so an empty name, or one such as "Any", leaves a count of zero and no
// characters.
void buildDesiredSsid(QLAdapter& a) {
    auto& rec = a.kept.desiredSsid;
    rec.w = {};
    rec.setHeader(18, RID_DESIRED_SSID);
    std::span<const uint8_t> name = a.params.desiredSsid.text();
    if (name.empty() || meansAnyNetwork(name)) return;
    name = name.first(std::min(name.size(), kMaxNameChars));
    rec.w[2] = static_cast<uint16_t>(name.size());
    bytes::packWords(name, std::span<uint16_t>(rec.w).subspan(3));
}

// {(n + 1) / 2 + 2, type, n, name, zero byte}; all zero for an empty name.
template <size_t Room, size_t Bytes>
void buildName(KeptRecord<Room>& rec, uint16_t type, const RegistryText<Bytes>& text) {
    rec.w = {};
    std::span<const uint8_t> name = text.text();
    // The zeros left here matter to the replay, which sends the own name only when its type is
    // nonzero and the own SSID only when its count is nonzero.
    if (name.empty()) return;
    name = name.first(std::min(name.size(), kMaxNameChars));
    // The length word does not count itself: a name of 5 characters gives (5 + 1) / 2 + 2 = 5, for
    // the type, the count and three words of text.
    rec.setHeader(static_cast<uint16_t>((name.size() + 1) / 2 + 2), type);
    rec.w[2] = static_cast<uint16_t>(name.size());
    bytes::packWords(name, std::span<uint16_t>(rec.w).subspan(3));
}

void buildEncryption(QLAdapter& a) {
    auto& rec = a.kept.encryption;
    rec.w = {};
    std::span<const uint8_t> text = a.params.encryption.text();
    if (text.empty()) {
        const std::string_view def = defaultEncryptionText();
        text = {reinterpret_cast<const uint8_t*>(def.data()), def.size()};
        a.defaultKeys = true;
    }
    text = text.first(std::min(text.size(), kMaxEncryptionChars));
    rec.setHeader(static_cast<uint16_t>(text.size() / 2 + 1), RID_KEY_TEXT);
    // Two characters fill a word, so an odd last one is left out: 9 characters give a length of 5,
    // the type word and four words of text.
    bytes::packWords(text.first(text.size() / 2 * 2), std::span<uint16_t>(rec.w).subspan(2));
    a.initialEncryption = {};
    std::copy_n(text.begin(), std::min(text.size(), kEncryptionTextChars),
                a.initialEncryption.begin());
}

// With NDIS 5.1 "PowerMode" decides power management: 1 always, 2 unless
// the last power event said AC power, 0 never.
void applyPowerMode(QLAdapter& a) {
    uint16_t& pm = a.kept.powerManagement.value();
    switch (a.params.powerMode) {
        case 1:
            pm = 1;
            break;
        case 2:
            pm = a.powerProfile == 1 ? 0 : 1;
            break;
        default:
            pm = 0;
            break;
    }
}

}  // namespace

void QLInitConfigRecords(QLAdapter* a) {
    KeptRecords& k = a->kept;
    // Writes only the length, 2 for the type and one value, and the type itself; a value word
    // already filled in keeps its number.
    for (uint16_t type : kValueRecordTypes) {
        std::span<uint16_t> rec = keptRecord(k, type);
        rec[0] = 2;
        rec[1] = type;
    }
    k.maxDataLength.w = {2, RID_MAX_DATA_LENGTH, kMaxDataLengthRecord};
    k.fc86.w = {2, RID_FC86, 0};
    if (QLRegisteredNdis51) applyPowerMode(*a);
    buildDesiredSsid(*a);
    buildEncryption(*a);
    buildName(k.ownName, RID_OWN_NAME, a->params.ownName);
    buildName(k.ownSsid, RID_OWN_SSID, a->params.ownSsid);
    // A length of zero keeps this record out of the replay until a list is stored in it.
    k.multicastList.w = {};
    k.multicastList.setHeader(0, RID_MULTICAST_LIST);
    a->vendorDescription = {};
    const std::span<const uint8_t> vendor = a->params.vendorDescription.text();
    // One byte is held back so that the cleared array still ends in a zero when a long text is
    // cut.
    std::copy_n(vendor.begin(), std::min(vendor.size(), a->vendorDescription.size() - 1),
                a->vendorDescription.begin());
}
