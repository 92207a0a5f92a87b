/*
 * Checks the 76-byte encryption record in its three shapes: the structure, its bytes and its
 * scrambled text. encryptionRecordBytes and readEncryptionRecord convert between the first two,
 * encryptionText and decodeEncryptionText between structure and text. defaultKeysRecord takes out
 * the part that is an LTV record of its own.
 */
#include "adapter/shared/wep_record.h"

#include <gtest/gtest.h>

#include "adapter/shared/identifiers.h"
#include "base/words.h"

namespace {

recEncryption sampleRecord() {
    recEncryption rec;
    rec.tag = kEncryptionRecordTag;
    rec.transmitKey = 2;
    rec.enabled = 1;
    rec.keys[0] = {5, {'a', 'b', 'c', 'd', 'e'}};
    rec.keys[2] = {13, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}};
    // This key's length stays 0, so the byte survives only if all 14 are copied whatever the
    // length says.
    rec.keys[3].bytes[13] = 0x77;  // the 14th byte is carried too
    return rec;
}

}  // namespace

TEST(WepRecord, FieldsLieAtTheirOffsets) {
    const auto b = encryptionRecordBytes(sampleRecord());
    auto word = [&](size_t at) { return bytes::wordAt(b, at); };
    EXPECT_EQ(bytes::dwordAt(b, 0), kEncryptionRecordTag);
    EXPECT_EQ(word(4), 2);
    EXPECT_EQ(word(6), 1);
    // One type word and 32 words of keys: four keys of 16 bytes each, a length word and 14 key
    // bytes.
    EXPECT_EQ(word(8), 33);
    EXPECT_EQ(word(10), 0xFCB0);
    EXPECT_EQ(word(12), 5);
    EXPECT_EQ(b[14], 'a');
    EXPECT_EQ(word(12 + 2 * 16), 13);
    // The third key starts at 12 + 2 * 16 = 44; past its length word, its 13th byte is at 58.
    EXPECT_EQ(b[12 + 2 * 16 + 2 + 12], 13);
    EXPECT_EQ(b[75], 0x77);

    EXPECT_EQ(readEncryptionRecord(b), sampleRecord());
    EXPECT_FALSE(readEncryptionRecord(std::span(b).first(75)));
}

TEST(WepRecord, EmbeddedKeysRecordIsBytes8To75WithItsHeadRebuilt) {
    recEncryption rec = sampleRecord();
    const LTV keys = defaultKeysRecord(rec);
    EXPECT_EQ(keys.type, RID_DEFAULT_KEYS);
    EXPECT_EQ(keys.length(), kDefaultKeysLength);

    bytes::Builder b;
    ASSERT_TRUE(writeLtv(b, keys));
    const auto all = encryptionRecordBytes(rec);
    EXPECT_EQ(b.data(), std::vector<uint8_t>(all.begin() + 8, all.end()));

    // Wrong head values in the structure must not reach the LTV record, whose length and type are
    // set afresh.
    rec.keysLength = 0x7FFF;
    rec.keysType = 0xFC20;
    EXPECT_EQ(defaultKeysRecord(rec), keys);
}

TEST(WepRecord, TextRoundTripsTheRecord) {
    const auto text = encryptionText(sampleRecord());
    EXPECT_EQ(text[102], 0);
    EXPECT_EQ(decodeEncryptionText({text.data(), 102}), sampleRecord());
    EXPECT_FALSE(decodeEncryptionText({text.data(), 101}));
    // Holds whether decoding with another key yields no record or a different one.
    EXPECT_NE(decodeEncryptionText({text.data(), 102}, "other key"), sampleRecord());
}

TEST(WepRecord, BuiltInDefaultHoldsNoKey) {
    const std::string_view text = defaultEncryptionText();
    ASSERT_TRUE(IsEncryptionText(text));
    // Reads one past the view on purpose: the text must also serve as a zero-terminated string.
    EXPECT_EQ(text.data()[102], 0);

    const auto rec = decodeEncryptionText(text);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->tag, kEncryptionRecordTag);
    EXPECT_EQ(rec->transmitKey, 0);
    EXPECT_EQ(rec->enabled, 0);
    EXPECT_EQ(rec->keysLength, 33);
    EXPECT_EQ(rec->keysType, 0xFCB0);
    for (const auto& key : rec->keys) EXPECT_EQ(key, EncryptionKey{});
}
