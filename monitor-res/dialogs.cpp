// The status monitor's dialog templates: ids, captions and sizes in dialog
// units. The controls of each are added with the window that uses it.
#include "platform/ui/controls.h"
#include "monitor-res/tables.h"

namespace smres {

namespace {

using win32::ansi;
using win32::DialogTemplate;

constexpr DWORD kPopup = win32::WS_POPUP | win32::WS_CAPTION | win32::WS_SYSMENU |
                         win32::DS_MODALFRAME | win32::DS_SETFONT;
// Property pages of the tool sheets.
constexpr DWORD kPage = win32::WS_CHILD | win32::WS_CAPTION | win32::DS_SETFONT;

constexpr DialogTemplate dialog(DWORD style, SHORT cx, SHORT cy, const char* caption, WORD menu = 0) {
    DialogTemplate t;
    t.style = style;
    t.cx = cx;
    t.cy = cy;
    t.caption = caption;
    t.menuId = menu;
    return t;
}

// The history page's combo boxes come with their lists.
constexpr win32::DialogInitItem kHistoryLists[] = {
    {1039, "SNR"},      {1039, "Signal/Noise"}, {1039, "SNR range"}, {1039, "Signal range"},
    {1039, "Noise range"}, {1040, "1 minute"}, {1040, "1 hour"},    {1040, "24 hour"},
};

constexpr DialogTemplate history() {
    DialogTemplate t = dialog(kPage, 407, 196, ansi<"Testverlauf">);
    t.initItems = kHistoryLists;
    t.initCount = std::size(kHistoryLists);
    return t;
}

// The hidden main window: no caption, no frame, no size.
constexpr win32::DialogControl k102Controls[] = {{win32::WC_STATIC, "", 0xFFFF, win32::SS_LEFT, 0, 0, 0, 0, 0}};
constexpr DialogTemplate hidden() {
    DialogTemplate t = dialog(win32::WS_POPUP | win32::DS_SETFONT, 0, 0, nullptr);
    t.controls = k102Controls;
    t.controlCount = std::size(k102Controls);
    return t;
}
constexpr DialogTemplate k102 = hidden();
// The card check: each result beside its caption, the error description
// over several lines, the check and tips buttons below.
constexpr win32::DialogControl k104Controls[] = {
    {win32::WC_STATIC, ansi<"Treiber:">, 0xFFFF, win32::SS_LEFT, 0, 10, 10, 150, 8},
    {win32::WC_STATIC, "", 1215, win32::SS_LEFT, 0, 165, 10, 230, 8},
    {win32::WC_STATIC, ansi<"Treiber- und Utility-Kompatibilität:">, 0xFFFF, win32::SS_LEFT, 0, 10,
     24, 150, 8},
    {win32::WC_STATIC, "", 1216, win32::SS_LEFT, 0, 165, 24, 230, 8},
    {win32::WC_STATIC, ansi<"Treiber- und Hardwarekompatibilität:">, 0xFFFF, win32::SS_LEFT, 0, 10,
     38, 150, 8},
    {win32::WC_STATIC, "", 1211, win32::SS_LEFT, 0, 165, 38, 230, 8},
    {win32::WC_STATIC, ansi<"Treiber- und Firmwarekompatibilität:">, 0xFFFF, win32::SS_LEFT, 0, 10,
     52, 150, 8},
    {win32::WC_STATIC, "", 1210, win32::SS_LEFT, 0, 165, 52, 230, 8},
    {win32::WC_STATIC, ansi<"Utility- und Firmwarekompatibilität:">, 0xFFFF, win32::SS_LEFT, 0, 10,
     66, 150, 8},
    {win32::WC_STATIC, "", 1217, win32::SS_LEFT, 0, 165, 66, 230, 8},
    {win32::WC_STATIC, ansi<"Hardwareintegrität:">, 0xFFFF, win32::SS_LEFT, 0, 10, 80, 150, 8},
    {win32::WC_STATIC, "", 1212, win32::SS_LEFT, 0, 165, 80, 230, 8},
    {win32::WC_STATIC, ansi<"Firmwareintegrität:">, 0xFFFF, win32::SS_LEFT, 0, 10, 94, 150, 8},
    {win32::WC_STATIC, "", 1213, win32::SS_LEFT, 0, 165, 94, 230, 8},
    {win32::WC_STATIC, ansi<"Fehlerbeschreibung:">, 0xFFFF, win32::SS_LEFT, 0, 10, 108, 150, 8},
    {win32::WC_STATIC, "", 1214, win32::SS_LEFT, 0, 165, 108, 230, 40},
    {win32::WC_BUTTON, ansi<"&Karte jetzt prüfen">, 1017, win32::BS_PUSHBUTTON | win32::WS_TABSTOP,
     0, 10, 152, 90, 14},
    {win32::WC_BUTTON, ansi<"&Tipps">, 1032, win32::BS_PUSHBUTTON | win32::WS_TABSTOP, 0, 106, 152,
     60, 14},
};
constexpr DialogTemplate checkPage() {
    DialogTemplate t = dialog(kPage, 407, 173, ansi<"Karte prüfen">);
    t.controls = k104Controls;
    t.controlCount = std::size(k104Controls);
    return t;
}
constexpr DialogTemplate k104 = checkPage();
static_assert(std::size(k104Controls) <= 19);
constexpr DialogTemplate k105 = dialog(kPage, 407, 196, ansi<"Testergebnisse">);
constexpr DialogTemplate k150 = dialog(kPage, 407, 196, ansi<"Auswahl">);
constexpr DialogTemplate k151 = dialog(kPage, 407, 196, ansi<"Standort überwachen">);
constexpr DialogTemplate k153 = dialog(kPage, 407, 196, ansi<"Auswahl">);
constexpr DialogTemplate k154 = dialog(kPage, 330, 142, ansi<"Protokolleinstellungen">);
constexpr DialogTemplate k162 = history();
constexpr DialogTemplate k165 = dialog(kPopup, 197, 76, ansi<"Meldung">);
// The version window: a name and a version per component, in four groups;
// the adapter's own lines on the right, the rest on the left.
constexpr win32::DialogControl k166Controls[] = {
    {win32::WC_BUTTON, "Utility", 0xFFFF, win32::BS_GROUPBOX, 0, 4, 4, 182, 28},
    {win32::WC_STATIC, "", 1020, win32::SS_LEFT, 0, 9, 17, 70, 9},
    {win32::WC_STATIC, "", 1025, win32::SS_LEFT, 0, 80, 17, 105, 9},
    {win32::WC_BUTTON, "Treiber", 0xFFFF, win32::BS_GROUPBOX, 0, 4, 36, 182, 28},
    {win32::WC_STATIC, "", 1021, win32::SS_LEFT, 0, 9, 49, 70, 9},
    {win32::WC_STATIC, "", 1026, win32::SS_LEFT, 0, 80, 49, 105, 9},
    {win32::WC_BUTTON, "Firmware", 0xFFFF, win32::BS_GROUPBOX, 0, 4, 68, 182, 104},
    {win32::WC_STATIC, "", 1023, win32::SS_LEFT, 0, 9, 82, 70, 9},
    {win32::WC_STATIC, "", 1028, win32::SS_LEFT, 0, 80, 82, 105, 9},
    {win32::WC_STATIC, "", 1024, win32::SS_LEFT, 0, 9, 102, 70, 9},
    {win32::WC_STATIC, "", 1029, win32::SS_LEFT, 0, 80, 102, 105, 9},
    {win32::WC_STATIC, "", 1031, win32::SS_LEFT, 0, 9, 122, 174, 9},
    {win32::WC_STATIC, "", 1038, win32::SS_LEFT, 0, 9, 142, 70, 9},
    {win32::WC_STATIC, "", 1039, win32::SS_LEFT, 0, 80, 142, 105, 9},
    {win32::WC_BUTTON, "Karte", 0xFFFF, win32::BS_GROUPBOX, 0, 189, 4, 171, 168},
    {win32::WC_STATIC, "", 1022, win32::SS_LEFT, 0, 194, 17, 58, 9},
    {win32::WC_STATIC, "", 1027, win32::SS_LEFT, 0, 253, 17, 105, 9},
    {win32::WC_STATIC, "", 1030, win32::SS_LEFT, 0, 194, 39, 164, 9},
    {win32::WC_STATIC, "", 1032, win32::SS_LEFT, 0, 194, 61, 164, 9},
    {win32::WC_STATIC, "", 1033, win32::SS_LEFT, 0, 194, 83, 164, 9},
    {win32::WC_STATIC, "", 1034, win32::SS_LEFT, 0, 194, 105, 164, 9},
    {win32::WC_STATIC, "", 1035, win32::SS_LEFT, 0, 194, 127, 164, 9},
    {win32::WC_STATIC, "", 1036, win32::SS_LEFT, 0, 194, 149, 58, 9},
    {win32::WC_STATIC, "", 1037, win32::SS_LEFT, 0, 253, 149, 105, 9},
    {win32::WC_BUTTON, ansi<"S&chließen">, 2, win32::BS_DEFPUSHBUTTON, 0, 250, 181, 52, 14},
    {win32::WC_BUTTON, "&Hilfe", 1006, win32::BS_PUSHBUTTON, 0, 308, 181, 52, 14},
};
constexpr DialogTemplate versions() {
    DialogTemplate t = dialog(kPopup | win32::WS_MINIMIZEBOX, 364, 202, ansi<"Funk-PC-Kartendiagnose">);
    t.controls = k166Controls;
    t.controlCount = std::size(k166Controls);
    return t;
}
constexpr DialogTemplate k166 = versions();
constexpr DialogTemplate k171 = dialog(kPopup, 186, 41, ansi<"Protokollinformation">);
constexpr DialogTemplate k172 = dialog(kPage, 407, 156, ansi<"AP-Namen">);
// The certification test: the test mode, its settings in one column, the
// results on the right, the status line and the buttons below.
constexpr DWORD kDropList = win32::CBS_DROPDOWNLIST | win32::WS_VSCROLL | win32::WS_TABSTOP;
constexpr win32::DialogControl k1015Controls[] = {
    {win32::WC_STATIC, ansi<"Testmodus auswählen">, 0xFFFF, win32::SS_LEFT, 0, 10, 12, 86, 8},
    {win32::WC_COMBOBOX, "", 1017, kDropList, 0, 98, 10, 140, 80},
    {win32::WC_STATIC, ansi<"Kanal">, 1023, win32::SS_LEFT, 0, 10, 32, 86, 8},
    {win32::WC_COMBOBOX, "", 1012, kDropList, 0, 98, 30, 50, 120},
    {win32::WC_STATIC, ansi<"Geschwindigkeit">, 1024, win32::SS_LEFT, 0, 10, 50, 86, 8},
    {win32::WC_COMBOBOX, "", 1013, kDropList, 0, 98, 48, 60, 70},
    {win32::WC_STATIC, ansi<"Muster">, 1025, win32::SS_LEFT, 0, 10, 68, 86, 8},
    {win32::WC_COMBOBOX, "", 1014, kDropList, 0, 98, 66, 146, 70},
    {win32::WC_STATIC, ansi<"Remote-Station(en)">, 1026, win32::SS_LEFT, 0, 10, 86, 86, 8},
    {win32::WC_COMBOBOX, "", 1016, kDropList, 0, 98, 84, 96, 70},
    {win32::WC_BUTTON, ansi<"Such&en">, 1021, win32::BS_PUSHBUTTON | win32::WS_TABSTOP, 0, 198, 83, 46, 14},
    {win32::WC_BUTTON, ansi<"Ergebnisse">, 0xFFFF, win32::BS_GROUPBOX, 0, 250, 4, 139, 104},
    {win32::WC_STATIC, "", 1018, win32::SS_LEFT, 0, 256, 16, 128, 88},
    {win32::WC_STATIC, "", 1015, win32::SS_LEFT, 0, 10, 114, 234, 8},
    {win32::WC_BUTTON, ansi<"Starten">, 1020, win32::BS_DEFPUSHBUTTON | win32::WS_TABSTOP, 0, 283, 130, 50, 14},
    {win32::WC_BUTTON, ansi<"Abbrechen">, 2, win32::BS_PUSHBUTTON | win32::WS_TABSTOP, 0, 339, 130, 50, 14},
};
constexpr DialogTemplate certification() {
    DialogTemplate t = dialog(kPopup, 396, 151, ansi<"Zertifizierung">);
    t.controls = k1015Controls;
    t.controlCount = std::size(k1015Controls);
    return t;
}
constexpr DialogTemplate k1015 = certification();
static_assert(std::size(k1015Controls) <= 17);
// The status window: the link picture and the status text in the group
// box, the signal icon beside them, the warning strip (two pixels until a
// warning shows), the profile combo and the buttons.
constexpr win32::DialogControl k1016Controls[] = {
    {win32::WC_BUTTON, ansi<"Status">, 1002, win32::BS_GROUPBOX, 0, 7, 4, 294, 84},
    {win32::WC_STATIC, "#3016", 1025, win32::SS_ICON, 0, 14, 18, 20, 20},
    {win32::WC_STATIC, "#3016", 1214, win32::SS_ICON, 0, 38, 18, 20, 20},
    {win32::WC_STATIC, "#3016", 1215, win32::SS_ICON, 0, 62, 18, 20, 20},
    {win32::WC_STATIC, "", 1004, win32::SS_LEFT, 0, 90, 14, 160, 42},
    {win32::WC_STATIC, "#3000", 1015, win32::SS_ICON, 0, 262, 14, 20, 20, true},
    {win32::WC_STATIC, ansi<"Signal-\nqualität">, 1017, win32::SS_LEFT, 0, 256, 40, 40, 18},
    {win32::WC_STATIC, ansi<"Aktuelles Konfigurationsprofil">, 1035, win32::SS_LEFT, 0, 14, 60, 122, 8},
    {win32::WC_COMBOBOX, "", 1019, win32::CBS_DROPDOWNLIST | win32::WS_VSCROLL, 0, 138, 58, 112, 60},
    {win32::WC_STATIC, "", 1003, win32::SS_LEFT | win32::SS_SUNKEN, 0, 14, 76, 280, 1, true},
    {win32::WC_BUTTON, ansi<"&OK">, 2, win32::BS_PUSHBUTTON, 0, 196, 94, 50, 14},
    {win32::WC_BUTTON, ansi<"Hil&fe">, 1033, win32::BS_PUSHBUTTON, 0, 251, 94, 50, 14},
};
constexpr DialogTemplate status() {
    DialogTemplate t = dialog(kPopup | win32::WS_MINIMIZEBOX, 308, 113, ansi<"Netzwerkstatus">, 139);
    t.controls = k1016Controls;
    t.controlCount = std::size(k1016Controls);
    return t;
}
constexpr DialogTemplate k1016 = status();
constexpr DialogTemplate k30721 = dialog(kPopup, 183, 70, "New");

}  // namespace

const win32::DialogEntry kDialogs[] = {
    {102, &k102},   {104, &k104},   {105, &k105},   {150, &k150},   {151, &k151},
    {153, &k153},   {154, &k154},   {162, &k162},   {165, &k165},   {166, &k166},
    {171, &k171},   {172, &k172},   {1015, &k1015}, {1016, &k1016}, {30721, &k30721},
};
static_assert(std::size(kDialogs) == kDialogCount);

}  // namespace smres
