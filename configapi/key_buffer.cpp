/*
 * Converts WEP keys between the profile's raw bytes and the text form of a KeyBuffer, and checks
 * that text. Going out, GetEncryptionData chooses one form for all keys and keyText spells out
 * each one. Coming in, ValidEncryptionData has to succeed before SetEncryptionData, because
 * storeKey converts digits and narrows lengths without checking them again. KeyFields carries the
 * values between the buffer and the record in both directions.
 */
#include "configapi/key_buffer.h"

#include <algorithm>

#include "adapter/shared/identifiers.h"
#include "base/bytes.h"
#include "base/hex_digits.h"
#include "configapi/frame.h"
#include "configapi/log_file.h"
#include "configapi/typed_buffer.h"

namespace {

bool isHexDigit(uint8_t c) {
    return bytes::hexDigitValue(static_cast<char>(c)) >= 0;
}

// The bytes a key holds: no more than its room.
size_t keyBytes(const EncryptionKey& key) {
    // The stored length may exceed the array, so it is limited before it bounds any copy.
    return std::min<size_t>(key.length, kWepKeyBytes);
}

}  // namespace

KeyFields readKeyBuffer(const void* Val) {
    bytes::Reader r(bufferBytes(Val, kKeyBuffer));
    r.skip(sizeof(TS));
    KeyFields f;
    f.asciiHex = r.u32();
    f.keyId = r.u32();
    for (auto& k : f.keys) {
        k.len = r.u32();
        r.copy(k.text);
    }
    return f;
}

void writeKeyBuffer(void* Val, const KeyFields& f) {
    bytes::Writer w(bufferBytes(Val, kKeyBuffer));
    w.seek(sizeof(TS));
    w.u32(f.asciiHex);
    w.u32(f.keyId);
    for (const auto& k : f.keys) {
        w.u32(k.len);
        w.put(k.text);
    }
}

uint32_t IsAsc(const uint8_t* key, uint32_t len) {
    Call call("IsAsc");
    // Tested before any character is read, so the loop runs at most 13 times. Length 0 is an empty
    // key and passes.
    if (len != 0 && len != 5 && len != 13)
        return call.fail(qltext::kAscLength, QL_INVALID_PARAMETER);
    for (uint32_t i = 0; i < len; ++i)
        if (!isPrintableByte(key[i])) return call.fail(qltext::kAscCharacter, QL_INVALID_PARAMETER);
    return call.end(QL_SUCCESS);
}

uint32_t IsHex(const uint8_t* key, uint32_t len) {
    Call call("IsHex");
    // Two digits a byte: 10 and 26 digits are the 5- and 13-byte keys that IsAsc accepts as
    // characters.
    if (len != 0 && len != 10 && len != 26)
        return call.fail(qltext::kHexLength, QL_INVALID_PARAMETER);
    for (uint32_t i = 0; i < len; ++i)
        if (!isHexDigit(key[i])) return call.fail(qltext::kHexCharacter, QL_INVALID_PARAMETER);
    return call.end(QL_SUCCESS);
}

// Any form other than QL_KEYHEX is checked as ASCII, so the form itself must be validated
// beforehand.
uint32_t asc_hex(uint32_t form, const uint8_t* key, uint32_t len) {
    return form == QL_KEYHEX ? IsHex(key, len) : IsAsc(key, len);
}

bool keyIsAscii(const EncryptionKey& key) {
    // A length past the key's room is no ASCII key; its bytes are not read.
    return IsAsc(key.bytes.data(), key.length) == QL_SUCCESS;
}

size_t keyText(const EncryptionKey& key, uint32_t form, std::span<uint8_t, kKeyTextBytes> text) {
    const size_t n = keyBytes(key);
    if (form == QL_KEYASC) {
        std::copy_n(key.bytes.begin(), n, text.begin());
        return n;
    }
    // The high half of a byte comes first: 0x4B becomes "4" then "B", and a 5-byte key becomes 10
    // characters.
    for (size_t i = 0; i < n; ++i) {
        text[2 * i] = static_cast<uint8_t>(bytes::upperHexDigit(key.bytes[i] >> 4));
        text[2 * i + 1] = static_cast<uint8_t>(bytes::upperHexDigit(key.bytes[i]));
    }
    return 2 * n;
}

void storeKey(EncryptionKey& key, uint32_t form, const uint8_t* text, uint32_t len) {
    // Emptied first, so that bytes of a longer earlier key do not remain behind a shorter new one.
    key = EncryptionKey{};
    if (form == QL_KEYASC) {
        std::copy_n(text, std::min<size_t>(len, kWepKeyBytes), key.bytes.begin());
        key.length = static_cast<uint16_t>(len);
        return;
    }
    const size_t n = std::min<size_t>(len / 2, kWepKeyBytes);
    // "4" and "B" give 4 << 4 | 11 = 0x4B. A character that is no digit has a negative value and
    // would spoil the byte, hence the need for asc_hex beforehand.
    for (size_t i = 0; i < n; ++i)
        key.bytes[i] =
            static_cast<uint8_t>(bytes::hexDigitValue(static_cast<char>(text[2 * i])) << 4 |
                                 bytes::hexDigitValue(static_cast<char>(text[2 * i + 1])));
    key.length = static_cast<uint16_t>(len / 2);
}

void maskKeyText(uint8_t* text, size_t len) {
    std::fill_n(text, len, static_cast<uint8_t>('*'));
}

uint32_t GetEncryptionData(const recEncryption& record, KeyFields& f) {
    Call call("GetEncryptionData");
    f.keyId = record.transmitKey;
    f.asciiHex = QL_KEYASC;
    // The buffer has one form field for all keys, so it is settled before any text is made. One
    // key with an unprintable byte or a length other than 0, 5 or 13 turns them all to
    // hexadecimal; a record of empty keys stays ASCII.
    for (const auto& key : record.keys) {
        if (!keyIsAscii(key)) {
            f.asciiHex = QL_KEYHEX;
            break;
        }
    }
    for (size_t i = 0; i < MAX_NUM_KEYS; ++i) {
        f.keys[i].len = static_cast<uint32_t>(keyText(record.keys[i], f.asciiHex, f.keys[i].text));
    }
    return call.end(QL_SUCCESS);
}

uint32_t ValidEncryptionData(const KeyFields& f) {
    Call call("ValidEncryptionData");
    // The form comes first because asc_hex would take an unknown one for ASCII. Key ids count from
    // 0, so MAX_NUM_KEYS itself is already out of range.
    if (f.asciiHex != QL_KEYASC && f.asciiHex != QL_KEYHEX)
        return call.fail(qltext::kKeyForm, QL_INVALID_PARAMETER);
    if (f.keyId >= MAX_NUM_KEYS) return call.fail(qltext::kKeyId, QL_INVALID_PARAMETER);
    for (const auto& k : f.keys)
        if (asc_hex(f.asciiHex, k.text.data(), k.len) != QL_SUCCESS)
            return call.fail(qltext::kKeyText, QL_INVALID_PARAMETER);
    return call.end(QL_SUCCESS);
}

uint32_t SetEncryptionData(const KeyFields& f, recEncryption& record) {
    Call call("SetEncryptionData");
    // KeyFields has no enabled flag, so it is saved across the reset of the record.
    const uint16_t enabled = record.enabled;
    record = recEncryption{};
    record.tag = kEncryptionRecordTag;
    record.enabled = enabled;
    record.transmitKey = static_cast<uint16_t>(f.keyId);
    // Every slot is replaced, so an empty text clears the key stored there.
    for (size_t i = 0; i < MAX_NUM_KEYS; ++i)
        storeKey(record.keys[i], f.asciiHex, f.keys[i].text.data(), f.keys[i].len);
    return call.end(QL_SUCCESS);
}
