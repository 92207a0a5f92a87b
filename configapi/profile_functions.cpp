// The profile exports: insert and delete a profile, load one (or the active
// configuration) into recTarnetInfo and store it back, make it the active
// configuration and push it to the running adapter; and the installed
// driver's identity as the registry has it.
#include <array>
#include <cstring>

#include "adapter/shared/wep_code.h"
#include "configapi/compatibility_range.h"
#include "configapi/frame.h"
#include "configapi/library_state.h"
#include "configapi/profile_keys.h"
#include "configapi/profile_store.h"
#include "configapi/ql_api.h"
#include "configapi/typed_buffer.h"

namespace {

TarnetInfo& info() {
    return profileStore().recTarnetInfo;
}

// The active configuration to the running adapter, record by record; each
// setter refuses what it cannot take and the rest still goes. QL_NOT_CONNECTED
// when the adapter could not be reached, and nothing was sent.
uint32_t pushActiveProfile() {
    const bool opened = !libraryState().Connected;
    if (QLConnect() != QL_SUCCESS) return QL_NOT_CONNECTED;
    TarnetInfo& r = info();
    QLChannelSet(r.OwnChannel);
    QLCreateIBSSSet(r.CreateIBSS);
    ProfileText keyText = r.Encryption;
    QLEncryptionSet(keyText.data(), kEncryptionTextChars + 1);
    const std::string_view desired = textOf(r.DesiredSSID);
    if (desired == "ANY" || desired == "any") r.DesiredSSID = {};
    QLDesiredSSIDSet(r.DesiredSSID.data(), static_cast<uint32_t>(textOf(r.DesiredSSID).size()));
    QLPortTypeSet(r.PortType);
    QLPMEnabledSet(r.PMEnabled);
    QLRadioStatusSet(r.DriverEnable);
    QLApply();
    // A connection the caller held stays the caller's.
    if (opened) QLDisconnect();
    return QL_SUCCESS;
}

}  // namespace

uint32_t QLProfileIns(uint32_t* Val) {
    Call call("QLProfileIns");
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    const uint32_t n = InsertProfile();
    *Val = n == kNoProfile ? 0 : n;
    return call.end(*Val ? QL_SUCCESS : QL_DATA_NOT_WRITEABLE);
}

uint32_t QLProfileDel(uint32_t Cur) {
    Call call("QLProfileDel");
    if (!ValidHandle(Cur)) return call.fail(qltext::kInvalidHandle, QL_INVALID_PARAMETER);
    const uint32_t deleted = DeleteProfileSlot(Cur);
    const uint32_t named = WriteProfileNames();
    if (deleted != QL_SUCCESS || named != QL_SUCCESS)
        return call.fail(qltext::kRegistryWriteFailed, QL_DATA_NOT_WRITEABLE);
    return call.end(QL_SUCCESS);
}

uint32_t QLActiveProfileGet(uint32_t* Val) {
    Call call("QLActiveProfileGet");
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    ReadProfileFields(ProfileTarget::ActiveConfiguration);
    *Val = kNoProfile;
    return call.end(QL_SUCCESS);
}

uint32_t QLActiveProfileSet(uint32_t* Val) {
    Call call("QLActiveProfileSet");
    if (!Val) return call.fail(qltext::kValNull, QL_INVALID_PARAMETER);
    // The registry first: the driver reads it at its next start whatever
    // the push achieves now.
    const uint32_t written = WriteProfileFields(ProfileTarget::ActiveConfiguration);
    const uint32_t pushed = pushActiveProfile();
    *Val = kNoProfile;
    if (written != QL_SUCCESS)
        return call.fail(qltext::kRegistryWriteFailed, QL_DATA_NOT_WRITEABLE);
    if (pushed != QL_SUCCESS) return call.fail(qltext::kConnectFailed, QL_NOT_CONNECTED);
    return call.end(QL_SUCCESS);
}

uint32_t QLCurrentProfileGet(uint32_t Cur) {
    Call call("QLCurrentProfileGet");
    if (!ValidHandle(Cur)) return call.fail(qltext::kInvalidHandle, QL_INVALID_PARAMETER);
    // A free slot is no profile to load: the current one stays as it is.
    if (!MakeProfileCurrent(Cur)) return call.fail(qltext::kNoSuchProfile, QL_DATA_NOT_AVAILABLE);
    ReadProfileFields(ProfileTarget::CurrentProfile);
    if (profileKeysUnscrambled() != QL_SUCCESS)
        return call.fail(qltext::kWepDecodeFailed, QL_DATA_NOT_AVAILABLE);
    return call.end(QL_SUCCESS);
}

uint32_t QLCurrentProfileSet(void) {
    Call call("QLCurrentProfileSet");
    if (profileKeysScrambled() != QL_SUCCESS)
        return call.fail(qltext::kWepCodeFailed, QL_DATA_NOT_WRITEABLE);
    const uint32_t fields = WriteProfileFields(ProfileTarget::CurrentProfile);
    const uint32_t names = WriteProfileNames();
    if (fields != QL_SUCCESS || names != QL_SUCCESS)
        return call.fail(qltext::kRegistryWriteFailed, QL_DATA_NOT_WRITEABLE);
    return call.end(QL_SUCCESS);
}

uint32_t QLREGIdentityGet(IdentityBuffer* Val) {
    Call call("QLREGIdentityGet");
    if (const uint32_t bad = checkTypedBuffer(call, Val, kIdentityBuffer)) return bad;
    if (QLInitializeProfiles() != QL_SUCCESS)
        return call.fail(qltext::kInitializeFailed, QL_DATA_NOT_AVAILABLE);
    Identity id = readIdentity(Val);  // the component stays as the caller set it
    const TarnetInfo& r = info();
    id.variant = r.DriverVariant;
    id.major = r.DriverMajor;
    id.minor = r.DriverMinor;
    writeIdentity(Val, id);
    return call.end(QL_SUCCESS);
}
