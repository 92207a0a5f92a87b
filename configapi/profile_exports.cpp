// The exports that load the profile store and hand out profile handles.
#include <algorithm>
#include <cstring>

#include "adapter/lib/os_type.h"
#include "configapi/frame.h"
#include "configapi/profile_store.h"
#include "configapi/ql_api.h"

namespace {

// Stores ValidHandle's answer in both cases, so *Val is 0 whenever the result is
// QL_DATA_NOT_AVAILABLE. Callers must have checked Val for null.
uint32_t handleResult(const Call& call, uint32_t found, uint32_t* Val) {
    *Val = ValidHandle(found);
    return call.end(*Val ? QL_SUCCESS : QL_DATA_NOT_AVAILABLE);
}
}  // namespace

uint32_t QLInitializeProfiles(void) {
    Call call("QLInitializeProfiles");
    // Tested first, so the profile store is not loaded on an unknown system.
    if (GetOSType(nullptr) == OS_UNKNOWN)
        return call.fail(qltext::kOsUnknown, QL_DATA_NOT_AVAILABLE);
    if (InitializeProfileStore() != QL_SUCCESS)
        return call.fail(qltext::kRegistryWriteFailed, QL_DATA_NOT_WRITEABLE);
    return call.end(QL_SUCCESS);
}

// Hands the number out as the store holds it, without a ValidHandle check.
uint32_t QLCurrentProfileNumberGet(uint32_t* Val) {
    Call call("QLCurrentProfileNumberGet");
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    *Val = profileStore().currentProfile;
    return call.end(QL_SUCCESS);
}

uint32_t QLFirstProfileHandleGet(uint32_t* Val) {
    Call call("QLFirstProfileHandleGet");
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    return handleResult(call, FirstProfile(), Val);
}

// Continues a walk begun with QLFirstProfileHandleGet: the caller passes each handle back as Cur
// until the call ends with 0 in *Val.
uint32_t QLNextProfileHandleGet(uint32_t Cur, uint32_t* Val) {
    Call call("QLNextProfileHandleGet");
    if (!ValidHandle(Cur)) return call.fail(qltext::kInvalidHandle, QL_INVALID_PARAMETER);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    return handleResult(call, NextProfile(Cur), Val);
}

// Size is the room in Val on entry and the name's length without its zero on success. A refused
// call changes neither.
uint32_t QLConfigNameGet(uint32_t Cur, char* Val, uint32_t* Size) {
    Call call("QLConfigNameGet");
    if (!ValidHandle(Cur)) return call.fail(qltext::kInvalidHandle, QL_INVALID_PARAMETER);
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    if (!Size) return call.fail(qltext::kSizeNull, QL_INVALID_PARAMETER);
    if (*Size < kProfileTextBytes) return call.fail(qltext::kConfigNameSize, QL_INVALID_PARAMETER);
    const std::string name = ProfileNameGet(Cur);
    // Leaves one byte for the zero: with 256 bytes of room, a name of 300 characters is cut to
    // 255.
    const size_t n = std::min(name.size(), kProfileTextBytes - 1);
    std::memcpy(Val, name.data(), n);
    Val[n] = '\0';
    *Size = static_cast<uint32_t>(n);
    return call.end(QL_SUCCESS);
}
