// "E", "e", "K", "W" and "w": the WEP-key record, stored in the profile
// store and the driver key, and sent to the running driver.
#include <string_view>

#include "adapter/lib/registry_helpers.h"
#include "adapter/shared/wep_record.h"
#include "platform/win32/registry.h"
#include "regcfg/arguments.h"
#include "regcfg/commands.h"
#include "regcfg/driver_session.h"
#include "regcfg/profile_store.h"
#include "regcfg/texts.h"

namespace regcfg {

namespace {

constexpr size_t kKeysArgumentCount = 7;  // the default key and four keys

bool textWithOptionalProfile(const CommandLine& cmd) {
    return cmd.argc() == 3 || cmd.argc() == 4;
}

// The key text whole: all its characters, zeros included.
std::string_view keyTextOf(const std::array<char, kEncryptionTextChars + 1>& text) {
    return std::string_view(text.data(), kEncryptionTextChars);
}

// "W" and "w": a number 1 to 99; none, 0 or an empty text is the first
// existing profile (0, the driver key, when none exists); anything else is
// the name of a profile, compared exactly.
std::optional<unsigned> chosenProfile(const CommandLine& cmd) {
    if (cmd.argc() < 4) return firstProfile();
    const std::string_view given = cmd.arg(3);
    const auto number = profileNumber(given);
    if (number == 0u) return firstProfile();
    if (number && *number <= kLastProfile) return number;
    return profileNamed(given);
}

}  // namespace

ExitCode storeTextCommand(const CommandLine& cmd, bool send) {
    if (!textWithOptionalProfile(cmd)) return kExitBadArguments;
    const std::string_view text = cmd.arg(2);
    if (text.size() != kEncryptionTextChars) return kExitBadArguments;
    unsigned profile = kFirstProfile;
    if (cmd.argc() == 4) {
        const auto number = profileNumber(cmd.arg(3));
        if (!number || *number < kFirstProfile || *number > kLastProfile) return kExitBadArguments;
        profile = *number;
    }
    std::string driverKey;
    if (const ExitCode rc = checkInstalledDriver(cmd.variant, driverKey)) return rc;
    if (const ExitCode rc = storeKeyText(profile, driverKey, text)) return rc;
    if (!send) return kExitSuccess;
    DriverSession session;
    if (const ExitCode rc = session.open(cmd.variant, true)) return rc;
    sendKeyText(session, text);
    return kExitSuccess;
}

ExitCode writeKeysCommand(const CommandLine& cmd) {
    if (cmd.argc() != kKeysArgumentCount) return kExitBadArguments;
    const auto transmitKey = defaultKeyArgument(cmd.arg(2));
    if (!transmitKey) return kExitBadArguments;
    recEncryption record = defaultEncryptionRecord();
    record.transmitKey = *transmitKey;
    record.enabled = 1;
    for (size_t i = 0; i < kWepKeyCount; ++i) {
        const auto key = keyArgument(cmd.arg(3 + i));
        if (!key) return kExitBadArguments;
        record.keys[i] = *key;
    }
    const auto text = encryptionText(record);
    if (const auto driverKey = installedDriverKey())
        return storeKeyText(kFirstProfile, *driverKey, keyTextOf(text));
    // Without an adapter the record waits under the store key for the
    // installation that follows.
    if (!WriteRegString(win32::HKEY_LOCAL_MACHINE, kProfileStoreKey, kEncryption, keyTextOf(text)))
        return kExitRegistry;
    return kExitSuccess;
}

ExitCode setKeyOneCommand(const CommandLine& cmd, bool hex) {
    if (!textWithOptionalProfile(cmd)) return kExitBadArguments;
    const auto profile = chosenProfile(cmd);
    if (!profile) return kExitBadArguments;
    std::string driverKey;
    if (const ExitCode rc = checkInstalledDriver(cmd.variant, driverKey)) return rc;
    const auto key = hex ? hexKey(cmd.arg(2)) : textKey(cmd.arg(2));
    if (!key) return kExitBadArguments;

    // The profile's own record lends keys 2 to 4 to what the driver gets, so
    // that the driver and the profile agree; it is checked before anything
    // is sent, so that a bad one leaves both as they were.
    if (*profile != 0 && !profileExists(*profile)) return kExitRegistry;
    auto record = storedKeyRecord(*profile, driverKey);
    if (!record) return kExitRegistry;
    record->transmitKey = 0;
    record->enabled = 1;
    record->keysLength = kDefaultKeysLength;
    record->keysType = RID_DEFAULT_KEYS;
    record->keys[0] = *key;
    const auto text = encryptionText(*record);
    // The driver is reached and checked first (6, 5), but gets the key only
    // once the profile and the driver key hold it: a store that fails (3)
    // leaves the driver as it was.
    DriverSession session;
    if (const ExitCode rc = session.open(cmd.variant, true)) return rc;
    if (const ExitCode rc = storeKeyText(*profile, driverKey, keyTextOf(text))) return rc;
    sendKeyText(session, keyTextOf(text));
    return kExitSuccess;
}

}  // namespace regcfg
