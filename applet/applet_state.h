// What the loaded applet keeps for the process: its module and resource
// instance, the flags that outlive an entry, and, during one entry, the
// adapter list and its current record. Only the thread that calls the
// entries touches it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "applet/profile_record.h"
#include "platform/ui/types.h"

namespace applet {

// 10 adapters and the null that ends the list.
inline constexpr size_t kAdapterSlots = 11;
inline constexpr size_t kMaxAdapters = kAdapterSlots - 1;

struct AppletState {
    win32::HINSTANCE module = nullptr;
    win32::HINSTANCE resourceInstance = nullptr;
    win32::HMODULE languageLibrary = nullptr;
    uint32_t adapterCount = 0;
    int uiAllowed = 1;
    win32::HWND owner = nullptr;
    uint32_t osType = 0;
    int readOnly = 0;
    int restart = 0;
    uint32_t commandClass = 0;
    uint32_t commandArgument = 0;

    std::array<AdapterRecord*, kAdapterSlots> adapters{};
    AdapterRecord* current = nullptr;
    std::string baseKey;  // the profile base key the list was built with
};

AppletState& appletState();

// Back to the state of a freshly loaded applet, the list freed; for tests
// that run the applet's code in their own process.
void resetAppletState();

// The adapter list of an entry, in the locator's order; the store builds
// it (store/adapter_list.h).
AdapterRecord* FirstAdapter();
AdapterRecord* NextAdapter(const AdapterRecord* record);
AdapterRecord* CurrentAdapter();
void SetCurrentAdapter(AdapterRecord* record);
// Closes every record's connection and frees the list.
void FreeAdapterList();

// The store's key of a record: its profile base key, else the default.
std::string storeKeyOf(const AdapterRecord& record);

}  // namespace applet
