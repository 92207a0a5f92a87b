// Identities and compatibility ranges: range records converted to and from
// their typed buffer and validated, and the two checks that judge whether
// two identities are the same build and whether an actor's range meets a
// supplier's. Each step writes its own entry and exit lines.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "configapi/typed_buffers.h"

// A range record as words: length word, type, role, id, the triples.
inline constexpr uint16_t kRangeRecordLength = 3 + 3 * MAX_NUM_VARIANTS;  // 63
using RangeRecord = std::array<uint16_t, 1 + kRangeRecordLength>;

// The data words of a range record (role, id, triples; as many as came
// back), and its length word, into the buffer; then its check.
uint32_t CompatibilityRangeLtvToBuffer(uint16_t length, std::span<const uint16_t> data, void* Val);
uint32_t ValidCompatibilityRangeBuffer(const void* Val);
uint32_t CompatibilityRangeBufferToLtv(RangeRecord& ltv, const void* Val);

// QL_COMPATIBLE when variant, major and minor are the same (the component
// is not compared), QL_INCOMPATIBLE when not, QL_INVALID_PARAMETER for a
// buffer that is not an IdentityBuffer.
uint32_t QLIdentityCheck(const void* Id1, const void* Id2);
// QL_COMPATIBLE when a triple of the actor and one of the supplier share a
// variant and their ranges overlap.
uint32_t QLCompatibilityCheck(const void* ActBuf, const void* SupBuf);

// The fields of an IdentityBuffer that passed its check.
struct Identity {
    uint32_t component, variant, major, minor;
};
Identity readIdentity(const void* Val);
void writeIdentity(void* Val, const Identity& id);

// The fields of a CompatibilityRangeBuffer that passed its check.
struct Range {
    uint32_t role, id, num;
    std::array<VariantBottomTop, MAX_NUM_VARIANTS> vbt;
};
Range readRange(const void* Val);
void writeRange(void* Val, const Range& range);

// The library's own identity ("DAI" in the log): component 51, variant 1,
// the build's version; and its supplier range {Id 7, {1, 1, 1}}.
inline constexpr uint32_t kLibraryComponent = 51;
inline constexpr uint32_t kLibraryVariant = 1;
inline constexpr uint32_t kLibrarySupplierId = 7;
Identity libraryIdentity();
Range librarySupplierRange();
