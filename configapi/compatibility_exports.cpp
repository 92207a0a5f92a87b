// Whether the library, the running driver and the installation registered
// in the driver key fit together.
#include "configapi/compatibility_range.h"
#include "configapi/library_state.h"
#include "configapi/ql_api.h"
#include "configapi/typed_buffer.h"

namespace {

constexpr uint32_t kCompilationModeAnsi = 0;

// Zeroed, with the header for an identity buffer already written, so that it can be handed to the
// identity calls as a typed buffer.
IdentityBuffer emptyIdentity() {
    IdentityBuffer b{};
    writeHeader(bufferBytes(&b, kIdentityBuffer), kIdentityBuffer);
    return b;
}

void logIdentity(const char* name, const IdentityBuffer& b) {
    const Identity id = readIdentity(&b);
    QLLog(qltext::kIdentityLine, name, static_cast<int>(id.component), static_cast<int>(id.variant),
          static_cast<int>(id.major), static_cast<int>(id.minor));
}

// The loop is bounded by the array's size as well as by num, so a count larger than the array does
// not read past its end. Each triple's line repeats the total count, not its index.
void logRange(const char* name, const Range& range) {
    QLLog(qltext::kRangeLine, name, static_cast<int>(range.role), static_cast<int>(range.id));
    for (size_t i = 0; i < range.num && i < range.vbt.size(); ++i)
        QLLog(qltext::kRangeTripleLine, static_cast<int>(range.num),
              static_cast<int>(range.vbt[i].Variant), static_cast<int>(range.vbt[i].Bottom),
              static_cast<int>(range.vbt[i].Top));
}

}  // namespace

uint32_t QLDAICompatibilityGet(CompatibilityRangeBuffer* Val, uint32_t Mode) {
    Call call("QLDAICompatibilityGet");
    uint32_t& status = libraryState().compatibilityStatus;
    // Set before anything can fail: each early return below leaves the shared status at unchecked,
    // and only a complete pass replaces it with a verdict.
    status = QL_COMPATIBILITY_UNCHECKED;
    IdentityBuffer dai = emptyIdentity(), drv = emptyIdentity(), reg = emptyIdentity();
    if (const uint32_t bad = checkTypedBuffer(call, Val, kCompatibilityRangeBuffer)) return bad;

    // An identity that cannot be read ends the call with data not available, which is distinct
    // from a verdict of incompatible.
    if (QLDAIIdentityGet(&dai) != QL_SUCCESS)
        return call.fail(qltext::kDaiIdentityFailed, QL_DATA_NOT_AVAILABLE);
    logIdentity("DAI", dai);
    if (QLDRVIdentityGet(&drv) != QL_SUCCESS)
        return call.fail(qltext::kDrvIdentityFailed, QL_DATA_NOT_AVAILABLE);
    logIdentity("DRV", drv);
    if (QLREGIdentityGet(&reg) != QL_SUCCESS)
        return call.fail(qltext::kRegIdentityFailed, QL_DATA_NOT_AVAILABLE);
    logIdentity("REG", reg);

    // Every check runs, and each mismatch has its line.
    uint32_t result = QL_COMPATIBLE;
    // The result starts as compatible and can only change to incompatible; no later check sets it
    // back.
    if (Mode != kCompilationModeAnsi) {
        QLLog("%s", qltext::kModeMismatch);
        result = QL_INCOMPATIBLE;
    }
    const Range supplier = librarySupplierRange();
    logRange("DAI Sup", supplier);
    // The library's own range is put into the same kind of buffer as the caller's, since the check
    // takes two of them. The caller's goes first, as the actor, and the library's second, as the
    // supplier.
    CompatibilityRangeBuffer sup{};
    writeHeader(bufferBytes(&sup, kCompatibilityRangeBuffer), kCompatibilityRangeBuffer);
    writeRange(&sup, supplier);
    if (QLCompatibilityCheck(Val, &sup) != QL_COMPATIBLE) {
        QLLog("%s", qltext::kActorSupplierMismatch);
        result = QL_INCOMPATIBLE;
    }
    // The library's identity is the reference for both comparisons; the driver's and the
    // registered one are not compared with each other.
    if (QLIdentityCheck(&dai, &drv) != QL_COMPATIBLE) {
        QLLog("%s", qltext::kDriverMismatch);
        result = QL_INCOMPATIBLE;
    }
    if (QLIdentityCheck(&dai, &reg) != QL_COMPATIBLE) {
        QLLog("%s", qltext::kRegistryMismatch);
        result = QL_INCOMPATIBLE;
    }
    // The verdict is kept in the library state as well as returned.
    status = result;
    const std::string name(CodeName(result));
    QLLog("\n\n");
    QLLog(qltext::kCompatibilityLine, name.c_str());
    QLLog("\n\n");
    return call.end(result);
}
