/*
 * Moves the key record between its struct, its 76 bytes and its scrambled text. The byte form is
 * the middle step: encoding writes the fields out and then scrambles them, decoding unscrambles
 * and then reads the fields. The default text is made by the same path.
 */
#include "adapter/shared/wep_record.h"

#include "adapter/shared/identifiers.h"
#include "base/bytes.h"

std::optional<recEncryption> readEncryptionRecord(std::span<const uint8_t> data) {
    bytes::Reader r(data);
    recEncryption record;
    record.tag = r.u32();
    record.transmitKey = r.u16();
    record.enabled = r.u16();
    record.keysLength = r.u16();
    record.keysType = r.u16();
    for (auto& key : record.keys) {
        key.length = r.u16();
        r.copy(key.bytes);
    }
    // One test after all reads covers every field. Bytes past the 76th are ignored.
    if (!r.ok()) return std::nullopt;
    return record;
}

std::array<uint8_t, kEncryptionRecordBytes> encryptionRecordBytes(const recEncryption& record) {
    std::array<uint8_t, kEncryptionRecordBytes> out{};
    bytes::Writer w(out);
    w.u32(record.tag);
    w.u16(record.transmitKey);
    w.u16(record.enabled);
    w.u16(record.keysLength);
    w.u16(record.keysType);
    for (const auto& key : record.keys) {
        // An entry takes 16 bytes whatever the key's length, so the four fill bytes 12 to 75
        // exactly.
        w.u16(key.length);
        w.put(key.bytes);
    }
    return out;
}

LTV defaultKeysRecord(const recEncryption& record) {
    const auto all = encryptionRecordBytes(record);
    // Skips the 12 bytes before the keys. The remaining 64 bytes are 32 words, which with the type
    // word make the length 33.
    return ltvFromBytes(RID_DEFAULT_KEYS, std::span(all).subspan(kEncryptionKeysOffset));
}

std::array<char, kEncryptionTextChars + 1> encryptionText(const recEncryption& record,
                                                          std::string_view key) {
    std::array<char, kEncryptionTextChars + 1> text{};
    WEPCode(key, text, encryptionRecordBytes(record));
    return text;
}

std::optional<recEncryption> decodeEncryptionText(std::string_view text, std::string_view key) {
    std::array<uint8_t, kEncryptionRecordBytes> data{};
    // Only the text's form is tested, so text scrambled with another key still decodes, but to
    // different field values.
    if (WEPDecode(key, data, text) != data.size()) return std::nullopt;
    return readEncryptionRecord(data);
}

recEncryption defaultEncryptionRecord() {
    recEncryption record;
    record.tag = kEncryptionRecordTag;
    return record;
}

std::string_view defaultEncryptionText() {
    // Built once, on the first call, and static because the returned view points into it.
    static const auto text = encryptionText(defaultEncryptionRecord());
    return {text.data(), kEncryptionTextChars};
}
