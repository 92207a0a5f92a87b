/*
 * Checks the scrambling of a 76-byte encryption record into the 102-character text that is stored,
 * and the way back. WEPCode turns each 3 bytes into 4 characters under a key byte derived from the
 * key string, and WEPDecode reverses it for texts of exactly that length and character range. A
 * known text pins the format, while the other tests cover round trips, the effect of single bytes
 * and keys, and refusals.
 */
#include "adapter/shared/wep_code.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Record = std::array<uint8_t, 76>;

std::string code(const Record& rec, std::string_view key = CRYPT_CODE) {
    // 102 characters and the closing zero; the returned count leaves the zero out.
    std::array<char, 103> text{};
    const size_t n = WEPCode(key, text, rec);
    return std::string(text.data(), n);
}

Record ascending() {
    Record r{};
    std::iota(r.begin(), r.end(), uint8_t{0});
    return r;
}

std::vector<Record> sampleRecords() {
    Record zeros{}, ones{}, mixed{};
    ones.fill(0xFF);
    uint32_t s = 0x12345678;
    // A linear congruential sequence from a fixed seed: bytes that look random but are the same in
    // every run.
    for (auto& b : mixed) b = static_cast<uint8_t>((s = s * 1103515245 + 12345) >> 16);
    return {zeros, ones, ascending(), mixed};
}

}  // namespace

TEST(WepCode, KeyStringStandsForKeyByte0x92) {
    EXPECT_EQ(cryptKeyByte(CRYPT_CODE), 0x92);
}

// Pins the stored format: every registry value and the driver depend on it.
TEST(WepCode, ScramblesAKnownRecordToItsKnownText) {
    // A raw literal, because the text contains backslashes.
    EXPECT_EQ(
        code(ascending()),
        R"(JO0<KO08MO`8JO@<JO0TQQ0XSQ@XRQ`dRQ0\SQ0XQP`8JO@<JO0DMO08KO@8JTaTbU1\cU1XeUaXbUA\bU1TaO08KO@8JO`DJO0<KF)");
}

TEST(WepCode, EveryRecordRoundTripsThrough102CharactersInRange) {
    for (const auto& rec : sampleRecords()) {
        const std::string text = code(rec);
        ASSERT_EQ(text.size(), 102u);
        EXPECT_TRUE(IsEncryptionText(text)) << text;
        Record back{};
        EXPECT_EQ(WEPDecode(CRYPT_CODE, back, text), 76u);
        EXPECT_EQ(back, rec);
    }
}

// Byte 40 is the second of the group 39 to 41, which becomes characters 52 to 55. Its bits are
// shared by the second and third of them, 53 and 54, and 0x5A flips bits in both halves.
TEST(WepCode, OneRecordByteChangesOnlyItsTwoCharacters) {
    Record a = ascending(), b = ascending();
    b[40] ^= 0x5A;
    const std::string ta = code(a), tb = code(b);
    for (size_t i = 0; i < ta.size(); ++i)
        EXPECT_EQ(ta[i] != tb[i], i == 53 || i == 54) << "character " << i;
}

TEST(WepCode, AnotherKeyByteGivesAnotherTextAndRecord) {
    const std::string_view other = "3C09E84B1F21";
    ASSERT_NE(cryptKeyByte(other), cryptKeyByte(CRYPT_CODE));
    const Record rec = ascending();
    EXPECT_NE(code(rec, other), code(rec));
    Record back{};
    // Decoding under the wrong key still reports 76 bytes: the text carries nothing that tells a
    // wrong key, so the caller gets a different record and no error.
    ASSERT_EQ(WEPDecode(other, back, code(rec)), 76u);
    EXPECT_NE(back, rec);
}

TEST(WepCode, ShortGroupsAtTheEndGiveTwoOrThreeCharacters) {
    struct Case {
        size_t bytes, chars;
    };
    // One byte left over gives 2 characters and two give 3. 76 bytes are 25 full groups and one
    // byte: 100 + 2 = 102.
    for (const Case c : {Case{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {76, 102}}) {
        std::vector<uint8_t> rec(c.bytes, 0x41);
        std::vector<char> text(c.chars + 1, 'x');
        EXPECT_EQ(WEPCode(CRYPT_CODE, text, rec), c.chars) << c.bytes;
        EXPECT_EQ(text[c.chars], 0) << c.bytes;
        EXPECT_EQ(wepCodeChars(c.bytes), c.chars);
    }
}

TEST(WepCode, TextWithoutRoomForItsZeroIsRefused) {
    std::array<char, 102> text;
    text.fill('x');
    EXPECT_EQ(WEPCode(CRYPT_CODE, text, ascending()), 0u);
    // The refused text is left as an empty string, not with its old contents.
    EXPECT_EQ(text[0], 0);
}

TEST(WepDecode, RefusesAnythingButA102CharacterTextAndLeavesTheRecord) {
    const std::string good = code(ascending());
    std::string low = good, high = good, nul = good;
    low[17] = 0x25;
    high[101] = 0x66;
    // The string keeps its length of 102, so it is the character check that must refuse the zero.
    nul[50] = 0;
    struct Case {
        const char* what;
        std::string text;
        size_t capacity;
    };
    const Case cases[] = {
        {"101 characters", good.substr(0, 101), 76},
        {"103 characters", good + "&", 76},
        {"empty", "", 76},
        {"a character below the range", low, 76},
        {"a character above the range", high, 76},
        {"an embedded zero", nul, 76},
        {"record too small", good, 75},
    };
    for (const auto& c : cases) {
        // The 0xEE filling shows that a refused text writes nothing, not even the part before the
        // bad character.
        std::vector<uint8_t> rec(c.capacity, 0xEE);
        EXPECT_EQ(WEPDecode(CRYPT_CODE, rec, c.text), 0u) << c.what;
        EXPECT_EQ(rec, std::vector<uint8_t>(c.capacity, 0xEE)) << c.what;
    }
}
