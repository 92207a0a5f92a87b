/*
 * Reads one adapter record and passes its data words to a callback that fills the caller's buffer.
 * recordBufferExport binds the buffer to the callback, recordBufferStep reads and judges the
 * answer, and presentRecord trims it to the words that arrived. The callback's own result becomes
 * the export's.
 */
#include "configapi/record_buffers.h"

#include <algorithm>
#include <vector>

#include "base/bytes.h"

std::span<const uint16_t> presentRecord(std::span<const uint16_t> ltv) {
    if (ltv.empty()) return ltv;
    // In an ltv of 5 words, a claimed length of 9 yields 5 words and a length of 2 yields 3.
    return ltv.first(std::min<size_t>(size_t{ltv[0]} + 1, ltv.size()));
}

uint32_t recordBufferStep(const char* stepName, const RecordForm& form, const BufferFill& fill) {
    Call call(stepName);
    // The length word does not count itself, hence one word more.
    std::vector<uint16_t> ltv(size_t{form.length} + 1, 0);
    ltv[0] = form.length;
    ltv[1] = form.type;
    uint32_t result = RecordGet(ltv);
    const auto record = presentRecord(ltv);
    // The size test matters when minLength is 0: a length of 0 leaves one word, too few for
    // subspan(2).
    if (result == QL_SUCCESS && (ltv[0] < form.minLength || record.size() < 2))
        result = QL_DATA_NOT_AVAILABLE;
    if (result != QL_SUCCESS) return call.end(result);
    return call.end(fill(ltv[0], record.subspan(2)));
}

uint32_t recordBufferExport(
    const char* exportName, void* Val, const BufferKind& kind, const char* stepName,
    const RecordForm& form,
    const std::function<uint32_t(std::span<uint8_t>, uint16_t, std::span<const uint16_t>)>& fill) {
    Call call(exportName);
    if (const uint32_t bad = checkTypedBuffer(call, Val, kind)) return bad;
    const std::span<uint8_t> buffer = bufferBytes(Val, kind);
    return call.end(
        recordBufferStep(stepName, form, [&](uint16_t length, std::span<const uint16_t> data) {
            return fill(buffer, length, data);
        }));
}

uint32_t fillWords(std::span<uint8_t> buffer, std::span<const uint16_t> data, size_t n) {
    bytes::Writer w(buffer);
    w.seek(sizeof(TS));
    // Fields without a data word are written as 0, not skipped.
    for (size_t i = 0; i < n; ++i) w.u32(i < data.size() ? data[i] : 0u);
    return QL_SUCCESS;
}
