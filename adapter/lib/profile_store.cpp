/*
 * Moves profile values between the registry and a ProfileValues record by looping over one tool's
 * table rows. Each row's scope picks the key, its type picks text or number handling, and its
 * member pointer picks the field. Reading fills gaps with defaults and reports no failure; writing
 * goes through all rows and reports whether every one succeeded. Copying and resetting follow the
 * same rows without touching the registry. Record members that have no row, such as keys and
 * DriverVariant, are left alone throughout.
 */
#include "adapter/lib/profile_store.h"

#include <cstdio>
#include <vector>

#include "adapter/lib/os_type.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/registry_layout.h"
#include "platform/win32/registry.h"

using namespace win32;

namespace {

bool isWritten(const ProfileField& row, uint32_t osType, const ProfileValues& values) {
    // The card type comes from the record being written, so SoftexPcmcia must already be loaded
    // there. Its row has driver key scope: reading the profile scope alone does not set it.
    const bool pcCard = values.SoftexPcmcia != 0;
    switch (row.written) {
        case WriteCondition::Nt4Resource:
            return osType == OS_NT4 && !pcCard;
        case WriteCondition::NotForPcCard:
            return !pcCard;
        case WriteCondition::Always:
            break;
    }
    return true;
}

bool writeValue(const ProfileField& row, const std::string& key, uint32_t osType,
                const ProfileValues& values) {
    // An empty key counts as a failed write, so writeProfileValues then answers false.
    if (key.empty()) return false;
    if (row.type == FieldType::Text)
        return WriteRegString(HKEY_LOCAL_MACHINE, key, row.name, textOf(values.*row.text));
    return writeStoredNumber(osType, key, row.name, values.*row.dword);
}

}  // namespace

std::optional<std::string> readStoredText(std::string_view key, std::string_view name,
                                          StoredText form) {
    if (key.empty()) return std::nullopt;
    if (form == StoredText::CutToField) return readRegSz(key, name);
    std::string text;
    // A text of 255 characters still fits with its zero; one of 256 counts as missing.
    if (!ReadRegValue(HKEY_LOCAL_MACHINE, key, name, text) || text.size() >= kProfileTextBytes)
        return std::nullopt;
    return text;
}

std::optional<uint32_t> readStoredNumber(std::string_view key, std::string_view name) {
    uint32_t value = 0;
    if (key.empty() || !ReadRegDword(HKEY_LOCAL_MACHINE, key, name, value)) return std::nullopt;
    return value;
}

// ReadRegDword takes both forms, so readStoredNumber gets the value back whichever was written.
bool writeStoredNumber(uint32_t osType, std::string_view key, std::string_view name,
                       uint32_t value) {
    if (isNtFamilyOs(osType)) return WriteRegDword(HKEY_LOCAL_MACHINE, key, name, value);
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
    return WriteRegString(HKEY_LOCAL_MACHINE, key, name, text);
}

void readProfileValues(uint32_t scopes, const ProfileKeys& keys, const ProfileForms& forms,
                       ProfileValues& values) {
    for (const ProfileField& row : profileFieldsOf(forms.tool)) {
        // A row with read scope 0, such as OwnName, is skipped whatever scopes holds, and its
        // field keeps its content.
        if ((row.readScope & scopes) == 0) continue;
        const std::string& key = keys.of(row.readScope);
        if (row.type == FieldType::Text) {
            std::string text = readStoredText(key, row.name, forms.texts).value_or(std::string());
            if (text.empty()) text = defaultTextOf(row, forms.tool);
            setText(values.*row.text, text);
        } else {
            const auto value = readStoredNumber(key, row.name);
            // A stored PortType of 9 is outside 1 to 3 and reads as 1, just as a missing one does.
            values.*row.dword = value ? checkedValue(row, *value) : row.defaultValue;
        }
    }
}

bool writeProfileValues(uint32_t scopes, const ProfileKeys& keys, const ProfileForms& forms,
                        const ProfileValues& values) {
    bool allWritten = true;
    for (const ProfileField& row : profileFieldsOf(forms.tool)) {
        if ((row.writeScope & scopes) == 0 || !isWritten(row, forms.osType, values)) continue;
        // The write is made before the result is combined; inside the && it would be skipped after
        // the first failure.
        const bool ok = writeValue(row, keys.of(row.writeScope), forms.osType, values);
        allWritten = allWritten && ok;
    }
    return allWritten;
}

void copyProfileValues(uint32_t tool, uint32_t scopes, const ProfileValues& from,
                       ProfileValues& to) {
    for (const ProfileField& row : profileFieldsOf(tool)) {
        // The write scope decides, so OwnName is copied although it is never read, while
        // SoftexPcmcia and Silent are not. WriteCondition plays no part here.
        if ((row.writeScope & scopes) == 0) continue;
        if (row.type == FieldType::Text)
            to.*row.text = from.*row.text;
        else
            to.*row.dword = from.*row.dword;
    }
}

void resetProfileValues(uint32_t tool, ProfileValues& values) {
    for (const ProfileField& row : profileFieldsOf(tool)) {
        // Driver key rows other than DriverEnable describe the installed adapter and keep their
        // values. OwnName, with read scope 0, keeps its value too.
        if (row.readScope != kScopeProfile && std::string_view(row.name) != kDriverEnable) continue;
        if (row.type == FieldType::Text)
            setText(values.*row.text, defaultTextOf(row, tool));
        else
            values.*row.dword = row.defaultValue;
    }
}

std::optional<std::string> readRegSz(std::string_view key, std::string_view name, size_t maxBytes) {
    HKEY h = nullptr;
    const std::string path(key);
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_QUERY_VALUE, &h) != ERROR_SUCCESS)
        return std::nullopt;
    const std::string valueName(name);
    DWORD type = 0;
    DWORD size = 0;
    std::optional<std::string> result;
    // The first query only asks for type and size, so that the buffer can be made to fit.
    if (RegQueryValueEx(h, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        // The spare byte also keeps the buffer from being empty when the value has size 0.
        std::vector<BYTE> data(size + 1, 0);
        DWORD got = size;
        // The value may change between the two queries, so the type is checked again; one that has
        // grown fails here and reads as missing.
        if (RegQueryValueEx(h, valueName.c_str(), nullptr, &type, data.data(), &got) ==
                ERROR_SUCCESS &&
            type == REG_SZ) {
            std::string text;
            // Stops at the end of the data too, since a REG_SZ may be stored without its zero.
            for (DWORD i = 0; i < got && data[i] != 0 && text.size() < maxBytes; ++i)
                text.push_back(static_cast<char>(data[i]));
            result = std::move(text);
        }
    }
    RegCloseKey(h);
    return result;
}
