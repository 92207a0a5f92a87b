/*
 * Moves compatibility ranges between driver record words and typed buffers, and judges whether two
 * ranges or two identities match. The fields lie behind the TS header of a buffer, and the write
 * helpers start after it, so the header stays as the caller set it. A record comes in through
 * CompatibilityRangeLtvToBuffer, which ends in ValidCompatibilityRangeBuffer; the way back runs
 * the same validation first. QLCompatibilityCheck builds on that way back, so both its buffers are
 * validated before their triples are compared.
 */
#include "configapi/compatibility_range.h"

#include "base/bytes.h"
#include "configapi/frame.h"
#include "configapi/typed_buffer.h"

namespace {

constexpr size_t kRangeFieldsOffset = sizeof(TS);
constexpr uint32_t kMaxVariant = 99;
constexpr uint32_t kMaxVersion = 255;

bool inRange(uint32_t v, uint32_t low, uint32_t high) {
    return v >= low && v <= high;
}

// Both ends are inclusive: under one variant, 1 to 3 and 3 to 5 meet at 3, while 1 to 2 and 3 to 5
// do not, because 2 >= 3 fails.
bool overlaps(const VariantBottomTop& a, const VariantBottomTop& b) {
    return a.Variant == b.Variant && a.Bottom <= b.Top && a.Top >= b.Bottom;
}

}  // namespace

Identity readIdentity(const void* Val) {
    bytes::Reader r(bufferBytes(Val, kIdentityBuffer));
    r.skip(sizeof(TS));
    Identity id{};
    // The reader moves forward with each call, so the order of these statements is the field order
    // in the buffer and must match writeIdentity.
    id.component = r.u32();
    id.variant = r.u32();
    id.major = r.u32();
    id.minor = r.u32();
    return id;
}

void writeIdentity(void* Val, const Identity& id) {
    bytes::Writer w(bufferBytes(Val, kIdentityBuffer));
    w.seek(sizeof(TS));
    w.u32(id.component);
    w.u32(id.variant);
    w.u32(id.major);
    w.u32(id.minor);
}

Range readRange(const void* Val) {
    bytes::Reader r(bufferBytes(Val, kCompatibilityRangeBuffer));
    r.skip(kRangeFieldsOffset);
    Range range{};
    range.role = r.u32();
    range.id = r.u32();
    range.num = r.u32();
    // Every slot is read whatever num says, so a buffer can be read before its num has been
    // validated without running past the array.
    for (auto& t : range.vbt) {
        t.Variant = r.u32();
        t.Bottom = r.u32();
        t.Top = r.u32();
    }
    return range;
}

void writeRange(void* Val, const Range& range) {
    bytes::Writer w(bufferBytes(Val, kCompatibilityRangeBuffer));
    w.seek(kRangeFieldsOffset);
    w.u32(range.role);
    w.u32(range.id);
    w.u32(range.num);
    for (const auto& t : range.vbt) {
        w.u32(t.Variant);
        w.u32(t.Bottom);
        w.u32(t.Top);
    }
}

uint32_t CompatibilityRangeLtvToBuffer(uint16_t length, std::span<const uint16_t> data, void* Val) {
    Call call("CompatibilityRangeLtvToBuffer");
    // Starting from the buffer's present fields means the write below puts back unchanged whatever
    // the record does not supply, such as triples past the new num.
    Range range = readRange(Val);
    // In unsigned arithmetic: a record too short for its head counts more
    // triples than a buffer holds, and is refused with them.
    range.num = (2u * length - 6u) / 6u;
    // The length word counts type, role, id and three words a triple: 9 gives (18 - 6) / 6 = 2
    // triples, which need 8 data words, and 3 gives 0 and is refused. The refused count is still
    // written to the buffer, with role, id and triples as they were.
    if (!inRange(range.num, 1, MAX_NUM_VARIANTS) || data.size() < 2 + 3 * size_t{range.num}) {
        writeRange(Val, range);
        return call.fail(qltext::kRangeNum, QL_INVALID_PARAMETER);
    }
    range.role = data[0];
    range.id = data[1];
    for (size_t i = 0; i < range.num; ++i)
        range.vbt[i] = {data[2 + 3 * i], data[3 + 3 * i], data[4 + 3 * i]};
    writeRange(Val, range);
    return call.end(ValidCompatibilityRangeBuffer(Val));
}

uint32_t ValidCompatibilityRangeBuffer(const void* Val) {
    Call call("ValidCompatibilityRangeBuffer");
    if (const uint32_t bad = checkTypedBuffer(call, Val, kCompatibilityRangeBuffer)) return bad;
    const Range range = readRange(Val);
    if (!inRange(range.num, 1, MAX_NUM_VARIANTS))
        return call.fail(qltext::kRangeNum, QL_INVALID_PARAMETER);
    if (range.role != COMP_ROLE_SUPL && range.role != COMP_ROLE_ACT)
        return call.fail(qltext::kRangeRole, QL_INVALID_PARAMETER);
    // Triples past num are not looked at, so stale values there do no harm. Variant may be 0, but
    // Bottom and Top start at 1, and Top may equal Bottom.
    for (size_t i = 0; i < range.num; ++i) {
        const VariantBottomTop& t = range.vbt[i];
        if (t.Variant > kMaxVariant) return call.fail(qltext::kRangeVariant, QL_INVALID_PARAMETER);
        if (!inRange(t.Bottom, 1, kMaxVersion))
            return call.fail(qltext::kRangeBottom, QL_INVALID_PARAMETER);
        if (!inRange(t.Top, 1, kMaxVersion))
            return call.fail(qltext::kRangeTop, QL_INVALID_PARAMETER);
        if (t.Top < t.Bottom) return call.fail(qltext::kRangeTopBelowBottom, QL_INVALID_PARAMETER);
    }
    return call.end(QL_SUCCESS);
}

uint32_t CompatibilityRangeBufferToLtv(RangeRecord& ltv, const void* Val) {
    Call call("CompatibilityRangeBufferToLtv");
    if (ValidCompatibilityRangeBuffer(Val) != QL_SUCCESS)
        return call.fail(qltext::kRangeBufferInvalid, QL_INVALID_PARAMETER);
    const Range range = readRange(Val);
    // Cleared only after validation, so a refused buffer leaves the caller's record untouched. The
    // type word ltv[1] stays 0.
    ltv.fill(0);
    // One triple gives 3 * 1 + 3 = 6. The full 20 give 63, and the last Top then lands in ltv[63],
    // the final word of the record.
    ltv[0] = static_cast<uint16_t>(3 * range.num + 3);
    ltv[2] = static_cast<uint16_t>(range.role);
    ltv[3] = static_cast<uint16_t>(range.id);
    for (size_t i = 0; i < range.num; ++i) {
        ltv[4 + 3 * i] = static_cast<uint16_t>(range.vbt[i].Variant);
        ltv[5 + 3 * i] = static_cast<uint16_t>(range.vbt[i].Bottom);
        ltv[6 + 3 * i] = static_cast<uint16_t>(range.vbt[i].Top);
    }
    return call.end(QL_SUCCESS);
}

uint32_t QLIdentityCheck(const void* Id1, const void* Id2) {
    Call call("QLIdentityCheck");
    if (const uint32_t bad = checkTypedBuffer(call, Id1, kIdentityBuffer, "Id1")) return bad;
    if (const uint32_t bad = checkTypedBuffer(call, Id2, kIdentityBuffer, "Id2")) return bad;
    const Identity a = readIdentity(Id1), b = readIdentity(Id2);
    // The first difference found decides the failure text, in the order variant, major, minor.
    if (a.variant != b.variant) return call.fail(qltext::kIdentityVariant, QL_INCOMPATIBLE);
    if (a.major != b.major) return call.fail(qltext::kIdentityMajor, QL_INCOMPATIBLE);
    if (a.minor != b.minor) return call.fail(qltext::kIdentityMinor, QL_INCOMPATIBLE);
    return call.end(QL_COMPATIBLE);
}

uint32_t QLCompatibilityCheck(const void* ActBuf, const void* SupBuf) {
    Call call("QLCompatibilityCheck");
    RangeRecord act{}, sup{};
    // The conversion serves as the validation here: once it succeeds, num is between 1 and
    // MAX_NUM_VARIANTS and can bound the loops below.
    if (CompatibilityRangeBufferToLtv(act, ActBuf) != QL_SUCCESS)
        return call.fail(qltext::kActorToLtv, QL_INVALID_PARAMETER);
    if (CompatibilityRangeBufferToLtv(sup, SupBuf) != QL_SUCCESS)
        return call.fail(qltext::kSupplierToLtv, QL_INVALID_PARAMETER);
    // Two parts fit when they share a variant whose ranges overlap.
    const Range actor = readRange(ActBuf), supplier = readRange(SupBuf);
    // The first overlapping pair settles the answer, so the order of triples within a range does
    // not matter.
    for (size_t i = 0; i < actor.num; ++i)
        for (size_t j = 0; j < supplier.num; ++j)
            if (overlaps(actor.vbt[i], supplier.vbt[j])) return call.end(QL_COMPATIBLE);
    return call.fail(qltext::kRangesApart, QL_INCOMPATIBLE);
}
