// The current profile's WEP keys through a KeyBuffer, or one key at a time.
#include <algorithm>

#include "configapi/key_buffer.h"
#include "configapi/profile_store.h"
#include "configapi/ql_api.h"
#include "configapi/typed_buffer.h"

namespace {

// Bounds the stored key length and, doubled, the room a caller must offer: 13 bytes written as
// hexadecimal digits take 26 characters.
constexpr uint32_t kLongestKeyBytes = 13;

// Returned by reference, so the setters below change the current profile's record itself.
recEncryption& keys() {
    return profileStore().recTarnetInfo.keys;
}

}  // namespace

// Reads the caller's buffer into f, lets GetEncryptionData fill f from the current profile, and
// writes f back with its key texts masked.
uint32_t QLCurrentProfileEncryptionGet(KeyBuffer* Val) {
    Call call("QLCurrentProfileEncryptionGet");
    if (const uint32_t bad = checkTypedBuffer(call, Val, kKeyBuffer)) return bad;
    KeyFields f = readKeyBuffer(Val);
    uint32_t result = GetEncryptionData(keys(), f);
    // Validation has to see the texts before the next step masks them.
    if (result == QL_SUCCESS) result = ValidEncryptionData(f);
    for (auto& k : f.keys) maskKeyText(k.text.data(), k.len);
    // Runs whatever result holds, so the caller's buffer is rewritten even when the call ends with
    // QL_DATA_NOT_AVAILABLE.
    writeKeyBuffer(Val, f);
    return call.end(result == QL_SUCCESS ? QL_SUCCESS : QL_DATA_NOT_AVAILABLE);
}

uint32_t QLCurrentProfileEncryptionSet(const KeyBuffer* Val) {
    Call call("QLCurrentProfileEncryptionSet");
    if (const uint32_t bad = checkTypedBuffer(call, Val, kKeyBuffer)) return bad;
    const KeyFields f = readKeyBuffer(Val);
    // Checked before SetEncryptionData runs, so a refused buffer leaves the stored keys as they
    // were.
    if (ValidEncryptionData(f) != QL_SUCCESS)
        return call.fail(qltext::kKeyBufferInvalid, QL_DATA_NOT_WRITEABLE);
    if (SetEncryptionData(f, keys()) != QL_SUCCESS)
        return call.fail(qltext::kKeyBufferNotSet, QL_DATA_NOT_WRITEABLE);
    return call.end(QL_SUCCESS);
}

// KeyLen works both ways: the room in KeyVal on entry, the number of characters written on
// success.
uint32_t QLCurrentProfileEncryptionKeyGet(uint32_t KeyNum, uint32_t* AscHex, char* KeyVal,
                                          uint32_t* KeyLen) {
    Call call("QLCurrentProfileEncryptionKeyGet");
    if (KeyNum >= MAX_NUM_KEYS) return call.fail(qltext::kKeyNumber, QL_INVALID_PARAMETER);
    if (!AscHex) return call.fail(qltext::kAscHexNull, QL_INVALID_PARAMETER);
    if (!KeyVal) return call.fail(qltext::kKeyValNull, QL_INVALID_PARAMETER);
    if (!KeyLen) return call.fail(qltext::kKeyLenNull, QL_INVALID_PARAMETER);
    // At least 26 is required even when the stored key is shorter.
    if (*KeyLen < 2 * kLongestKeyBytes) return call.fail(qltext::kKeyLenSize, QL_INVALID_PARAMETER);
    const EncryptionKey& key = keys().keys[KeyNum];
    // A record that claims a longer key than a key can be would not fit
    // the caller's room.
    if (key.length > kLongestKeyBytes)
        return call.fail(qltext::kStoredKeyTooLong, QL_DATA_NOT_AVAILABLE);
    *AscHex = keyIsAscii(key) ? QL_KEYASC : QL_KEYHEX;
    std::array<uint8_t, kKeyTextBytes> text{};
    // The text is built and masked in a local array, so masking does not touch the stored key.
    const size_t n = keyText(key, *AscHex, text);
    maskKeyText(text.data(), n);
    // Copies exactly n characters and adds no zero; the caller has to go by *KeyLen.
    std::copy_n(text.begin(), n, reinterpret_cast<uint8_t*>(KeyVal));
    *KeyLen = static_cast<uint32_t>(n);
    return call.end(QL_SUCCESS);
}

uint32_t QLCurrentProfileEncryptionKeySet(uint32_t KeyNum, uint32_t AscHex, const char* KeyVal,
                                          uint32_t KeyLen) {
    Call call("QLCurrentProfileEncryptionKeySet");
    if (KeyNum >= MAX_NUM_KEYS) return call.fail(qltext::kKeyNumber, QL_INVALID_PARAMETER);
    if (AscHex != QL_KEYASC && AscHex != QL_KEYHEX)
        return call.fail(qltext::kAscHexForm, QL_INVALID_PARAMETER);
    if (!KeyVal) return call.fail(qltext::kKeyValNull, QL_INVALID_PARAMETER);
    const auto* text = reinterpret_cast<const uint8_t*>(KeyVal);
    // A text that does not fit the chosen form is refused before storeKey, so the old key stays.
    if (asc_hex(AscHex, text, KeyLen) != QL_SUCCESS)
        return call.fail(qltext::kKeyValText, QL_INVALID_PARAMETER);
    storeKey(keys().keys[KeyNum], AscHex, text, KeyLen);
    return call.end(QL_SUCCESS);
}
