/*
 * Carries out an applet entry's command code and runs the profile dialog where one is wanted.
 * RunProfileUi checks the driver, then lets DecodeAppletCommand handle the codes that need no
 * dialog; for the others it activates silently or opens the editor. DecodeAppletCommand goes by
 * the readOnly flag as it stands and does not probe for access itself.
 */
#include "applet/commands.h"

#include "adapter/lib/access_state.h"
#include "adapter/lib/applet_exports.h"
#include "adapter/lib/registry_helpers.h"
#include "applet/applet_state.h"
#include "applet/areas.h"
#include "applet/messages.h"
#include "applet/restart.h"
#include "applet/store_layout.h"
#include "applet/texts.h"
#include "applet/version_value.h"
#include "platform/ui/user32.h"
#include "platform/win32/registry.h"

namespace applet {

namespace {

// Set while the modal dialog runs, since another entry can be made during that time and must not
// open a second one.
bool dialogRunning = false;

int runDialog(win32::HWND owner) {
    dialogRunning = true;
    const auto result = appletAreas().editor.run(owner ? owner : win32::GetActiveWindow());
    dialogRunning = false;
    return static_cast<int>(result);
}

void selectAndActivate(AdapterRecord* a, uint32_t n) {
    AppletAreas& areas = appletAreas();
    areas.store.selectProfile(a, n);
    // Activation returns 0 when a push to an adapter failed; the address is then not renewed.
    if (areas.store.activateCurrentProfile(a)) areas.renewal.renew(a);
}

// Argument 0 switches the radio on, any other switches it off. All adapters are first put on the
// profile number of the given one, then activation stores and pushes the change.
void switchRadio(AdapterRecord* a, uint32_t n) {
    const uint32_t p = a ? a->currentProfile : kNoProfile;
    ProfileStore& store = appletAreas().store;
    for (AdapterRecord* m = FirstAdapter(); m; m = NextAdapter(m)) {
        store.selectProfile(m, p);
        // Set after the selection, so that selecting the profile cannot undo it.
        m->profile.DriverEnable = n == 0 ? 1 : 0;
    }
    store.activateCurrentProfile(a);
}

}  // namespace

bool profileDialogRunning() {
    return dialogRunning;
}

int ProbeWriteAccess() {
    AppletState& s = appletState();
    AdapterRecord* a = CurrentAdapter();
    if (!a) return s.readOnly;
    // Tries to delete a probe value. Only a denial of access means read-only; a failure for
    // another reason, such as a value that is not there, clears the flag.
    if (!DeleteRegValue(win32::HKEY_LOCAL_MACHINE, a->driverKeyPath(), kProbeValue))
        s.readOnly = lastRegistryError() == win32::ERROR_ACCESS_DENIED ? 1 : 0;
    return s.readOnly;
}

// Returns 0 when the caller should go on to the dialog and 1 when the command is finished, with
// its outcome in result. A command turned down for read-only access shows its message and still
// leaves SMC_SUCCESS.
int DecodeAppletCommand(uint32_t code, int& result) {
    AppletState& s = appletState();
    result = SMC_SUCCESS;
    const uint32_t commandClass = code & SMC_CLASS_MASK;
    const uint32_t n = code & SMC_ARGUMENT_MASK;
    s.commandClass = commandClass;
    s.commandArgument = n;
    switch (commandClass) {
        case 0:
        case SMC_EDIT_PROFILES:
        case SMC_EDIT_PROFILES_ALT:
            return 0;
        case SMC_SELECT_PROFILE:
            // Profiles are numbered 1 to 99.
            if (n == 0 || n >= kNoProfile)
                result = SMC_ERR_PROFILE;
            else if (s.readOnly)
                ShowAccessMessage();
            else
                selectAndActivate(CurrentAdapter(), n);
            return 1;
        case SMC_RADIO:
            if (s.readOnly)
                ShowAccessMessage();
            else
                switchRadio(CurrentAdapter(), n);
            return 1;
        default:
            result = SMC_ERR_COMMAND;
            return 1;
    }
}

int RunProfileUi(uint32_t code, int& result, win32::HWND owner) {
    AppletState& s = appletState();
    AdapterRecord* a = CurrentAdapter();
    // Also stops a null adapter, for which the check gives 3, so the code below can use the record
    // without a test.
    if (appletAreas().store.checkDriverIdentity(a) != 1) {
        result = SMC_ERR_DRIVER_VERSION;
        AppletMessageBox(s.resourceInstance, IDS_WRONG_DRIVER_VERSION, nullptr, IDS_ERROR_CAPTION,
                         kWarningStyle);
        WriteVersionValue();
        return 1;
    }
    if (DecodeAppletCommand(code, result) == 1) {
        WriteVersionValue();
        return 1;
    }
    // A fresh adapter whose profile asks for silence is activated without a dialog.
    if (a->fresh && a->profile.Silent != 0) {
        appletAreas().store.activateCurrentProfile(a);
    } else {
        ProbeWriteAccess();
        const int dialog = dialogRunning ? kDialogAlreadyOpen : runDialog(owner);
        // Cancel, a failed dialog call and an already open dialog all end here, before any restart
        // or card message.
        if (dialog != win32::IDOK) {
            WriteVersionValue();
            return dialog;
        }
    }
    // A pending restart takes the place of the card message, and a fresh adapter gets neither.
    if (s.restart) {
        if (!a->fresh) RestartWindows();
    } else if (!a->fresh && !a->profile.reachable) {
        AppletMessageBox(s.resourceInstance, IDS_CARD_NOT_REACHED, nullptr, IDS_CARD_ERROR_CAPTION,
                         kWarningStyle);
    }
    WriteVersionValue();
    return 1;
}

}  // namespace applet
