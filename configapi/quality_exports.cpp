// The card profile, the link quality, the scale thresholds, the
// authentication algorithms and the tallies into their typed buffers, and
// the four default keys written to the adapter in plain.
#include <algorithm>
#include <array>

#include "adapter/shared/record_types.h"
#include "adapter/shared/wep_record.h"
#include "base/bytes.h"
#include "configapi/link_quality.h"
#include "configapi/ql_api.h"
#include "configapi/record_buffers.h"
#include "configapi/setting_families.h"

namespace {

// The type word plus 128 counters of two words each.
constexpr uint16_t kTalliesLength = 1 + 2 * 128;  // 257
constexpr uint32_t kKeyLengthShort = 5, kKeyLengthLong = 13;

// Runs a whole export whose record words go one for one into 32-bit fields. The asked length is
// also the shortest one accepted, so an answer that lacks a word fails and the buffer keeps its
// contents.
uint32_t wordsGet(const char* name, void* Val, const BufferKind& kind, const char* step,
                  uint16_t record, uint16_t length) {
    // The length counts the type word too, so a length of 4 leaves 3 data words.
    const size_t n = length - 1u;
    return recordBufferExport(
        name, Val, kind, step, {record, length, length},
        [n](std::span<uint8_t> buffer, uint16_t, std::span<const uint16_t> data) {
            return fillWords(buffer, data, n);
        });
}

// Builds one default keys record from the caller's buffer and sends it with a single RecordPut, so
// a bad length in a later key keeps the earlier ones from being sent too. It does not check the
// pointer; QLDefaultKeysSet runs checkTypedBuffer first.
uint32_t QLKeyInfoBufferSet(const KeyInfoBuffer* Val) {
    Call call("QLKeyInfoBufferSet");
    bytes::Reader r(bufferBytes(Val, kKeyInfoBuffer));
    r.skip(sizeof(TS));
    // One length word, then the kDefaultKeysLength words it counts, starting with the type.
    std::array<uint8_t, 2 + 2 * kDefaultKeysLength> record{};
    bytes::Writer w(record);
    w.u16(kDefaultKeysLength);
    w.u16(RID_DEFAULT_KEYS);
    for (size_t i = 0; i < MAX_NUM_KEYS; ++i) {
        const uint32_t len = r.u32();
        // The whole key field is taken whatever its length, which leaves the reader at the next
        // key's length.
        const auto key = r.take(sizeof(KeyInfo::Key));
        // Every length is checked before anything is built.
        if (len != 0 && len != kKeyLengthShort && len != kKeyLengthLong)
            return call.fail(qltext::kKeyInfoLength, QL_INVALID_PARAMETER);
        // Each key fills a slot of 2 + kWepKeyBytes bytes: a 5-byte key is followed by
        // kWepKeyBytes - 5 zeros, and a length of 0 gives an all-zero slot that keeps the later
        // keys in place.
        w.u16(static_cast<uint16_t>(len));
        w.put(key.first(len));
        w.zeros(kWepKeyBytes - len);
    }
    // RecordPut takes words, so the byte layout is read back in pairs, in the order it was
    // written.
    std::array<uint16_t, 1 + kDefaultKeysLength> ltv{};
    bytes::Reader words(record);
    for (auto& v : ltv) v = words.u16();
    return call.end(RecordPut(ltv));
}

}  // namespace

uint32_t QLCardProfileGet(CardProfileBuffer* Val) {
    return wordsGet("QLCardProfileGet", Val, kCardProfileBuffer, "QLCardProfileBufferGet",
                    RID_CARD_PROFILE, 4);
}

uint32_t QLScaleThresholdGet(ScaleThresholdBuffer* Val) {
    return wordsGet("QLScaleThresholdGet", Val, kScaleThresholdBuffer, "QLScaleThresholdBufferGet",
                    RID_SCALE_THRESHOLD, 7);
}

uint32_t QLAuthenticationAlgorithmGet(AuthenticationAlgorithmBuffer* Val) {
    return wordsGet("QLAuthenticationAlgorithmGet", Val, kAuthenticationAlgorithmBuffer,
                    "QLAuthenticationAlgorithmBufferGet", RID_AUTHENTICATION_ALGORITHMS, 3);
}

uint32_t QLCommunicationsQualityGet(CommunicationsQualityBuffer* Val) {
    Call call("QLCommunicationsQualityGet");
    if (const uint32_t bad = checkTypedBuffer(call, Val, kCommunicationsQualityBuffer)) return bad;
    const std::span<uint8_t> buffer = bufferBytes(Val, kCommunicationsQualityBuffer);
    // Asking for 4 words and accepting no fewer guarantees data[0] to data[2].
    const uint32_t result =
        recordBufferStep("QLCommunicationsQualityBufferGet", {RID_COMMS_QUALITY, 4, 4},
                         [&](uint16_t, std::span<const uint16_t> data) {
                             const uint32_t quality = data[0], signal = data[1], noise = data[2];
                             // Worked out once, since both the noise field and the rating need it.
                             const int32_t noiseDbm = LevelToDbm(noise);
                             bytes::Writer w(buffer);
                             w.seek(sizeof(TS));
                             w.u32(quality);
                             w.u32(static_cast<uint32_t>(LevelToDbm(signal)));
                             w.u32(static_cast<uint32_t>(noiseDbm));
                             w.u32(QualityRating(quality, noiseDbm));
                             w.u32(signal);
                             w.u32(noise);
                             return QL_SUCCESS;
                         });
    if (MACPortStatusGet() == QL_DATA_NOT_AVAILABLE)
        return call.fail(qltext::kPortStatusNotAvailable, QL_SUCCESS);
    return call.end(result);
}

uint32_t QLTalliesGet(TalliesBuffer* Val) {
    // The shortest length is 0, so a record with fewer counters is accepted; recordBufferStep
    // still refuses one without a type word.
    return recordBufferExport(
        "QLTalliesGet", Val, kTalliesBuffer, "QLTalliesBufferGet", {RID_TALLIES, kTalliesLength, 0},
        [](std::span<uint8_t> buffer, uint16_t, std::span<const uint16_t> data) {
            // As many whole counters as came, and no
            // more than the buffer holds.
            const size_t n = std::min<size_t>(data.size() / 2, MAX_TALLIES);
            bytes::Writer w(buffer);
            w.seek(sizeof(TS));
            // The low word comes first: 0x5678 then 0x1234 give 0x12345678. Fields past n keep
            // what the caller had in them.
            for (size_t i = 0; i < n; ++i)
                w.u32(static_cast<uint32_t>(data[2 * i] | data[2 * i + 1] << 16));
            return QL_SUCCESS;
        });
}

uint32_t QLDefaultKeysSet(KeyInfoBuffer* Val) {
    Call call("QLDefaultKeysSet");
    if (const uint32_t bad = checkTypedBuffer(call, Val, kKeyInfoBuffer)) return bad;
    return call.end(QLKeyInfoBufferSet(Val));
}
