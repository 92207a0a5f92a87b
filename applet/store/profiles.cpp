/*
 * Keeps the numbered slots in the registry and moves values between them and the one working
 * profile in an adapter record. A slot counts as used when its subkey holds a non-empty
 * ConfigName, and the searches go by that alone. SelectProfile loads the working profile from a
 * slot or from defaults, and SaveCurrentProfile writes it back. ActivateCurrentProfile reads the
 * slot again from the store before it writes the driver keys and pushes, so changes to profile
 * values must be saved first or they are lost.
 */
#include "applet/store/profiles.h"

#include "adapter/lib/profile_slots.h"
#include "adapter/lib/profile_store.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/registry_layout.h"
#include "adapter/shared/wep_record.h"
#include "applet/applet_state.h"
#include "applet/store/driver_status.h"
#include "applet/store_layout.h"
#include "applet/texts.h"
#include "applet/variant.h"
#include "platform/win32/computer_name.h"
#include "platform/win32/registry.h"

namespace applet {

namespace {

// The computer name goes into a station name of at most 32 characters.
constexpr size_t kOwnNameMax = 32;

// 0 is no slot, which leaves it free as the starting point FirstProfile hands to NextProfile.
bool isProfileNumber(uint32_t n) {
    return n >= 1 && n <= kMaxProfiles;
}

// The slots' names below a profile base key, as the applet reads them.
ProfileNameReader slotNames(std::string base) {
    // The reader keeps its own copy of base, because it is called after slotNames has returned.
    return [base = std::move(base)](uint32_t n) -> std::optional<std::string> {
        std::string name;
        if (!ReadProfileName(base, n, name)) return std::nullopt;
        return name;
    };
}

// Numbers in the form of the system; texts only from REG_SZ values, cut to
// their field.
ProfileForms storeForms() {
    return {kFieldOfApplet, appletState().osType, StoredText::CutToField};
}

}  // namespace

// The text is cleared first, so a failed read never leaves an old name in it. A missing ConfigName
// and an empty one both give 0, which is why blanking the name is enough to free a slot.
int ReadProfileName(std::string_view base, uint32_t n, std::string& text) {
    text.clear();
    if (!isProfileNumber(n)) return 0;
    const auto name = readRegSz(profileKeyPath(base, n), kConfigName);
    if (!name || name->empty()) return 0;
    text = *name;
    return 1;
}

// The name is kept twice: as a numbered value in the base key and as ConfigName in the slot's
// subkey. ReadProfileName looks only at the second. The number is not checked here, so callers
// must pass a valid one.
void WriteProfileName(std::string_view base, uint32_t n, std::string_view name) {
    WriteRegString(win32::HKEY_LOCAL_MACHINE, base, profileValueName(n), name);
    WriteRegString(win32::HKEY_LOCAL_MACHINE, profileKeyPath(base, n), kConfigName, name);
}

// kNoProfile stands both for a null adapter and for no further named slot, so a loop over the
// slots can end on that one value.
uint32_t NextProfile(const AdapterRecord* adapter, uint32_t n) {
    if (!adapter) return kNoProfile;
    return nextUsedSlot(n, slotNames(storeKeyOf(*adapter))).value_or(kNoProfile);
}

uint32_t FirstProfile(const AdapterRecord* adapter) {
    return NextProfile(adapter, 0);
}

// Every failure gives an empty name: no adapter, a number outside the slots, or an unnamed slot.
// SelectProfile takes the empty name as the sign that nothing is stored there.
std::string GetProfileName(const AdapterRecord* adapter, uint32_t n) {
    std::string name;
    if (adapter && n < kNoProfile) ReadProfileName(storeKeyOf(*adapter), n, name);
    return name;
}

void SetProfileName(const AdapterRecord* adapter, uint32_t n, std::string_view name) {
    if (adapter && isProfileNumber(n)) WriteProfileName(storeKeyOf(*adapter), n, name);
}

uint32_t FindProfileByName(const AdapterRecord* adapter, std::string_view name) {
    if (!adapter) return kNoProfile;
    return slotNamed(name, slotNames(storeKeyOf(*adapter))).value_or(kNoProfile);
}

// On success the new slot is also the adapter's current profile, and the former working values are
// gone. With no adapter or no free slot the record stays as it was.
uint32_t AllocateProfile(AdapterRecord* adapter) {
    if (!adapter) return kNoProfile;
    const std::string base = storeKeyOf(*adapter);
    const auto n = firstFreeSlot(slotNames(base));
    if (!n) return kNoProfile;
    // Writing the name is what claims the slot; until then a search for a free one would find the
    // same number again.
    WriteProfileName(base, *n, kDefaultProfileName);
    SelectProfile(adapter, *n);
    // The slot is named, so the select read it as stored: it is new all the
    // same, and its first wizard may derive a gateway key.
    adapter->profile.newProfile = 1;
    return *n;
}

// Deleting the current profile moves the selection to the next used slot, or else to the first.
// With slots 2, 5 and 7, deleting current 5 selects 7, and deleting current 7 selects 2. If slot 3
// is the only one, the successor is 3 itself: by the time it is selected its name is gone, so the
// record gets defaults and is marked new.
void DeleteProfile(AdapterRecord* adapter, uint32_t n) {
    if (!adapter || !isProfileNumber(n)) return;
    const uint32_t p = adapter->currentProfile;
    uint32_t successor = kNoProfile;
    if (n == p) {
        successor = NextProfile(adapter, p);
        if (successor == kNoProfile) successor = FirstProfile(adapter);
    }
    const std::string base = storeKeyOf(*adapter);
    const std::string subkey = profileKeyPath(base, n);
    // The name is blanked before the tree is deleted, so that a subkey which cannot be removed
    // still reads as a free slot.
    WriteRegString(win32::HKEY_LOCAL_MACHINE, subkey, kConfigName, "");
    DeleteRegKeyTree(win32::HKEY_LOCAL_MACHINE, subkey);
    {
        win32::HKEY h = nullptr;
        // If the base key cannot be opened, the numbered name value stays behind. That does not
        // make the slot used again, since only the subkey's ConfigName counts.
        if (win32::RegOpenKeyEx(win32::HKEY_LOCAL_MACHINE, base.c_str(), 0, win32::KEY_SET_VALUE,
                                &h) == win32::ERROR_SUCCESS) {
            win32::RegDeleteValue(h, profileValueName(n).c_str());
            win32::RegCloseKey(h);
        }
    }
    if (successor != kNoProfile) SelectProfile(adapter, successor);
}

// The number goes into the driver key as well as the store key; profileNumberOf reads the driver
// key's copy.
void SetActiveProfileNumber(const AdapterRecord* adapter, uint32_t n) {
    if (!adapter) return;
    const uint32_t os = appletState().osType;
    writeStoredNumber(os, adapter->driverKeyPath(), kConfigType, n);
    writeStoredNumber(os, storeKeyOf(*adapter), kCurConf, n);
}

// Both scopes are resolved from the same key, but driver values and profile values live under
// different ones. A full load therefore takes two calls, one per scope, as in SelectProfile.
void ReadProfileFields(uint32_t mask, std::string_view key, uint32_t n, ProfileRecord& record) {
    readProfileValues(mask, {std::string(key), profileKeyPath(key, n)}, storeForms(), record);
}

// With kScopeActiveConfiguration both scopes go straight into key and n plays no part. With
// another mask the profile values go into the subkey of slot n.
void WriteProfileFields(uint32_t mask, std::string_view key, uint32_t n,
                        const ProfileRecord& record) {
    const ProfileKeys keys = mask == kScopeActiveConfiguration
                                 ? bothScopesIn(key)
                                 : ProfileKeys{std::string(key), profileKeyPath(key, n)};
    writeProfileValues(mask, keys, storeForms(), record);
}

// A value missing from the driver key leaves the record's field as it was. The station name is
// taken from the computer name, cut to its first 32 characters, and is empty when the system gives
// none.
void ReadIdentityValues(std::string_view driverKey, ProfileRecord& record) {
    if (auto v = readStoredNumber(driverKey, kDriverVariantValue)) record.DriverVariant = *v;
    if (auto v = readStoredNumber(driverKey, kDriverMajorValue)) record.DriverMajor = *v;
    if (auto v = readStoredNumber(driverKey, kDriverMinorValue)) record.DriverMinor = *v;
    if (auto v = readStoredNumber(driverKey, kConfiguredValue)) record.Configured = *v;
    char name[256] = {};
    win32::DWORD size = sizeof name;
    if (!win32::GetComputerName(name, &size)) name[0] = 0;
    setText(record.OwnName, std::string_view(name).substr(0, kOwnNameMax));
}

// This clears newProfile, so a caller that wants the profile treated as new must set the flag
// afterwards. The channel mask is the one used for an unreachable driver, until ReadDriverStatus
// puts in a better one.
void SetNewProfileDefaults(ProfileRecord& r) {
    resetProfileValues(kFieldOfApplet, r);
    r.channelMask = 0x7FF;
    r.newProfile = 0;
}

int SelectProfile(AdapterRecord* adapter, uint32_t n) {
    if (!adapter || n >= kNoProfile) return 0;
    // Must be taken before currentProfile is overwritten, or every select would look like a reload
    // and keep a flag left from another slot.
    const bool reload = adapter->currentProfile == n;
    adapter->currentProfile = n;
    ProfileRecord& r = adapter->profile;
    if (!GetProfileName(adapter, n).empty()) {
        // A stored profile is not new, unless this reloads the one just
        // allocated: a flag left from another number would overwrite its key.
        if (!reload) r.newProfile = 0;
        ReadProfileFields(kScopeDriverKey, adapter->driverKeyPath(), n, r);
        ReadProfileFields(kScopeProfile, storeKeyOf(*adapter), n, r);
        ReadIdentityValues(adapter->driverKeyPath(), r);
    } else {
        // The defaults come first because they would overwrite the channel mask ReadDriverStatus
        // sets and clear newProfile.
        SetNewProfileDefaults(r);
        ReadDriverStatus(adapter);
        ReadIdentityValues(adapter->driverKeyPath(), r);
        r.newProfile = 1;
    }
    return 1;
}

int SaveCurrentProfile(AdapterRecord* adapter) {
    if (!adapter || adapter->currentProfile >= kNoProfile) return 0;
    const uint32_t n = adapter->currentProfile;
    ProfileRecord& r = adapter->profile;
    SetProfileName(adapter, n, textOf(r.ConfigName));
    r.Configured = 1;
    r.newProfile = 0;
    WriteProfileFields(kScopeProfile, storeKeyOf(*adapter), n, r);
    // Values of the driver scope belong to no slot, so they go to the driver key of every listed
    // adapter, not just this one.
    for (AdapterRecord* m = FirstAdapter(); m; m = NextAdapter(m))
        WriteProfileFields(kScopeDriverKey, m->driverKeyPath(), n, r);
    return 1;
}

// A record not yet configured has its working values replaced by defaults as a side effect.
// Variant, major and minor must all match for 1.
int CheckDriverIdentity(AdapterRecord* record) {
    if (!record) return 3;
    ProfileRecord& r = record->profile;
    if (r.Configured == 0) SetNewProfileDefaults(r);
    const bool ours = r.DriverVariant == appletVariant() && r.DriverMajor == kAppletMajor &&
                      r.DriverMinor == kAppletMinor;
    return ours ? 1 : 3;
}

int ActivateCurrentProfile(AdapterRecord* p) {
    if (!p || p->currentProfile >= kNoProfile) return 0;
    const uint32_t n = p->currentProfile;
    const std::string base = storeKeyOf(*p);
    int result = 1;
    for (AdapterRecord* m = FirstAdapter(); m; m = NextAdapter(m)) {
        // Each adapter's working profile values are replaced by those of p's slot, so all of them
        // end up with the same stored profile.
        ReadProfileFields(kScopeProfile, base, n, m->profile);
        SetActiveProfileNumber(p, n);
        m->profile.Configured = 1;
        WriteProfileFields(kScopeActiveConfiguration, m->driverKeyPath(), n, m->profile);
        // An absent adapter gets its registry values but no push, and does not count as a failure.
        // A failed push does not stop the loop; the remaining adapters are still served.
        if (m->present && !ApplyProfileToAdapter(m)) result = 0;
    }
    return result;
}

uint32_t profileNumberOf(std::string_view driverKey) {
    const auto n = readStoredNumber(driverKey, kConfigType);
    if (!n || !isProfileNumber(*n)) return 1;
    return *n;
}

}  // namespace applet
