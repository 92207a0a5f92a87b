// The system's properties of the wireless connection, as the shell opens
// them for "wzcproperties" on XP: a small window of the machine's own that
// names the adapter the connection goes through.
#include "platform/ui/model.h"
#include "platform/ui/shell.h"

namespace ui {

namespace {

constexpr const char* kPropertiesCaption = "Eigenschaften von Drahtlose Netzwerkverbindung";
constexpr int kAdapterId = 0x3001;

INT_PTR propertiesProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SetDlgItemText(h, kAdapterId, reinterpret_cast<const char*>(lParam));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                DestroyWindow(h);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void showWirelessProperties(const std::string& adapter) {
    // One window for the connection: opening it again brings it up.
    if (HWND open = Desktop::current().findTopLevel(kPropertiesCaption)) {
        SetForegroundWindow(open);
        return;
    }
    static const DialogControl controls[] = {
        {WC_STATIC,
         "Verbindung herstellen \xFC"
         "ber:",
         0xFFFF, SS_LEFT, 0, 7, 7, 200, 8},
        {WC_STATIC, "", kAdapterId, SS_LEFT | SS_SUNKEN, 0, 7, 19, 198, 12},
        {WC_BUTTON, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 101, 40, 50, 14},
        {WC_BUTTON, "Abbrechen", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 155, 40, 50, 14},
    };
    const DialogTemplate t =
        dialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | WS_VISIBLE,
                       0, 212, 61, kPropertiesCaption, controls);
    CreateDialogIndirectParam(nullptr, &t, nullptr, propertiesProc,
                              reinterpret_cast<LPARAM>(adapter.c_str()));
}

}  // namespace ui
