/*
 * Keeps the library's one in-memory profile, the profile names and the current profile number, and
 * moves them to and from the registry. InitializeProfileStore loads the names and the number;
 * after that the slot functions work on memory, and the Read and Write functions carry values
 * across, with a ProfileTarget choosing the key and the rows. A name can live both in its slot and
 * in recTarnetInfo, so ProfileNameGet and ProfileNameSet bring the two into step for the current
 * profile. storedNames remembers what the registry held, which lets WriteProfileNames write just
 * the differences.
 */
#include "configapi/profile_store.h"

#include "adapter/lib/access_state.h"
#include "adapter/lib/adapter_locator.h"
#include "adapter/lib/os_type.h"
#include "adapter/lib/profile_slots.h"
#include "adapter/lib/profile_store.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/shared/identifiers.h"
#include "configapi/log_file.h"
#include "configapi/ql_codes.h"
#include "configapi/ql_texts.h"
#include "platform/win32/computer_name.h"
#include "platform/win32/registry.h"

using win32::HKEY_LOCAL_MACHINE;

namespace {

TarnetInfo& info() {
    return profileStore().recTarnetInfo;
}

// Where a target's values lie; empty for the driver key of an adapter that
// is not installed, which is then neither read nor written.
std::string keyOf(ProfileTarget target) {
    // The profile path follows currentProfile at the time of the call, so the number must be set
    // before a profile is read or written.
    return target == ProfileTarget::CurrentProfile ? profileKeyPath(profileStore().currentProfile)
                                                   : driverKeyPath();
}

// value is left as it was when there is nothing to read.
void readNumber(const std::string& key, const char* name, uint32_t& value) {
    if (const auto read = readStoredNumber(key, name)) value = *read;
}

// A profile's subkey holds the profile's rows, the active configuration
// every row of either scope.
uint32_t scopesOf(ProfileTarget target) {
    // The scopes are bits: a profile's subkey takes rows such as SystemScale, and the driver key
    // takes those and rows such as IoBaseAddress.
    return target == ProfileTarget::CurrentProfile ? kScopeProfile
                                                   : kScopeProfile | kScopeDriverKey;
}

// One key serves both scopes, because the active configuration has its profile rows in the driver
// key too.
ProfileKeys keysOf(ProfileTarget target) {
    return bothScopesIn(keyOf(target));
}

ProfileForms forms() {
    return {kFieldOfLibrary, libraryOsType(), StoredText::MissingWhenTooLong};
}

}  // namespace

// Created on first use and shared by the whole library; callers hold references into it, not
// copies.
ProfileStoreState& profileStore() {
    static ProfileStoreState s;
    return s;
}

// Clears storedNames as well, so the names must be loaded again before WriteProfileNames can tell
// what has changed.
void resetProfileStore() {
    profileStore() = ProfileStoreState{};
}

void ResetProfile() {
    resetProfileValues(kFieldOfLibrary, info());
}

void ReadProfileFields(ProfileTarget target) {
    readProfileValues(scopesOf(target), keysOf(target), forms(), info());
}

// Expects the scrambled key text to be up to date: QLCurrentProfileSet calls profileKeysScrambled
// first.
uint32_t WriteProfileFields(ProfileTarget target) {
    const bool allWritten = writeProfileValues(scopesOf(target), keysOf(target), forms(), info());
    return allWritten ? QL_SUCCESS : QL_DATA_NOT_WRITEABLE;
}

uint32_t WriteProfileNames() {
    ProfileStoreState& s = profileStore();
    bool allWritten = true;
    if (!driverKeyPath().empty())
        allWritten =
            WriteRegDword(HKEY_LOCAL_MACHINE, driverKeyPath(), kConfigType, s.currentProfile);
    // The write stands left of && so that it is still carried out after an earlier failure; the
    // other way round, a false allWritten would skip it.
    allWritten = WriteRegDword(HKEY_LOCAL_MACHINE, kProfileStoreKey, kCurConf, s.currentProfile) &&
                 allWritten;
    for (uint32_t n = 1; n <= kMaxProfiles; ++n) {
        const std::string name(textOf(s.names[n]));
        // With "Home" in both names[3] and storedNames[3], slot 3 is skipped; once names[3] is
        // cleared, the two differ and the registry value is deleted.
        if (name == s.storedNames[n]) continue;  // not changed here: another program's to keep
        const std::string value = profileValueName(n);
        const bool ok = name.empty()
                            ? DeleteRegValue(HKEY_LOCAL_MACHINE, kProfileStoreKey, value)
                            : WriteRegString(HKEY_LOCAL_MACHINE, kProfileStoreKey, value, name);
        // Updated on success alone, so a name that could not be written still differs and is tried
        // again at the next call.
        if (ok) s.storedNames[n] = name;
        allWritten = allWritten && ok;
    }
    return allWritten ? QL_SUCCESS : QL_DATA_NOT_WRITEABLE;
}

std::string ProfileNameGet(uint32_t n) {
    if (n >= kNoProfile) return {};
    ProfileStoreState& s = profileStore();
    // For the current profile the name in the record wins and is copied into the slot, so this
    // getter can change names. The std::string copy matters: ProfileNameSet writes to ConfigName,
    // which the view would otherwise still point into.
    if (n == s.currentProfile && !textOf(s.recTarnetInfo.ConfigName).empty())
        ProfileNameSet(n, std::string(textOf(s.recTarnetInfo.ConfigName)));
    return std::string(textOf(s.names[n]));
}

void ProfileNameSet(uint32_t n, std::string_view text) {
    if (n >= kNoProfile) return;
    ProfileStoreState& s = profileStore();
    if (n == s.currentProfile) setText(s.recTarnetInfo.ConfigName, text);
    setText(s.names[n], text);
}

int MakeProfileCurrent(uint32_t n) {
    // A number of 100 or more also ends here, since ProfileNameGet returns an empty name for it.
    if (ProfileNameGet(n).empty()) return 0;
    profileStore().currentProfile = n;
    return 1;
}

uint32_t InsertProfile() {
    // Searching through ProfileNameGet counts a name the current profile has in its record but not
    // yet in its slot.
    const auto n = firstFreeSlot([](uint32_t m) { return ProfileNameGet(m); });
    if (!n) return kNoProfile;
    profileStore().currentProfile = *n;
    ResetProfile();
    return *n;
}

// Clears the name in memory and removes the subkey; the name's value under the store key goes when
// WriteProfileNames runs next, as QLProfileDel does.
uint32_t DeleteProfileSlot(uint32_t n) {
    ProfileStoreState& s = profileStore();
    if (n == 0 || n > kMaxProfiles) return QL_INVALID_PARAMETER;
    s.names[n] = {};
    if (n == s.currentProfile) setText(s.recTarnetInfo.ConfigName, kDeletedProfileName);
    // Marked first, so that a program that reads the profile meanwhile sees
    // it going.
    const std::string key = profileKeyPath(n);
    WriteRegString(HKEY_LOCAL_MACHINE, key, kConfigName, kDeletedProfileName);
    return DeleteRegKeyTree(HKEY_LOCAL_MACHINE, key) == 0 ? QL_SUCCESS : QL_DATA_NOT_WRITEABLE;
}

uint32_t FirstProfile() {
    return NextProfile(0);
}

// Looks at the slots directly, without the copying ProfileNameGet does, and gives kNoProfile when
// no used slot follows.
uint32_t NextProfile(uint32_t n) {
    const ProfileStoreState& s = profileStore();
    return nextUsedSlot(n, [&s](uint32_t m) { return std::string(textOf(s.names[m])); })
        .value_or(kNoProfile);
}

uint32_t ValidHandle(uint32_t n) {
    // Returns the handle itself as the true value: 99 gives 99, while 0 and 100 give 0.
    return n >= 1 && n <= kMaxProfiles ? n : 0;
}

uint32_t InitializeProfileStore() {
    ProfileStoreState& s = profileStore();
    bool allWritten = true;
    // Defaults go in first, because readNumber leaves a field alone when its value is missing.
    ResetProfile();
    if (FindInstalledAdapter(DeviceIdList))
        allWritten = WriteRegDword(HKEY_LOCAL_MACHINE, driverKeyPath(), kDriverEnable, 1);
    QLLog(qltext::kRegistryPathLine, driverKeyPath().c_str());

    readNumber(driverKeyPath(), kConfigType, s.currentProfile);
    // names has slots 0 to 99, so a stored number of 100 or more would index past its end.
    if (s.currentProfile >= kNoProfile) s.currentProfile = 1;

    s.names[0] = {};
    int used = 0;
    for (uint32_t n = 1; n <= kMaxProfiles; ++n) {
        // An absent value leaves the slot, and what we know of the registry,
        // as they were.
        if (const auto name = readStoredText(kProfileStoreKey, profileValueName(n),
                                             StoredText::MissingWhenTooLong)) {
            setText(s.names[n], *name);
            // Taken from the slot and not from *name, so both sides of the later comparison have
            // passed through setText.
            s.storedNames[n] = std::string(textOf(s.names[n]));
        }
        if (!textOf(s.names[n]).empty()) ++used;
    }
    if (used == 0) {
        // Set in memory without touching storedNames, so on a fresh store the next
        // WriteProfileNames sees a change and stores it.
        setText(s.names[1], kDefaultProfileName);
        s.currentProfile = 1;
        if (!driverKeyPath().empty())
            allWritten =
                WriteRegDword(HKEY_LOCAL_MACHINE, driverKeyPath(), kConfigType, 1) && allWritten;
        allWritten = WriteRegDword(HKEY_LOCAL_MACHINE, kProfileStoreKey, kCurConf, 1) && allWritten;
    }

    TarnetInfo& r = s.recTarnetInfo;
    char ownName[kOwnNameBytes] = {};
    win32::DWORD size = sizeof ownName;
    if (win32::GetComputerName(ownName, &size)) setText(r.OwnName, ownName);
    // QLREGIdentityGet reports these three numbers; they have no rows in the field table, so they
    // are read here by name.
    readNumber(driverKeyPath(), "DriverVariant", r.DriverVariant);
    readNumber(driverKeyPath(), "DriverMajor", r.DriverMajor);
    readNumber(driverKeyPath(), "DriverMinor", r.DriverMinor);
    readNumber(driverKeyPath(), "Configured", r.Configured);
    return allWritten ? QL_SUCCESS : QL_DATA_NOT_WRITEABLE;
}
