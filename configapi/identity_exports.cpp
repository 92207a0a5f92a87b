// The identities and compatibility ranges of the adapter's parts, the
// driver's and the library's own, the download record and the supported
// rates, each into its typed buffer.
#include <algorithm>
#include <bit>

#include "adapter/shared/record_types.h"
#include "base/bytes.h"
#include "configapi/compatibility_range.h"
#include "configapi/library_variant.h"
#include "configapi/ql_api.h"
#include "configapi/record_buffers.h"

namespace {

// The type word plus four value words; the length word does not count itself.
constexpr uint16_t kIdentityLength = 5;
constexpr uint16_t kDownloadLength = 4;
// The type word, a count word and four words of two rates each, so eight rates at most.
constexpr uint16_t kRatesLength = 6;
constexpr uint8_t kBasicRate = 0x80;
constexpr double kRateUnitMbps = 0.5;

// Common body of the identity exports, which differ only in name and record type. The four words
// filled are the record's length of 5 less its type word.
uint32_t identityGet(const char* name, IdentityBuffer* Val, uint16_t record) {
    return recordBufferExport(
        name, Val, kIdentityBuffer, "QLIdentityBufferGet",
        {record, kIdentityLength, kIdentityLength},
        [](std::span<uint8_t> buffer, uint16_t, std::span<const uint16_t> data) {
            return fillWords(buffer, data, 4);
        });
}

// Common body of the range exports. A range record varies in length with its number of triples, so
// the length that came back is handed to the converter, which works out the count from it.
uint32_t rangeGet(const char* name, CompatibilityRangeBuffer* Val, uint16_t record) {
    return recordBufferExport(
        name, Val, kCompatibilityRangeBuffer, "QLCompatibilityRangeBufferGet",
        {record, kRangeRecordLength, 0},
        [Val](std::span<uint8_t>, uint16_t length, std::span<const uint16_t> data) {
            // The converter fills the buffer through Val, which is why the lambda captures the
            // pointer and ignores the byte span.
            const uint32_t converted = CompatibilityRangeLtvToBuffer(length, data, Val);
            if (converted != QL_SUCCESS) return converted;
            // The conversion has already ended in this same check. Nothing writes to the buffer in
            // between, so the result is the same and the log gains a second pair of lines.
            return ValidCompatibilityRangeBuffer(Val);
        });
}

}  // namespace

Identity libraryIdentity() {
    const LibraryVersion v = libraryVersion();
    return {kLibraryComponent, kLibraryVariant, v.major, v.minor};
}

uint32_t QLDownloadGet(DownloadBuffer* Val) {
    return recordBufferExport(
        "QLDownloadGet", Val, kDownloadBuffer, "QLDownloadBufferGet",
        {RID_DOWNLOAD, kDownloadLength, kDownloadLength},
        [](std::span<uint8_t> buffer, uint16_t, std::span<const uint16_t> data) {
            return fillWords(buffer, data, 3);
        });
}

uint32_t QLPRIIdentityGet(IdentityBuffer* Val) {
    return identityGet("QLPRIIdentityGet", Val, RID_PRI_IDENTITY);
}
uint32_t QLNICIdentityGet(IdentityBuffer* Val) {
    return identityGet("QLNICIdentityGet", Val, RID_NIC_IDENTITY);
}
uint32_t QLSTAIdentityGet(IdentityBuffer* Val) {
    return identityGet("QLSTAIdentityGet", Val, RID_STA_IDENTITY);
}
uint32_t QLDRVIdentityGet(IdentityBuffer* Val) {
    return identityGet("QLDRVIdentityGet", Val, RID_DRV_IDENTITY);
}

// Answered from the library's own constants and version, with no record request. The buffer is
// checked before anything is written to it.
uint32_t QLDAIIdentityGet(IdentityBuffer* Val) {
    Call call("QLDAIIdentityGet");
    if (const uint32_t bad = checkTypedBuffer(call, Val, kIdentityBuffer)) return bad;
    writeIdentity(Val, libraryIdentity());
    return call.end(QL_SUCCESS);
}

// The role is not tied to the export: it comes from the record, and the validation accepts either
// supplier or actor.
uint32_t QLPRISupRangeGet(CompatibilityRangeBuffer* Val) {
    return rangeGet("QLPRISupRangeGet", Val, RID_PRI_SUP_RANGE);
}
uint32_t QLCFIActRangesPRIGet(CompatibilityRangeBuffer* Val) {
    return rangeGet("QLCFIActRangesPRIGet", Val, RID_CFI_ACT_RANGES_PRI);
}
uint32_t QLMFISupRangeGet(CompatibilityRangeBuffer* Val) {
    return rangeGet("QLMFISupRangeGet", Val, RID_MFI_SUP_RANGE);
}
uint32_t QLCFISupRangeGet(CompatibilityRangeBuffer* Val) {
    return rangeGet("QLCFISupRangeGet", Val, RID_CFI_SUP_RANGE);
}
uint32_t QLSTASupRangeGet(CompatibilityRangeBuffer* Val) {
    return rangeGet("QLSTASupRangeGet", Val, RID_STA_SUP_RANGE);
}
uint32_t QLMFIActRangesGet(CompatibilityRangeBuffer* Val) {
    return rangeGet("QLMFIActRangesGet", Val, RID_MFI_ACT_RANGES);
}
uint32_t QLCFIActRangesSTAGet(CompatibilityRangeBuffer* Val) {
    return rangeGet("QLCFIActRangesSTAGet", Val, RID_CFI_ACT_RANGES_STA);
}
uint32_t QLDRVSupRangeGet(CompatibilityRangeBuffer* Val) {
    return rangeGet("QLDRVSupRangeGet", Val, RID_DRV_SUP_RANGE);
}
uint32_t QLHSISupRangeGet(CompatibilityRangeBuffer* Val) {
    return rangeGet("QLHSISupRangeGet", Val, RID_HSI_SUP_RANGE);
}

uint32_t QLDAISupRangeGet(CompatibilityRangeBuffer* Val) {
    Call call("QLDAISupRangeGet");
    if (const uint32_t bad = checkTypedBuffer(call, Val, kCompatibilityRangeBuffer)) return bad;
    // The whole array is written, so the 19 triples after the first go out as zeros.
    writeRange(Val, librarySupplierRange());
    return call.end(QL_SUCCESS);
}

// Meets the validation's rules with one triple. A valid actor range overlaps it only with a triple
// of variant 1 whose Bottom is 1, since Bottom must not exceed this Top of 1.
Range librarySupplierRange() {
    Range range{};
    range.role = COMP_ROLE_SUPL;
    range.id = kLibrarySupplierId;
    range.num = 1;
    range.vbt[0] = {kLibraryVariant, 1, 1};
    return range;
}

uint32_t QLSupportedDataRatesGet(SupportedDataRateBuffer* Val) {
    return recordBufferExport(
        "QLSupportedDataRatesGet", Val, kSupportedDataRateBuffer, "QLSupportedDataRatesBufferGet",
        {RID_SUPPORTED_DATA_RATES, kRatesLength, 2},
        [](std::span<uint8_t> buffer, uint16_t, std::span<const uint16_t> data) {
            // The count comes from the adapter: no more rates than the
            // buffer holds and than the record brought.
            const size_t bytesThere = 2 * (data.size() - 1);
            // Needs at least the count word in data, or size() - 1 would wrap. With a count of 12
            // and five data words, bytesThere is 8 and n is at most 8.
            const size_t n = std::min<size_t>({data[0], MAX_SUPPORTED_RATES, bytesThere});
            bytes::Writer w(buffer);
            w.seek(offsetof(SupportedDataRateBuffer, Num));
            // The limited count is stored, not the adapter's, so Num matches the entries written
            // below.
            w.u32(static_cast<uint32_t>(n));
            for (size_t i = 0; i < n; ++i) {
                // Rates are packed two to a word, low byte first: 0x8482 yields 0x82 for i = 0 and
                // 0x84 for i = 1.
                const auto rate = static_cast<uint8_t>(data[1 + i / 2] >> (8 * (i % 2)));
                // The low seven bits count half megabits and the top bit marks a basic rate. 0x96
                // is basic with 0x16 = 22 units, so 11.0 Mbps, whose bit pattern is
                // 0x4026000000000000.
                const uint64_t mbps = std::bit_cast<uint64_t>((rate & 0x7F) * kRateUnitMbps);
                w.seek(offsetof(SupportedDataRateBuffer, Rate) + i * sizeof(SupportedDataRate));
                w.u32((rate & kBasicRate) ? 1 : 0);
                // Steps over the four bytes between the 32-bit flag and the double, which starts
                // on an eight-byte boundary.
                w.seek(w.position() + 4);
                // The double goes out as two halves, low one first; for 11.0 these are 0 and
                // 0x40260000.
                w.u32(static_cast<uint32_t>(mbps));
                w.u32(static_cast<uint32_t>(mbps >> 32));
            }
            return QL_SUCCESS;
        });
}
