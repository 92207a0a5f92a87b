/*
 * Moves an installer's profiles into the current adapter's store, working through that adapter's
 * working profile. ImportProvisioning decides whether an import may run at all, and ImportSettings
 * then reads the switches, clears the store if asked and takes the listed names in order. For each
 * name ImportProfile selects or allocates a slot, fills the record from the field table and saves
 * it, which moves the selection each time. ImportSettings therefore selects the wanted profile at
 * the end, before activating it. The source key is deleted last, or at least emptied, so that the
 * import is not repeated.
 */
#include "applet/store/provisioning.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "adapter/lib/profile_field_table.h"
#include "adapter/lib/profile_store.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/shared/identifiers.h"
#include "adapter/shared/wep_code.h"
#include "adapter/shared/wep_record.h"
#include "applet/hex_text.h"
#include "applet/store/adapter_list.h"
#include "applet/store/driver_status.h"
#include "applet/store/profiles.h"
#include "applet/store_layout.h"
#include "applet/texts.h"
#include "platform/win32/registry.h"

namespace applet {

namespace {

// Longer keys are cut to this length: 26 hex digits, or 13 characters of plain text.
constexpr size_t kMaxKeyBytes = 13;

std::string numberedName(const char* prefix, unsigned i) {
    char name[64];
    std::snprintf(name, sizeof name, kNumberedFormat, prefix, i);
    return name;
}

std::string subkeyOf(std::string_view key, std::string_view name) {
    std::string path(key);
    path += '\\';
    path += name;
    return path;
}

// A key text the driver can use: a scrambled record with the right tag.
bool isKeyRecordText(std::string_view text) {
    if (!IsEncryptionText(text)) return false;
    const auto record = decodeEncryptionText(text);
    return record && record->tag == kEncryptionRecordTag;
}

// The sources are tried in order: the legacy name, for key rows the separate key values, then the
// row's own name. A key row accepts a text only if it is a valid record, so a malformed one falls
// through to the next source. When nothing is found the field keeps its value, unless overwrite
// clears it.
void importText(const ProfileField& row, std::string_view from, std::string_view profileName,
                std::string_view settingsKey, uint32_t overwrite, ProfileRecord& r) {
    const bool keys = row.conversion == ImportConversion::Keys;
    auto legacy = readRegSz(from, row.legacyName);
    std::optional<std::string> value;
    if (!keys) {
        value = std::move(legacy);
    } else if (legacy && isKeyRecordText(*legacy)) {
        value = std::move(legacy);
    } else {
        std::string text;
        if (ImportKeys(settingsKey, profileName, text)) value = std::move(text);
    }
    if (!value) {
        value = readRegSz(from, row.name);
        if (keys && value && !isKeyRecordText(*value)) value.reset();
    }
    if (value)
        setText(r.*row.text, *value);
    else if (overwrite)
        setText(r.*row.text, "");
    // Applies however the field came to be empty, so even without overwrite a blank imported text
    // ends as the default.
    if (textOf(r.*row.text).empty()) setText(r.*row.text, defaultTextOf(row, kFieldOfApplet));
}

// The legacy name wins over the row's own, and with neither present the current value stays unless
// overwrite asks for the default. The range check comes last and so covers a kept value too.
void importNumber(const ProfileField& row, std::string_view from, uint32_t overwrite,
                  ProfileRecord& r) {
    uint32_t value = r.*row.dword;
    if (const auto legacy = readStoredNumber(from, row.legacyName)) {
        value = *legacy;
        // Only the legacy value is a switch: 1 becomes a threshold of 500, and anything else, 0
        // included, becomes 2347. A value under the row's own name is already a threshold.
        if (row.conversion == ImportConversion::RtsReservation) value = *legacy == 1 ? 500 : 2347;
    } else if (const auto own = readStoredNumber(from, row.name)) {
        value = *own;
    } else if (overwrite) {
        value = row.defaultValue;
    }
    r.*row.dword = checkedValue(row, value);
}

}  // namespace

// Builds a key record from separate key values. It gives 0 and leaves out untouched when the
// transmit number is missing, 0 or above kWepKeyCount, or when the key it names is missing or
// unusable.
int ImportKeys(std::string_view settingsKey, std::string_view name, std::string& out) {
    const std::string from = subkeyOf(settingsKey, name);
    const auto transmit = readStoredNumber(from, kKeyTransmitValue);
    if (!transmit || *transmit == 0 || *transmit > kWepKeyCount) return 0;
    recEncryption record = defaultEncryptionRecord();
    record.tag = kEncryptionRecordTag;
    // The installer counts keys from 1, the record from 0: transmit number 2 becomes transmitKey 1
    // and means keys[1].
    record.transmitKey = static_cast<uint16_t>(*transmit - 1);
    record.enabled = 0;
    // The keys of the default record are dropped, so that none of them is mixed with the imported
    // ones.
    record.keys = {};
    for (unsigned i = 1; i <= kWepKeyCount; ++i) {
        const auto text = readRegSz(from, numberedName(kKeyPrefix, i));
        if (!text || text->empty()) continue;
        EncryptionKey& key = record.keys[i - 1];
        // Setting bit 0x20 makes 0X count as 0x. A bare "0x" has nothing after the prefix and is
        // taken as a plain text of two characters.
        const bool hex = text->size() > 2 && (*text)[0] == '0' && ((*text)[1] | 0x20) == 'x';
        if (hex) {
            // "0x0102030405" has 12 characters, so (12 - 2) / 2 gives 5 bytes. An odd last digit
            // is dropped: "0x123" gives one byte, and "0x1" gives none.
            const size_t bytes = std::min((text->size() - 2) / 2, kMaxKeyBytes);
            // A text that is no hex number gives no key rather than half a key.
            if (HexToBytes(key.bytes, std::string_view(*text).substr(2), bytes * 2))
                key.length = static_cast<uint16_t>(bytes);
            else
                key.bytes = {};
        } else {
            const size_t bytes = std::min(text->size(), kMaxKeyBytes);
            std::copy_n(text->begin(), bytes, key.bytes.begin());
            key.length = static_cast<uint16_t>(bytes);
        }
        // Only the transmit key decides whether the record is usable; other keys alone do not
        // enable it.
        if (i == *transmit && key.length > 0) record.enabled = 1;
    }
    if (record.enabled != 1) return 0;
    out.assign(encryptionText(record).data(), kEncryptionTextChars);
    return 1;
}

// A profile already stored under this name is reused. Without overwrite its values remain wherever
// the installer gives none, and its name is not written again; with overwrite it starts from
// defaults like a new one.
int ImportProfile(std::string_view settingsKey, std::string_view name, uint32_t overwrite) {
    AdapterRecord* a = CurrentAdapter();
    if (!a) return -1;
    uint32_t slot = FindProfileByName(a, name);
    bool named = true;
    if (slot != kNoProfile) {
        SelectProfile(a, slot);
        named = overwrite != 0;
        if (overwrite) SetNewProfileDefaults(a->profile);
    } else {
        slot = AllocateProfile(a);
        if (slot == kNoProfile) return -1;
        SetNewProfileDefaults(a->profile);
    }
    if (named) {
        setText(a->profile.ConfigName, name);
        // The name is read back from the record, so the slot gets exactly the text the field
        // holds. A new slot needs this step because AllocateProfile gave it the default name.
        SetProfileName(a, slot, textOf(a->profile.ConfigName));
    }
    const std::string from = subkeyOf(settingsKey, name);
    for (const ProfileField& row : profileFieldsOf(kFieldOfApplet)) {
        // Only rows with a legacy name that are written to the profile's subkey are imported;
        // driver values are not taken from the installer.
        if (!row.legacyName || row.writeScope != kScopeProfile) continue;
        if (row.type == FieldType::Text)
            importText(row, from, name, settingsKey, overwrite, a->profile);
        else
            importNumber(row, from, overwrite, a->profile);
    }
    SaveCurrentProfile(a);
    return static_cast<int>(slot);
}

int ImportSettings(std::string_view settingsKey) {
    AdapterRecord* a = CurrentAdapter();
    if (!a) return 1;
    uint32_t target = a->currentProfile;
    SelectProfile(a, target);
    const uint32_t silent = readStoredNumber(settingsKey, kSilentValue).value_or(0);
    const uint32_t overwrite = readStoredNumber(settingsKey, kOverwriteValue).value_or(0);
    const uint32_t deleteAll = readStoredNumber(settingsKey, kDeleteAllValue).value_or(0);
    const auto active = readStoredNumber(settingsKey, kActiveProfileValue);
    if (deleteAll) {
        for (uint32_t n = FirstProfile(a); n < kNoProfile;) {
            const uint32_t next = NextProfile(a, n);
            DeleteProfile(a, n);
            n = next;
        }
    }
    for (unsigned i = 1; i <= kMaxImportedProfiles; ++i) {
        const auto name = readRegSz(settingsKey, numberedName(kProfilePrefix, i));
        // The first missing number ends the list: with names 1, 2 and 4 present, 4 is not reached.
        if (!name) break;
        // An empty name would read the Settings key itself as a profile.
        if (name->empty()) continue;
        const int imported = ImportProfile(settingsKey, *name, overwrite);
        // The active value is a position in the installer's list, not a slot. If it is 2 and the
        // second name was stored in slot 5, target becomes 5. A failed import leaves target as it
        // was.
        if (active && i == *active && imported != -1) target = static_cast<uint32_t>(imported);
    }
    SelectProfile(a, target);
    ActivateCurrentProfile(a);
    // The result only says whether the applet may show itself; a failed push during activation
    // does not change it.
    return silent == 0 ? 1 : 0;
}

namespace {

// The name of the key's first value, when it has one.
std::optional<std::string> firstValueName(win32::HKEY key) {
    // RegEnumValue returns the length without the closing null, so size is the length of the name.
    // A name too long for the buffer counts as none.
    char name[256];
    win32::DWORD size = sizeof name;
    if (win32::RegEnumValue(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) !=
        win32::ERROR_SUCCESS)
        return std::nullopt;
    return std::string(name, size);
}

// What a Settings tree that could not be deleted whole keeps of its
// directions: none, so that no later entry imports it again.
void clearSettingsValues() {
    win32::ScopedKey key;
    if (win32::RegOpenKeyEx(win32::HKEY_LOCAL_MACHINE, kSettingsKey, 0, win32::KEY_ALL_ACCESS,
                            key.out()) != win32::ERROR_SUCCESS)
        return;
    // Index 0 is asked for each time because a deletion moves the remaining values up. A failed
    // deletion must end the loop, or it would meet the same value forever.
    while (const auto name = firstValueName(key.get()))
        if (win32::RegDeleteValue(key.get(), name->c_str()) != win32::ERROR_SUCCESS) return;
}

}  // namespace

int ImportProvisioning() {
    bool directs = false;
    {
        win32::ScopedKey key;
        if (win32::RegOpenKeyEx(win32::HKEY_LOCAL_MACHINE, kSettingsKey, 0, win32::KEY_READ,
                                key.out()) != win32::ERROR_SUCCESS)
            return 1;
        directs = firstValueName(key.get()).has_value();
    }
    // With no adapter listed nothing could take the profiles: the key waits.
    if (!CurrentAdapter()) return 1;
    // A tree this user may not delete would be imported again at every
    // entry, its save and its activation included: it waits for one who may.
    {
        win32::ScopedKey key;
        if (win32::RegOpenKeyEx(win32::HKEY_LOCAL_MACHINE, kSettingsKey, 0, win32::KEY_ALL_ACCESS,
                                key.out()) != win32::ERROR_SUCCESS)
            return 1;
    }
    // A key without values directs nothing: what a failed deletion left.
    const int result = directs ? ImportSettings(kSettingsKey) : 1;
    // The tree goes only after the import has run, so an import cut short is done again at the
    // next entry.
    if (DeleteRegKeyTree(win32::HKEY_LOCAL_MACHINE, kSettingsKey) != win32::ERROR_SUCCESS)
        clearSettingsValues();
    return result;
}

}  // namespace applet
