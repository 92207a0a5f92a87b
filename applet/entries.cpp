// The applet's exports: the operating system's DllMain, the control
// panel's CPlApplet, the status monitor's SMConfigure and a set-up
// program's TarnetConfigure. Every entry but DllMain and the simple
// control-panel messages builds the adapter list, runs the provisioning
// import, does its work and frees the list before it returns.
#include <cstring>

#include "adapter/lib/os_type.h"
#include "applet/applet_state.h"
#include "applet/areas.h"
#include "applet/commands.h"
#include "applet/exports.h"
#include "applet/language_library.h"
#include "applet/resources.h"
#include "applet/store_layout.h"
#include "applet/texts.h"
#include "applet/variant.h"
#include "platform/ui/user32.h"
#include "platform/win32/modules.h"
#include "platform/win32/registry.h"

#define APPLET_EXPORT extern "C" __attribute__((visibility("default")))

namespace applet {

namespace {

// The list for one entry, freed when the entry returns.
class EntryList {
  public:
    EntryList() {
        // The list and the import read hundreds of values: one read
        // transaction between writes, not one each.
        const win32::RegistryReadScope reads;
        AppletState& s = appletState();
        ProfileStore& store = appletAreas().store;
        // Later steps read what these two calls leave in the shared state: the count decides
        // whether there is anything to configure, and CPL_DBLCLK opens the editor only when the
        // import's answer is 1.
        s.adapterCount = store.buildAdapterList(kProfileStoreKey, kProductCode);
        s.uiAllowed = store.importProvisioning();
    }
    ~EntryList() {
        FreeAdapterList();
        appletState().adapterCount = 0;
    }
    // A copy would free the shared list twice.
    EntryList(const EntryList&) = delete;
    EntryList& operator=(const EntryList&) = delete;
    uint32_t count() const { return appletState().adapterCount; }
};

// The entry's context: the owner of its boxes, the system, and whether the
// user may change profiles.
void enterCommand() {
    AppletState& s = appletState();
    s.owner = win32::GetActiveWindow();
    s.osType = GetOSType();
    ProbeWriteAccess();
}

// Counts only records whose present is non-zero: three records, one of them with present 0, give
// 2.
uint32_t presentAdapters() {
    uint32_t n = 0;
    for (AdapterRecord* r = FirstAdapter(); r; r = NextAdapter(r))
        if (r->present) ++n;
    return n;
}

// Answers a query without opening a window; an empty result tells SMConfigure that the code is a
// command for RunProfileUi.
std::optional<int> query(uint32_t code) {
    switch (code) {
        case SMC_QUERY_RANGE_BOTTOM:
            return SMC_RANGE_BOTTOM;
        case SMC_QUERY_RANGE_TOP:
            return SMC_RANGE_TOP;
        case SMC_QUERY_VARIANT:
            return static_cast<int>(appletVariant());
        case SMC_QUERY_MAJOR:
            return static_cast<int>(kAppletMajor);
        case SMC_QUERY_MINOR:
            return static_cast<int>(kAppletMinor);
        case SMC_QUERY_CURRENT_PROFILE:
            return static_cast<int>(CurrentAdapter() ? CurrentAdapter()->currentProfile
                                                     : kNoProfile);
        case SMC_QUERY_ADAPTER_COUNT:
            return static_cast<int>(presentAdapters());
        default:
            return std::nullopt;
    }
}

void fillNewInquire(win32::NEWCPLINFOA& info) {
    const AppletState& s = appletState();
    // Clearing first also ends the strings: strncpy adds no zero when the source fills its limit,
    // and the limits below leave the last byte of each field untouched.
    info = {};
    info.dwSize = sizeof(win32::NEWCPLINFOA);
    info.lData = kAppletIconId;
    const char* icon = win32::MAKEINTRESOURCE(kAppletIconId);
    auto* image = static_cast<win32::HICON>(win32::LoadImage(
        s.resourceInstance, icon, win32::IMAGE_ICON, win32::GetSystemMetrics(win32::SM_CXICON),
        win32::GetSystemMetrics(win32::SM_CYICON), win32::LR_DEFAULTCOLOR));
    // LoadImage asks for the system's icon size; when that fails, LoadIcon is the second attempt.
    if (!image) image = win32::LoadIcon(s.resourceInstance, icon);
    info.hIcon = win32::iconToken(image);
    std::strncpy(info.szName, kAppletName, sizeof info.szName - 1);
    std::strncpy(info.szInfo, kAppletInfo, sizeof info.szInfo - 1);
    std::strncpy(info.szHelpFile, kHelpFile, sizeof info.szHelpFile - 1);
}

}  // namespace

}  // namespace applet

using namespace applet;

// On attach the resource instance becomes the language library, or the applet's own module when
// none was loaded, so code that loads texts or icons need not choose between them.
APPLET_EXPORT win32::BOOL DllMain(win32::HINSTANCE module, win32::DWORD reason, void*) {
    AppletState& s = appletState();
    if (reason == win32::DLL_PROCESS_ATTACH) {
        s.module = module;
        s.languageLibrary = LoadLanguageLibrary(module);
        s.resourceInstance = s.languageLibrary ? s.languageLibrary : module;
    } else if (reason == win32::DLL_PROCESS_DETACH) {
        if (s.languageLibrary) win32::FreeLibrary(s.languageLibrary);
        s.languageLibrary = nullptr;
        // The library's handle is no longer valid, so resources fall back to the module.
        s.resourceInstance = s.module;
    }
    return 1;
}

APPLET_EXPORT win32::LONG CPlApplet(win32::HWND controlPanelWindow, win32::UINT message,
                                    win32::LPARAM, win32::LPARAM lParam2) {
    switch (message) {
        case win32::CPL_INIT: {
            // This test must come before EntryList, whose destructor would free the list under the
            // running editor.
            if (profileDialogRunning()) return 1;
            EntryList list;
            // Zero tells the control panel that initialization failed, so without adapters the
            // applet is dropped.
            return list.count() > 0 ? 1 : 0;
        }
        case win32::CPL_GETCOUNT:
            return 1;
        // A zero in the icon, name and info fields is CPL_DYNAMIC_RES, which makes the control
        // panel ask for them with CPL_NEWINQUIRE.
        case win32::CPL_INQUIRE:
            if (lParam2 == 0) return 0;
            *reinterpret_cast<win32::CPLINFO*>(lParam2) = {};
            return 0;
        case win32::CPL_NEWINQUIRE:
            if (lParam2 == 0) return 0;
            fillNewInquire(*reinterpret_cast<win32::NEWCPLINFOA*>(lParam2));
            return 0;
        case win32::CPL_DBLCLK: {
            // A second open while the editor runs leaves the first alone.
            if (profileDialogRunning()) {
                appletAreas().editor.bringToFront();
                return 0;
            }
            EntryList list;
            appletState().owner = controlPanelWindow;
            int result = 0;
            if (appletState().uiAllowed == 1) RunProfileUi(1, result, nullptr);
            return 0;
        }
        default:
            return 0;
    }
}

APPLET_EXPORT int SMConfigure(uint32_t code) {
    if (profileDialogRunning()) {
        appletAreas().editor.bringToFront();
        return code < SMC_FIRST_COMMAND ? SMC_ERR_COMMAND : SMC_ERR_NO_ADAPTER;
    }
    EntryList list;
    enterCommand();
    // The list has been built and the import has run by now, even for a code that is refused here.
    if (code < SMC_FIRST_COMMAND) return SMC_ERR_COMMAND;
    if (list.count() == 0) return SMC_ERR_NO_ADAPTER;
    if (const auto answer = query(code)) return *answer;
    int result = SMC_SUCCESS;
    const int ran = RunProfileUi(code, result, win32::GetActiveWindow());
    // Only for 1 and 2 is result handed on; an editor already open is reported as no adapter, and
    // other values become success.
    if (ran == 1 || ran == 2) return result;
    if (ran == kDialogAlreadyOpen) return SMC_ERR_NO_ADAPTER;
    return SMC_SUCCESS;
}

// Returns 0 for bad arguments and 1 otherwise, also when an editor is already open; the outcome
// itself goes out through status, which may be null.
APPLET_EXPORT int TarnetConfigure(int count, const char* const* strings, const char** status) {
    auto report = [status](const char* text) {
        if (status) *status = text;
    };
    if (profileDialogRunning()) {
        appletAreas().editor.bringToFront();
        report(STATUS_FAILED);
        return 1;
    }
    EntryList list;
    if (count != 2 || !strings || !strings[0] || !strings[1] || !*strings[0] || !*strings[1]) {
        report(STATUS_FAILED);
        return 0;
    }
    enterCommand();
    AdapterRecord* fresh = nullptr;
    for (AdapterRecord* r = FirstAdapter(); r && !fresh; r = NextAdapter(r))
        if (r->fresh) fresh = r;
    // The first fresh record is made current before the editor starts.
    if (fresh) SetCurrentAdapter(fresh);
    if (list.count() > 0) {
        int result = 0;
        RunProfileUi(0, result, nullptr);
    }
    // A fresh adapter gives STATUS_SUCCESSFUL, adapters of which none is fresh give
    // STATUS_USERCANCEL, and an empty list gives STATUS_FAILED. The count is still valid because
    // the list is freed only on return.
    report(fresh ? STATUS_SUCCESSFUL : list.count() > 0 ? STATUS_USERCANCEL : STATUS_FAILED);
    return 1;
}
