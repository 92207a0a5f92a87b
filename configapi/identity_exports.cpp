// The identities and compatibility ranges of the adapter's parts, the
// driver's and the library's own, the download record and the supported
// rates, each into its typed buffer.
#include <algorithm>
#include <bit>

#include "base/bytes.h"
#include "configapi/compatibility_range.h"
#include "configapi/library_variant.h"
#include "configapi/ql_api.h"
#include "configapi/record_buffers.h"

namespace {

constexpr uint16_t kIdentityLength = 5;
constexpr uint16_t kDownloadLength = 4;
constexpr uint16_t kRatesLength = 6;
constexpr uint8_t kBasicRate = 0x80;
constexpr double kRateUnitMbps = 0.5;

uint32_t identityGet(const char* name, IdentityBuffer* Val, uint16_t record) {
    return recordBufferExport(name, Val, kIdentityBuffer, "QLIdentityBufferGet",
                              {record, kIdentityLength, kIdentityLength},
                              [](std::span<uint8_t> buffer, uint16_t, std::span<const uint16_t> data) {
                                  return fillWords(buffer, data, 4);
                              });
}

uint32_t rangeGet(const char* name, CompatibilityRangeBuffer* Val, uint16_t record) {
    return recordBufferExport(name, Val, kCompatibilityRangeBuffer, "QLCompatibilityRangeBufferGet",
                              {record, kRangeRecordLength, 0},
                              [Val](std::span<uint8_t>, uint16_t length, std::span<const uint16_t> data) {
                                  const uint32_t converted = CompatibilityRangeLtvToBuffer(length, data, Val);
                                  if (converted != QL_SUCCESS) return converted;
                                  return ValidCompatibilityRangeBuffer(Val);
                              });
}

}  // namespace

Identity libraryIdentity() {
    const LibraryVersion v = libraryVersion();
    return {kLibraryComponent, kLibraryVariant, v.major, v.minor};
}

uint32_t QLDownloadGet(DownloadBuffer* Val) {
    return recordBufferExport("QLDownloadGet", Val, kDownloadBuffer, "QLDownloadBufferGet",
                              {0xFD01, kDownloadLength, kDownloadLength},
                              [](std::span<uint8_t> buffer, uint16_t, std::span<const uint16_t> data) {
                                  return fillWords(buffer, data, 3);
                              });
}

uint32_t QLPRIIdentityGet(IdentityBuffer* Val) { return identityGet("QLPRIIdentityGet", Val, 0xFD02); }
uint32_t QLNICIdentityGet(IdentityBuffer* Val) { return identityGet("QLNICIdentityGet", Val, 0xFD0B); }
uint32_t QLSTAIdentityGet(IdentityBuffer* Val) { return identityGet("QLSTAIdentityGet", Val, 0xFD20); }
uint32_t QLDRVIdentityGet(IdentityBuffer* Val) { return identityGet("QLDRVIdentityGet", Val, 0x0826); }

uint32_t QLDAIIdentityGet(IdentityBuffer* Val) {
    Call call("QLDAIIdentityGet");
    if (const uint32_t bad = checkTypedBuffer(call, Val, kIdentityBuffer)) return bad;
    writeIdentity(Val, libraryIdentity());
    return call.end(QL_SUCCESS);
}

uint32_t QLPRISupRangeGet(CompatibilityRangeBuffer* Val) { return rangeGet("QLPRISupRangeGet", Val, 0xFD03); }
uint32_t QLCFIActRangesPRIGet(CompatibilityRangeBuffer* Val) {
    return rangeGet("QLCFIActRangesPRIGet", Val, 0xFD04);
}
uint32_t QLMFISupRangeGet(CompatibilityRangeBuffer* Val) { return rangeGet("QLMFISupRangeGet", Val, 0xFD0C); }
uint32_t QLCFISupRangeGet(CompatibilityRangeBuffer* Val) { return rangeGet("QLCFISupRangeGet", Val, 0xFD0D); }
uint32_t QLSTASupRangeGet(CompatibilityRangeBuffer* Val) { return rangeGet("QLSTASupRangeGet", Val, 0xFD21); }
uint32_t QLMFIActRangesGet(CompatibilityRangeBuffer* Val) { return rangeGet("QLMFIActRangesGet", Val, 0xFD22); }
uint32_t QLCFIActRangesSTAGet(CompatibilityRangeBuffer* Val) {
    return rangeGet("QLCFIActRangesSTAGet", Val, 0xFD23);
}
uint32_t QLDRVSupRangeGet(CompatibilityRangeBuffer* Val) { return rangeGet("QLDRVSupRangeGet", Val, 0x0827); }
uint32_t QLHSISupRangeGet(CompatibilityRangeBuffer* Val) { return rangeGet("QLHSISupRangeGet", Val, 0xFD09); }

uint32_t QLDAISupRangeGet(CompatibilityRangeBuffer* Val) {
    Call call("QLDAISupRangeGet");
    if (const uint32_t bad = checkTypedBuffer(call, Val, kCompatibilityRangeBuffer)) return bad;
    writeRange(Val, librarySupplierRange());
    return call.end(QL_SUCCESS);
}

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
        {0xFDC6, kRatesLength, 2}, [](std::span<uint8_t> buffer, uint16_t, std::span<const uint16_t> data) {
            // The count comes from the adapter: no more rates than the
            // buffer holds and than the record brought.
            const size_t bytesThere = 2 * (data.size() - 1);
            const size_t n = std::min<size_t>({data[0], MAX_SUPPORTED_RATES, bytesThere});
            bytes::Writer w(buffer);
            w.seek(offsetof(SupportedDataRateBuffer, Num));
            w.u32(static_cast<uint32_t>(n));
            for (size_t i = 0; i < n; ++i) {
                const auto rate = static_cast<uint8_t>(data[1 + i / 2] >> (8 * (i % 2)));
                const uint64_t mbps = std::bit_cast<uint64_t>((rate & 0x7F) * kRateUnitMbps);
                w.seek(offsetof(SupportedDataRateBuffer, Rate) + i * sizeof(SupportedDataRate));
                w.u32((rate & kBasicRate) ? 1 : 0);
                w.seek(w.position() + 4);
                w.u32(static_cast<uint32_t>(mbps));
                w.u32(static_cast<uint32_t>(mbps >> 32));
            }
            return QL_SUCCESS;
        });
}
