#include "applet/store/adapter_list.h"

#include <memory>

#include "adapter/lib/adapter_locator.h"
#include "adapter/lib/os_type.h"
#include "adapter/lib/profile_store.h"
#include "adapter/shared/identifiers.h"
#include "applet/applet_state.h"
#include "applet/request_seam.h"
#include "applet/store/driver_status.h"
#include "applet/store/profiles.h"
#include "applet/store_layout.h"
#include "applet/texts.h"

namespace applet {

namespace {

// The count of listed records is the position of the first null.
uint32_t listedCount() {
    const auto& list = appletState().adapters;
    uint32_t n = 0;
    while (n < kMaxAdapters && list[n]) ++n;
    return n;
}

// Only the profile's own values go across; the adapter keeps its identity,
// its driver's state and its keys' location.
void copyProfileValues(const ProfileRecord& from, ProfileRecord& to) {
    copyProfileValues(kFieldOfApplet, kScopeProfile, from, to);
    to.keys = from.keys;
}

// A fresh adapter may carry profiles of its own in its driver key, left
// there by an installer: each whose name the store lacks moves into it.
void mergeDriverKeyProfiles(AdapterRecord& adapter) {
    AdapterRecord temporary;
    temporary.busType = kBusMergeTemporary;
    temporary.driverKey = adapter.driverKey;
    temporary.profileBaseKey = adapter.driverKey;
    temporary.currentProfile = kNoProfile;
    temporary.profile = adapter.profile;
    const uint32_t restore = adapter.currentProfile;
    for (uint32_t c = FirstProfile(&temporary); c < kNoProfile; c = NextProfile(&temporary, c)) {
        SelectProfile(&temporary, c);
        if (FindProfileByName(&adapter, GetProfileName(&temporary, c)) != kNoProfile) continue;
        if (AllocateProfile(&adapter) == kNoProfile) break;
        copyProfileValues(temporary.profile, adapter.profile);
        SaveCurrentProfile(&adapter);
        DeleteProfile(&temporary, c);
    }
    SelectProfile(&adapter, restore);
}

}  // namespace

int AddAdapterRecord(const std::string& driverKey, const std::string& description, int busType) {
    AppletState& s = appletState();
    const uint32_t count = listedCount();
    // A record past the tenth would never be freed: it is not made at all.
    if (count >= kMaxAdapters) return 1;
    auto record = std::make_unique<AdapterRecord>();
    record->busType = busType;
    setText(record->driverKey, driverKey);
    setText(record->profileBaseKey, s.baseKey);
    setText(record->description, description);
    record->currentProfile = kNoProfile;
    record->fresh = readStoredNumber(driverKey, kApModeValue) ? 0 : 1;
    record->currentProfile = profileNumberOf(driverKey);

    DriverConnection* connection = nullptr;
    const uint32_t opened = appletRequests().open(driverKey, kProductCode, &connection);
    record->connection = connection;
    if (opened == 0 && connection) {
        record->present = 1;
        if (!connection->deviceName.empty()) {
            for (uint32_t i = 0; i < count; ++i) {
                AdapterRecord* earlier = s.adapters[i];
                if (!earlier->connection ||
                    earlier->connection->deviceName != connection->deviceName)
                    continue;
                // Of two records on one device the fresh one stands for it,
                // the earlier one when both are.
                if (record->fresh) {
                    record->present = 1;
                    earlier->present = 0;
                }
                if (earlier->fresh) {
                    earlier->present = 1;
                    record->present = 0;
                }
            }
        }
    }
    if (record->fresh || (record->present && !s.current)) s.current = record.get();
    record->index = count;
    SetNewProfileDefaults(record->profile);
    ReadIdentityValues(driverKey, record->profile);
    AdapterRecord* listed = record.release();
    s.adapters[count] = listed;
    s.adapters[count + 1] = nullptr;
    if (listed->present) ReadDriverStatus(listed);
    return 1;
}

uint32_t BuildAdapterList(std::string_view baseKey, std::string_view productCode) {
    AppletState& s = appletState();
    FreeAdapterList();
    s.osType = GetOSType();
    s.baseKey.assign(baseKey.substr(0, 256));
    EnumAdapterKeys(AddAdapterRecord, DeviceIds(DeviceIdList), productCode);
    for (AdapterRecord* r = FirstAdapter(); r; r = NextAdapter(r))
        SelectProfile(r, r->currentProfile);
    if (!s.current) s.current = FirstAdapter();
    if (s.current && s.current->fresh) mergeDriverKeyProfiles(*s.current);
    return listedCount();
}

}  // namespace applet
