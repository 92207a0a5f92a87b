// The applet's areas as the core and the other areas reach them: the
// profile store, the profile editor, the IP address renewal and the status
// objects that the editor and the renewal show live status with. Each area
// implements its interface; the modules put them together in
// module_areas.cpp, and a test program in a file of its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "applet/profile_record.h"
#include "applet/status_model.h"
#include "platform/ui/types.h"

namespace applet {

// The profiles below the store key and the adapter list of an entry.
class ProfileStore {
  public:
    // Builds the entry's list (at most 10 records); their count.
    virtual uint32_t buildAdapterList(std::string_view baseKey, std::string_view productCode) = 0;
    // Takes an installer's profiles into the store; the UI-allowed flag.
    virtual int importProvisioning() = 0;
    // 1 when the registry identity is the applet's, else 3 (also for null).
    virtual int checkDriverIdentity(AdapterRecord* adapter) = 0;

    virtual uint32_t firstProfile(const AdapterRecord* adapter) = 0;
    virtual uint32_t nextProfile(const AdapterRecord* adapter, uint32_t n) = 0;
    virtual std::string profileName(const AdapterRecord* adapter, uint32_t n) = 0;
    virtual void setProfileName(const AdapterRecord* adapter, uint32_t n,
                                std::string_view name) = 0;
    // A free slot named "Default" and selected; kNoProfile when all are used.
    virtual uint32_t allocateProfile(AdapterRecord* adapter) = 0;
    virtual void deleteProfile(AdapterRecord* adapter, uint32_t n) = 0;
    virtual int selectProfile(AdapterRecord* adapter, uint32_t n) = 0;
    virtual int saveCurrentProfile(AdapterRecord* adapter) = 0;
    // The current profile into every adapter and pushed to each present
    // one; 0 when a push failed.
    virtual int activateCurrentProfile(AdapterRecord* adapter) = 0;

  protected:
    ~ProfileStore() = default;
};

// Dialog 1200 and its wizard.
class ProfileEditor {
  public:
    // Runs the dialog modally with owner; IDOK 1 after OK, IDCANCEL 2, or
    // the dialog call's failure value.
    virtual win32::INT_PTR run(win32::HWND owner) = 0;
    // An entry made while the dialog is open brings it to the front.
    virtual void bringToFront() = 0;

  protected:
    ~ProfileEditor() = default;
};

// The renewal of the adapter interface's IP address after an activation.
class AddressRenewal {
  public:
    // 1 when a renewal ran.
    virtual int renew(AdapterRecord* adapter) = 0;

  protected:
    ~AddressRenewal() = default;
};

// New status objects for a window that shows live status; each comes with
// the caller's reference.
class StatusObjects {
  public:
    virtual status::Ref<status::IOwnedDispatcher> newDispatcher() = 0;
    // The 1500 ms tick (type 0).
    virtual status::Ref<status::IStatusProvider> newPollTimer() = 0;
    // Adapter information and port status (types 2 and 3).
    virtual status::Ref<status::IStatusProvider> newAdapterStatusProvider() = 0;
    // Network name and BSSID (types 7 and 10).
    virtual status::Ref<status::IStatusProvider> newConnectionProvider() = 0;
    // Scans and their list (type 9).
    virtual status::Ref<status::IStatusProvider> newScanProvider() = 0;
    // Old firmware scans through the desired network name: after scans it
    // gets `ssid` back, or the adapter would join any network at its next
    // enable. Newer firmware has a name of its own for scans: nothing sent.
    virtual void restoreDesiredName(status::IAdapterDevice& device, std::string_view ssid) = 0;

  protected:
    ~StatusObjects() = default;
};

struct AppletAreas {
    ProfileStore& store;
    ProfileEditor& editor;
    AddressRenewal& renewal;
    StatusObjects& status;
};

// The areas of this program, put together where it is linked.
AppletAreas& appletAreas();

}  // namespace applet
