/*
 * Converts between the kept key text, packed two characters to a word, and the decoded key
 * structure. keptKeys unpacks and decodes, keepKeys encodes and packs, and restoreInitialKeys
 * packs the adapter's initial text again. Both writers go through storeText, so the packing has
 * one form.
 */
#include "driver/core/kept_keys.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>

#include "driver/core/ql_adapter.h"

namespace {

constexpr uint16_t kMaxKeyBytes = 13;

// Characters packed two to a word, low byte first, after the type word; an
// odd last character is dropped, as at initialization.
void storeText(KeptRecord<66>& rec, std::span<const char> text) {
    // Cleared first, so a shorter text leaves no tail of the old one.
    rec.w = {};
    const size_t words = std::min(text.size() / 2, rec.w.size() - 2);
    // The length counts the type word but not itself: 102 characters make 51 words and length 52.
    rec.setHeader(static_cast<uint16_t>(words + 1), RID_KEY_TEXT);
    for (size_t i = 0; i < words; ++i)
        rec.w[2 + i] = static_cast<uint16_t>(static_cast<uint8_t>(text[2 * i]) |
                                             static_cast<uint8_t>(text[2 * i + 1]) << 8);
}

}  // namespace

std::optional<recEncryption> keptKeys(const KeptRecord<66>& rec) {
    // The exact length also keeps the loop below inside the record.
    if (rec.length() != kEncryptionTextLength) return std::nullopt;
    std::string text;
    for (size_t i = 0; i < kEncryptionTextChars / 2; ++i) {
        text.push_back(static_cast<char>(rec.w[2 + i] & 0xFF));
        text.push_back(static_cast<char>(rec.w[2 + i] >> 8));
    }
    std::optional<recEncryption> keys = decodeEncryptionText(text);
    if (!keys) return std::nullopt;
    for (const EncryptionKey& key : keys->keys)
        if (key.length > kMaxKeyBytes) return std::nullopt;
    return keys;
}

void keepKeys(KeptRecord<66>& rec, const recEncryption& keys) {
    const auto text = encryptionText(keys);
    storeText(rec, std::span<const char>(text.data(), kEncryptionTextChars));
}

void restoreInitialKeys(QLAdapter& a) {
    // Bounded by the array, so a text that fills it needs no terminating zero.
    const size_t chars = strnlen(a.initialEncryption.data(), a.initialEncryption.size());
    storeText(a.kept.encryption, std::span<const char>(a.initialEncryption.data(), chars));
}
