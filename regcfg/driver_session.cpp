/*
 * Exchanges records with the running driver as arrays of 16-bit words: a length word, a type word,
 * then the value. A DriverSession must be opened before get, put or apply has any effect, and its
 * open_ flag decides whether the destructor disconnects. The free functions build on an open
 * session: writers put a record and then apply it, readers get one and decode its value bytes.
 */
#include "regcfg/driver_session.h"

#include <algorithm>
#include <vector>

#include "adapter/lib/driver_connection.h"
#include "adapter/shared/uil_codes.h"
#include "adapter/shared/wep_record.h"
#include "base/bytes.h"
#include "regcfg/texts.h"

namespace regcfg {

namespace {

// Record lengths count the type word but not the length word: a MAC address is 1 + 3 words, an
// SSID 1 + 1 + 16.
constexpr uint16_t kDriverIdentityLength = 5;  // component, variant, major, minor
constexpr uint16_t kMacAddressLength = 4;
constexpr uint16_t kDesiredSsidLength = 18;  // byte count and 32 bytes of text

// The words the access library takes: length word, type word, value.
std::vector<uint16_t> recordWords(const LTV& record) {
    std::vector<uint16_t> words{record.length(), record.type};
    words.insert(words.end(), record.words.begin(), record.words.end());
    return words;
}

}  // namespace

DriverSession::~DriverSession() {
    if (open_) uil_disconnect();
}

ExitCode DriverSession::open(const Variant& variant, bool checkIdentity) {
    if (uil_connect(kProductCode) != UIL_SUCCESS) return kExitNoDriver;
    // Set before the identity check, because get answers nullopt while open_ is false.
    open_ = true;
    if (!checkIdentity) return kExitSuccess;
    const auto identity = get(RID_DRV_IDENTITY, kDriverIdentityLength);
    const bool matches = identity && identity->words.size() >= 4 &&
                         identity->words[2] == variant.driverMajor &&
                         identity->words[3] == variant.driverMinor;
    if (matches) return kExitSuccess;
    uil_disconnect();
    // Cleared so that the destructor does not disconnect a second time.
    open_ = false;
    return kExitWrongDriver;
}

std::optional<LTV> DriverSession::get(uint16_t type, uint16_t length) {
    if (!open_ || length < 1) return std::nullopt;
    // One word more than length, for the length word itself.
    std::vector<uint16_t> words(1u + length, 0);
    words[0] = length;
    words[1] = type;
    // A record longer than asked for comes back cut to the length asked for,
    // with UIL_ERR_LEN.
    const uint32_t status = uil_get_info(words);
    if (status != UIL_SUCCESS && status != UIL_ERR_LEN) return std::nullopt;
    // The length word reads the answer's length; no more than was asked for
    // came back.
    const size_t answered = std::min<size_t>(words[0], length);
    // A length of 1 covers the type word alone, so there is no value to return.
    if (answered <= 1) return std::nullopt;
    LTV record{type, {}, true};
    // The value starts after the length and type words: with answered 4 it is words 2 to 4, three
    // in all.
    record.words.assign(words.begin() + 2, words.begin() + 1 + static_cast<ptrdiff_t>(answered));
    return record;
}

void DriverSession::put(const LTV& record) {
    if (!open_) return;
    std::vector<uint16_t> words = recordWords(record);
    uil_put_info(words);
}

void DriverSession::apply() {
    if (open_) uil_action(UIL_ACT_APPLY);
}

void sendKeyText(DriverSession& session, std::string_view text) {
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    // Text beyond kEncryptionTextChars is cut off; shorter text is sent at its own size.
    session.put(
        ltvFromBytes(RID_KEY_TEXT, bytes.first(std::min(bytes.size(), kEncryptionTextChars))));
    session.apply();
}

void switchRadio(DriverSession& session, uint16_t on) {
    session.put(LTV{RID_DRIVER_ENABLE, {on}, true});
    session.apply();
}

std::optional<MacAddress> readMacAddress(DriverSession& session) {
    const auto record = session.get(RID_OWN_MAC_ADDRESS, kMacAddressLength);
    if (!record) return std::nullopt;
    const std::vector<uint8_t> value = ltvValueBytes(*record);
    bytes::Reader r(value);
    MacAddress mac{};
    r.copy(mac);
    // An answer of fewer than six bytes fails the reader and gives no address, not a partly filled
    // one.
    if (!r.ok()) return std::nullopt;
    return mac;
}

std::optional<std::string> readDesiredSsid(DriverSession& session) {
    const auto record = session.get(RID_DESIRED_SSID, kDesiredSsidLength);
    if (!record) return std::nullopt;
    const std::vector<uint8_t> value = ltvValueBytes(*record);
    bytes::Reader r(value);
    const uint16_t count = r.u16();
    if (!r.ok()) return std::nullopt;
    // The count comes from the driver, so it is held to the bytes present: a count of 40 with 32
    // bytes left takes 32.
    const auto text = r.take(std::min<size_t>(count, r.remaining()));
    return std::string(text.begin(), std::find(text.begin(), text.end(), 0));
}

}  // namespace regcfg
