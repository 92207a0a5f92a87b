#include "monitor/launcher/profile_menu.h"

#include <array>
#include <cstdio>

#include "adapter/lib/os_type.h"
#include "adapter/lib/profile_slots.h"
#include "adapter/lib/registry_helpers.h"
#include "adapter/lib/registry_layout.h"
#include "monitor/main_window.h"
#include "platform/ui/user32.h"
#include "platform/win32/registry.h"

namespace monitor {

namespace {

constexpr unsigned kEmptyText = 2605;
constexpr uint32_t kFirstProfileId = 32900;
constexpr const char* kProfilePopup = "Konfigurations&profil";
// "Config%02d" holds at most 32 characters and the zero.
constexpr win32::DWORD kNameBytes = 33;

// A text value only: another type, or a longer one, names no profile.
bool readName(win32::HKEY store, const char* value, std::string& name) {
    std::array<char, kNameBytes + 1> data{};
    win32::DWORD type = 0, size = kNameBytes;
    if (win32::RegQueryValueEx(store, value, nullptr, &type,
                               reinterpret_cast<win32::BYTE*>(data.data()), &size) != 0)
        return false;
    if (type != win32::REG_SZ) return false;
    name.assign(data.data());
    return !name.empty() && name != " ";
}

// The names of the listed profiles: a slot's name value, when its subkey
// also holds a "ConfigName" (a name left behind without its profile's
// values is no profile).
ProfileNameReader listedNames(win32::HKEY store, const std::string& storeKey) {
    return [store, &storeKey](uint32_t n) -> std::optional<std::string> {
        std::string name, stored;
        const std::string value = profileValueName(n);
        if (!readName(store, value.c_str(), name)) return std::nullopt;
        if (!ReadRegValue(win32::HKEY_LOCAL_MACHINE, storeKey + "\\" + value, kConfigName,
                          stored) ||
            stored.empty())
            return std::nullopt;
        return name;
    };
}

}  // namespace

void ProfileList::Build(const LauncherHost& host, Launcher& launcher) {
    entries.clear();
    if (host.osType() == OS_WINXP) return;
    currentProfile = launcher.GetCurrentProfile();
    const std::string storeKey = ProfileStoreKey(host);
    win32::ScopedKey store;
    if (win32::RegOpenKeyEx(win32::HKEY_LOCAL_MACHINE, storeKey.c_str(), 0, win32::KEY_READ,
                            store.out()) == 0) {
        const ProfileNameReader names = listedNames(store.get(), storeKey);
        for (auto n = nextUsedSlot(0, names); n; n = nextUsedSlot(*n, names))
            entries.push_back({names(*n).value_or(std::string()), *n, kFirstProfileId + *n});
    }
    if (entries.empty()) entries.push_back({host.Text(kEmptyText), 0, 0});
}

// -1 when the current profile is not listed: 0 would mark the first profile
// as the current one.
int ProfileList::CurrentProfilePosition() const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].menuId && entries[i].number == currentProfile) return static_cast<int>(i);
    return -1;
}

void FillProfilePopup(const LauncherHost& host, const ProfileList& list, win32::HMENU trayPopup) {
    const int at = PopupPosition(trayPopup, kProfilePopup);
    if (at < 0) return;
    win32::HMENU popup = win32::GetSubMenu(trayPopup, at);
    // The placeholder, then the separator before the editor item.
    win32::DeleteMenu(popup, 0, win32::MF_BYPOSITION);
    if (host.osType() == OS_WINXP) {
        win32::DeleteMenu(popup, 0, win32::MF_BYPOSITION);
    } else {
        for (size_t i = 0; i < list.entries.size(); ++i)
            win32::InsertMenu(popup, static_cast<win32::UINT>(i),
                              win32::MF_BYPOSITION | win32::MF_STRING, list.entries[i].menuId,
                              list.entries[i].name.c_str());
        if (!list.entries.empty() && list.entries[0].menuId) {
            if (int current = list.CurrentProfilePosition(); current >= 0)
                win32::CheckMenuRadioItem(popup, 0,
                                          static_cast<win32::UINT>(list.entries.size() - 1),
                                          static_cast<win32::UINT>(current), win32::MF_BYPOSITION);
        } else {
            win32::EnableMenuItem(popup, 0, win32::MF_BYPOSITION | win32::MF_GRAYED);
        }
    }
    if (!host.card().statusSeen)
        win32::EnableMenuItem(trayPopup, static_cast<win32::UINT>(at),
                              win32::MF_BYPOSITION | win32::MF_GRAYED);
}

}  // namespace monitor
