// The status monitor's dialog templates: ids, captions and sizes in dialog
// units. The controls of each are added with the window that uses it.
#include <array>

#include "monitor-res/tables.h"
#include "platform/ui/controls.h"

namespace smres {

namespace {

using win32::ansi;
using win32::DialogTemplate;
using win32::dialogTemplate;

// The framed windows share this style; k166 and k1016 add a minimise box to it. DS_SETFONT says
// that the template names its own font.
constexpr DWORD kPopup = win32::WS_POPUP | win32::WS_CAPTION | win32::WS_SYSMENU |
                         win32::DS_MODALFRAME | win32::DS_SETFONT;
// Property pages of the tool sheets.
constexpr DWORD kPage = win32::WS_CHILD | win32::WS_CAPTION | win32::DS_SETFONT;

// The history page's combo boxes come with their lists.
constexpr win32::DialogInitItem kHistoryLists[] = {
    {1039, "SNR"},         {1039, "Signal/Noise"}, {1039, "SNR range"}, {1039, "Signal range"},
    {1039, "Noise range"}, {1040, "1 minute"},     {1040, "1 hour"},    {1040, "24 hour"},
};

// The site monitor's pages: the network list, the access-point table (its
// 70 cells are made at run time, its column combos placed by the program)
// and the AP names, with a caption of ours beside each of the two edits.
constexpr DWORD kList = win32::LVS_REPORT | win32::LVS_SINGLESEL | win32::LVS_SHOWSELALWAYS |
                        win32::WS_BORDER | win32::WS_TABSTOP;
// Automatic scrolling lets a text grow longer than the edit is wide.
constexpr DWORD kEdit = win32::ES_AUTOHSCROLL | win32::WS_BORDER | win32::WS_TABSTOP;
// A drop-down list offers its entries but takes no typed text.
constexpr DWORD kColumnCombo = win32::CBS_DROPDOWNLIST | win32::WS_VSCROLL | win32::WS_TABSTOP;
// A row holds class, text, id, style, a zero, then x, y, width and height, and last, where given,
// whether the control starts hidden. An ampersand marks the access key. List and button both end
// at 400, which leaves 7 units to the edge of the 407-wide page.
constexpr win32::DialogControl k150Controls[] = {
    {win32::WC_LISTVIEW, "", 1093, kList, 0, 7, 7, 393, 160},
    {win32::WC_BUTTON, ansi<"Jetzt &scannen">, 1122, win32::BS_PUSHBUTTON, 0, 330, 174, 70, 14},
};
// The column combos stand 60 units apart, from 3 to 363; the last is 40 wide instead of 53 so that
// it ends at 403, inside the page. A combo's height includes its dropped list, hence 185 on
// controls that look one line high. The scroll bar and the footnote start hidden.
constexpr win32::DialogControl k151Controls[] = {
    {win32::WC_COMBOBOX, "", 1044, kColumnCombo, 0, 3, 3, 53, 185},
    {win32::WC_COMBOBOX, "", 1045, kColumnCombo, 0, 63, 3, 53, 185},
    {win32::WC_COMBOBOX, "", 1046, kColumnCombo, 0, 123, 3, 53, 185},
    {win32::WC_COMBOBOX, "", 1047, kColumnCombo, 0, 183, 3, 53, 185},
    {win32::WC_COMBOBOX, "", 1048, kColumnCombo, 0, 243, 3, 53, 185},
    {win32::WC_COMBOBOX, "", 1049, kColumnCombo, 0, 303, 3, 53, 185},
    {win32::WC_COMBOBOX, "", 1050, kColumnCombo, 0, 363, 3, 40, 185},
    {win32::WC_SCROLLBAR, "", 1024, win32::SBS_VERT, 0, 398, 18, 8, 150, true},
    {win32::WC_STATIC, ansi<"* = vom AP übergebener Name">, 1220, win32::SS_LEFT, 0, 5, 179, 128, 8,
     true},
    {win32::WC_BUTTON, ansi<"&Sortieren nach">, 1041, win32::BS_PUSHBUTTON, 0, 136, 176, 124, 14},
    {win32::WC_BUTTON, ansi<"Zu&rücksetzen">, 1042, win32::BS_PUSHBUTTON, 0, 265, 176, 65, 14},
    {win32::WC_BUTTON, ansi<"&Fixieren">, 1058, win32::BS_PUSHBUTTON, 0, 335, 176, 67, 14},
};
// Ids are unique within one template only: 1041 is the add button here, but the sort button in
// k151Controls and the browse button in k154Controls.
constexpr win32::DialogControl k172Controls[] = {
    {win32::WC_STATIC, ansi<"MAC-Adresse">, 0xFFFF, win32::SS_LEFT, 0, 7, 9, 60, 8},
    {win32::WC_EDIT, "", 1213, kEdit, 0, 70, 7, 80, 12},
    {win32::WC_STATIC, ansi<"AP-Name">, 0xFFFF, win32::SS_LEFT, 0, 160, 9, 45, 8},
    {win32::WC_EDIT, "", 1014, kEdit, 0, 208, 7, 192, 12},
    {win32::WC_BUTTON, ansi<"Zu T&abelle hinzufügen">, 1041, win32::BS_PUSHBUTTON, 0, 300, 24, 100,
     14},
    {win32::WC_LISTVIEW, "", 1036, kList, 0, 7, 44, 393, 105},
};
// k151Controls has 12 rows and so stands at its limit; one more stops the build. The other two
// have 2 of 3 and 6 of 7.
static_assert(std::size(k150Controls) <= 3 && std::size(k151Controls) <= 12 &&
              std::size(k172Controls) <= 7);

// The link test's pages. Labels without an id caption the values beside them.
constexpr WORD kLabel = 0xFFFF;
// Right-aligned, so that the digits of numbers below each other line up.
constexpr DWORD kValue = win32::SS_RIGHT;
// A plain static; addSide adds the sunken edge that frames it.
constexpr DWORD kBar = win32::SS_LEFT;
constexpr DWORD kGroup = win32::BS_GROUPBOX;
constexpr const char* S = win32::WC_STATIC;
constexpr const char* B = win32::WC_BUTTON;

// One side of the results page: the group, address, levels with bars, and
// the rate rows (label, count, percentage, "%"), fastest first.
struct ResultSide {
    const char* group;
    WORD address, snr, snrBar, signal, signalBar, noise, noiseBar;
    // Rows 0 and 1 have ids for their label and percent sign because their rate is filled in
    // later. Rows 2 and 3 show fixed rates, so those two arrays have two places while count and
    // percent have four.
    WORD rateLabel[2], count[4], percent[4], sign[2];
};
// Filled by position, so the ids must follow the order of the members. They form no regular
// series: the label and sign pairs run downwards, with 1230 the sign of row 0 and 1229 that of row
// 1.
constexpr ResultSide kLocalSide{ansi<"Diese Station">,
                                1013,
                                1012,
                                1046,
                                1016,
                                1047,
                                1014,
                                1048,
                                {1222, 1042},
                                {1021, 1022, 1024, 1034},
                                {1035, 1036, 1037, 1038},
                                {1230, 1229}};
// The same members for the other station. No offset leads from a local id to its remote one: the
// percentages are 1035 to 1038 there, but 1039, 1040, 1052 and 1053 here.
constexpr ResultSide kRemoteSide{ansi<"Teststation">,
                                 1026,
                                 1017,
                                 1049,
                                 1018,
                                 1050,
                                 1023,
                                 1051,
                                 {1228, 1227},
                                 {1027, 1028, 1029, 1033},
                                 {1039, 1040, 1052, 1053},
                                 {1232, 1231}};
// 3 for group, address label and address, 3 times 3 for the levels, 1 heading and 4 times 4 for
// the rate rows make 29. Any change to the rows in addSide has to change this number too.
constexpr size_t kSideControls = 29;

// Writes one side's controls from c onwards, shifted right by x, and returns how many it wrote.
// The caller provides the room and compares the count with kSideControls.
constexpr size_t addSide(win32::DialogControl* c, const ResultSide& s, SHORT x) {
    size_t n = 0;
    // cx counts from the side's left edge, so both sides use the same numbers: the address at 66
    // lands at 72 for the local side (x = 6) and at 271 for the remote one (x = 205). The sum is
    // an int, and the cast back is needed because braces refuse a narrowing conversion.
    auto add = [&](const char* cls, const char* text, WORD id, DWORD style, SHORT cx, SHORT cy,
                   SHORT w, SHORT h, bool hidden = false) {
        c[n++] = {cls, text, id, style, 0, static_cast<SHORT>(x + cx), cy, w, h, hidden};
    };
    // The box spans 20 to 170 downwards, and the rows below have to stay inside it. At 196 wide
    // the two boxes cover 6 to 202 and 205 to 401, leaving a gap of 3.
    add(B, s.group, kLabel, kGroup, 0, 20, 196, 150);
    add(S, ansi<"MAC-Adresse:">, kLabel, win32::SS_LEFT, 8, 34, 56, 9);
    add(S, "", s.address, win32::SS_LEFT, 66, 34, 100, 9);
    // Ties each caption to its value and bar ids, so that the loop below can lay out the three
    // levels alike.
    const struct {
        const char* caption;
        WORD value, bar;
    } levels[] = {{"SNR (dB):", s.snr, s.snrBar},
                  {"Signal (dBm):", s.signal, s.signalBar},
                  {"Rauschen (dBm):", s.noise, s.noiseBar}};
    for (int i = 0; i < 3; ++i) {
        // The levels sit at 50, 66 and 82, clear of the heading at 102.
        const SHORT y = static_cast<SHORT>(50 + 16 * i);
        add(S, levels[i].caption, kLabel, win32::SS_LEFT, 8, y, 72, 9);
        add(S, "", levels[i].value, kValue, 80, y, 20, 9);
        add(S, "", levels[i].bar, kBar | win32::SS_SUNKEN, 104, y, 84, 9);
    }
    add(S, ansi<"Frames je Datenrate:">, kLabel, win32::SS_LEFT, 8, 102, 120, 9);
    // Captions of the last two rows; the loop reads them as fixed[i - 2].
    const char* const fixed[] = {"2 Mbps", "1 Mbps"};
    for (int i = 0; i < 4; ++i) {
        // The rows sit at 114, 126, 138 and 150; the last ends at 159, above the bottom of the box
        // at 170.
        const SHORT y = static_cast<SHORT>(114 + 12 * i);
        // For i = 1 the label is empty and has the id rateLabel[1]; for i = 2 it reads "2 Mbps"
        // and has no id of its own.
        add(S, i < 2 ? "" : fixed[i - 2], i < 2 ? s.rateLabel[i] : kLabel, win32::SS_LEFT, 8, y, 50,
            9);
        add(S, "", s.count[i], kValue, 60, y, 40, 9);
        add(S, "", s.percent[i], kValue, 104, y, 24, 9);
        // The signs of the first two rows start hidden, matching their empty labels: without a
        // rate, no lone percent sign stands there. The fixed rows show theirs from the start.
        add(S, "%", i < 2 ? s.sign[i] : kLabel, win32::SS_LEFT, 130, y, 10, 9, i < 2);
    }
    return n;
}

// Puts 67 controls in a fixed order: places 0 to 5 hold the three totals, 6 to 8 the buttons, 9 to
// 37 the local side and 38 to 66 the remote side. The 9 in the array size and in the addSide calls
// is the same number and changes with the first two groups.
constexpr auto resultControls() {
    std::array<win32::DialogControl, 9 + 2 * kSideControls> c{};
    const struct {
        const char* caption;
        WORD id;
    } counts[] = {{"Gesendet:", 1030}, {"Empfangen:", 1031}, {"Verloren:", 1032}};
    // Each total takes two places, caption at 2 * i and value after it. The pairs start at 6, 106
    // and 206, with the value 52 units further right.
    for (size_t i = 0; i < 3; ++i) {
        const SHORT x = static_cast<SHORT>(6 + 100 * i);
        c[2 * i] = {S, counts[i].caption, kLabel, win32::SS_LEFT, 0, x, 6, 50, 9};
        c[2 * i + 1] = {S, "", counts[i].id, kValue, 0, static_cast<SHORT>(x + 52), 6, 40, 9};
    }
    c[6] = {B, ansi<"&Tipps">, 1059, win32::BS_PUSHBUTTON, 0, 6, 176, 60, 14};
    c[7] = {B, ansi<"&Fixieren">, 1058, win32::BS_PUSHBUTTON, 0, 236, 176, 80, 14};
    // 321 plus 80 ends at 401, in line with the right edge of the remote group box.
    c[8] = {B, ansi<"Zu&rücksetzen">, 1060, win32::BS_PUSHBUTTON, 0, 321, 176, 80, 14};
    // A side of another size fails the build here.
    if (addSide(c.data() + 9, kLocalSide, 6) != kSideControls ||
        addSide(c.data() + 9 + kSideControls, kRemoteSide, 205) != kSideControls)
        throw "a result side's controls do not fill their place";
    return c;
}
// Being constexpr, this is computed while compiling. A throw that is reached then is no constant
// expression, so a wrong count stops the build instead of raising an exception at run time.
constexpr auto k105Controls = resultControls();
// 67 controls at present, which leaves room for 7 more.
static_assert(k105Controls.size() <= 74);

constexpr win32::DialogControl k153Controls[] = {
    {win32::WC_LISTVIEW, "", 1033,
     win32::LVS_REPORT | win32::LVS_SINGLESEL | win32::LVS_SHOWSELALWAYS | win32::WS_BORDER |
         win32::WS_TABSTOP,
     0, 6, 6, 395, 162},
    {B, ansi<"J&etzt suchen">, 1021, win32::BS_PUSHBUTTON | win32::WS_TABSTOP, 0, 6, 176, 70, 14},
};
static_assert(std::size(k153Controls) <= 3);

// Two graphs side by side, each with its caption, unit, ten scale labels at
// the ticks (90 at the top) and the times of its left and right edges.
constexpr SHORT kGraphY = 36, kGraphHeight = 132, kGraphWidth = 160;
// Makes 34 controls: 4 for the two choices at the top and 15 for each graph, namely caption,
// graph, unit, ten scale labels and two times.
constexpr auto historyControls() {
    // The size has to follow the rows added below. A write past the end is rejected in constant
    // evaluation, but places left unwritten would stay in the template as zeroed entries.
    std::array<win32::DialogControl, 34> c{};
    size_t n = 0;
    c[n++] = {S, "Anzeige:", kLabel, win32::SS_LEFT, 0, 6, 7, 34, 9};
    // 80 is the height with the list dropped. The entries of this combo and of 1040 come from
    // kHistoryLists, which history() attaches.
    c[n++] = {win32::WC_COMBOBOX,
              "",
              1039,
              win32::CBS_DROPDOWNLIST | win32::WS_VSCROLL,
              0,
              42,
              5,
              90,
              80};
    c[n++] = {S, "Zeitraum:", kLabel, win32::SS_LEFT, 0, 206, 7, 42, 9};
    c[n++] = {win32::WC_COMBOBOX,
              "",
              1040,
              win32::CBS_DROPDOWNLIST | win32::WS_VSCROLL,
              0,
              250,
              5,
              90,
              80};
    const struct {
        const char* caption;
        // scale is the first of ten consecutive ids: 1179 to 1188 for the left graph, 1190 to 1199
        // for the right. The right graph's unit, 1189, follows directly, so the scale has no room
        // to grow.
        WORD graph, unit, scale, from, to;
        SHORT x;
    } graphs[] = {{ansi<"Diese Station">, 1047, 1178, 1179, 1174, 1175, 34},
                  {ansi<"Teststation">, 1048, 1189, 1190, 1176, 1177, 236}};
    for (const auto& g : graphs) {
        c[n++] = {S, g.caption, kLabel, win32::SS_CENTER, 0, g.x, 24, kGraphWidth, 9};
        c[n++] = {S, "", g.graph, win32::SS_LEFT, 0, g.x, kGraphY, kGraphWidth, kGraphHeight};
        // Unit and scale labels start 28 units left of the graph and are 24 wide, which leaves 4
        // units between text and graph. For the left graph that is 6 to 30, with the graph at 34.
        c[n++] = {S, "", g.unit, win32::SS_RIGHT, 0, static_cast<SHORT>(g.x - 28), 24, 24, 9};
        for (int i = 0; i < 10; ++i) {
            // The height stands for 110 steps of scale, so ten steps are 132 * 10 / 110 = 12
            // units. Taking off 4, half a label's height, centres the text on its tick: the first
            // label is at 36 + 12 - 4 = 44 and the tenth at 36 + 120 - 4 = 152.
            const SHORT y = static_cast<SHORT>(kGraphY + (10 + 10 * i) * kGraphHeight / 110 - 4);
            c[n++] = {S,
                      "",
                      static_cast<WORD>(g.scale + i),
                      win32::SS_RIGHT,
                      0,
                      static_cast<SHORT>(g.x - 28),
                      y,
                      24,
                      8};
        }
        // 36 + 132 + 2 = 170, just under the graph; the labels end at 179 on a page 196 high.
        const SHORT below = kGraphY + kGraphHeight + 2;
        c[n++] = {S, "", g.from, win32::SS_LEFT, 0, g.x, below, 50, 9};
        // Right-aligned in a field that ends with the graph: for the left one 34 + 160 - 50 = 144,
        // so it runs from 144 to 194.
        c[n++] = {S,     "", g.to, win32::SS_RIGHT, 0, static_cast<SHORT>(g.x + kGraphWidth - 50),
                  below, 50, 9};
    }
    return c;
}
constexpr auto k162Controls = historyControls();
static_assert(k162Controls.size() <= 34);

// The hidden main window: no caption, no frame, no size.
constexpr win32::DialogControl k102Controls[] = {
    {win32::WC_STATIC, "", 0xFFFF, win32::SS_LEFT, 0, 0, 0, 0, 0}};
// Uses WS_POPUP by itself because kPopup would bring the caption and the frame. The single control
// is an empty static without size.
constexpr DialogTemplate k102 =
    dialogTemplate(win32::WS_POPUP | win32::DS_SETFONT, 0, 0, 0, nullptr, k102Controls);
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
// Keeps its caption although it is a child window: a Windows property sheet labels the tab with
// the template's title unless the page supplies another. The buttons end at 166, 7 units above the
// bottom.
constexpr DialogTemplate k104 =
    dialogTemplate(kPage, 0, 407, 173, ansi<"Karte prüfen">, k104Controls);
// 8 captions, 8 results and 2 buttons make 18.
static_assert(std::size(k104Controls) <= 19);
// 407 by 196 is also the size of k150, k151, k153 and k162. The bottom buttons end at 190, so the
// page has little height to lose.
constexpr DialogTemplate k105 =
    dialogTemplate(kPage, 0, 407, 196, ansi<"Testergebnisse">, k105Controls);
constexpr DialogTemplate k150 = dialogTemplate(kPage, 0, 407, 196, ansi<"Auswahl">, k150Controls);
constexpr DialogTemplate k151 =
    dialogTemplate(kPage, 0, 407, 196, ansi<"Standort überwachen">, k151Controls);
// Has the same title as k150, so the two can be told apart by id but not by caption.
constexpr DialogTemplate k153 = dialogTemplate(kPage, 0, 407, 196, ansi<"Auswahl">, k153Controls);
// The log settings page: the file, the mode radios, the comment switch, the
// interval and the permanent log's rate. The two labels name the values.
constexpr win32::DialogControl k154Controls[] = {
    {win32::WC_STATIC, ansi<"Protokolldatei:">, 0xFFFF, win32::SS_LEFT, 0, 10, 10, 60, 8},
    {win32::WC_COMBOBOX, "", 1040,
     win32::CBS_DROPDOWN | win32::CBS_SORT | win32::CBS_AUTOHSCROLL | win32::WS_VSCROLL |
         win32::WS_TABSTOP,
     0, 72, 8, 186, 80},
    {win32::WC_BUTTON, ansi<"&Suchen">, 1041, win32::BS_PUSHBUTTON | win32::WS_TABSTOP, 0, 266, 7,
     54, 14},
    {win32::WC_BUTTON, ansi<"Kein Protokollieren">, 1239,
     win32::BS_AUTORADIOBUTTON | win32::WS_GROUP | win32::WS_TABSTOP, 0, 10, 30, 160, 10},
    {win32::WC_BUTTON, ansi<"Manuelles Protokollieren">, 1241, win32::BS_AUTORADIOBUTTON, 0, 10, 46,
     160, 10},
    {win32::WC_BUTTON, ansi<"Kommentare zu Protokoll hinzufügen">, 1205,
     win32::BS_AUTOCHECKBOX | win32::WS_TABSTOP, 0, 24, 59, 180, 10},
    {win32::WC_BUTTON, ansi<"Automatisches Protokollieren">, 1240, win32::BS_AUTORADIOBUTTON, 0, 10,
     76, 160, 10},
    {win32::WC_STATIC, ansi<"Intervall (Sekunden):">, 0xFFFF, win32::SS_LEFT, 0, 24, 91, 86, 8},
    {win32::WC_EDIT, "", 1004,
     win32::ES_NUMBER | win32::ES_AUTOHSCROLL | win32::WS_BORDER | win32::WS_TABSTOP, 0, 112, 89,
     40, 12},
    {win32::WC_BUTTON, ansi<"Permanentes Protokollieren">, 1242, win32::BS_AUTORADIOBUTTON, 0, 10,
     108, 160, 10},
    {win32::WC_BUTTON, ansi<"Einmal pro Sekunde">, 1243,
     win32::BS_AUTORADIOBUTTON | win32::WS_GROUP | win32::WS_TABSTOP, 0, 24, 123, 100, 10},
    {win32::WC_BUTTON, ansi<"Einmal pro Minute">, 1244, win32::BS_AUTORADIOBUTTON, 0, 134, 123, 100,
     10},
};
// WS_GROUP splits the radio buttons into two independent sets: 1239, 1241, 1240 and 1242 choose
// the mode, 1243 and 1244 the rate. An automatic radio button clears the others of its own group,
// so without the flag on 1243 choosing a rate would clear the mode. The order of the rows matters
// for the same reason, since a group runs on until the next control with the flag.
constexpr DialogTemplate k154 =
    dialogTemplate(kPage, 0, 330, 142, ansi<"Protokolleinstellungen">, k154Controls);
// A function rather than a plain initializer, because the combo entries are set after
// dialogTemplate has built the rest.
constexpr DialogTemplate history() {
    DialogTemplate t = dialogTemplate(kPage, 0, 407, 196, ansi<"Testverlauf">, k162Controls);
    // The eight entries name their combo by id: the first five go to 1039, the last three to 1040.
    // The list has no closing entry, so the count must be given with it.
    t.initItems = kHistoryLists;
    t.initCount = std::size(kHistoryLists);
    return t;
}
constexpr DialogTemplate k162 = history();
// The three-button message: icon, text, and buttons left to right.
constexpr win32::DialogControl k165Controls[] = {
    {win32::WC_STATIC, "", 1170, win32::SS_ICON, 0, 10, 10, 20, 20},
    {win32::WC_STATIC, "", 1173, win32::SS_LEFT, 0, 40, 10, 150, 32},
    {win32::WC_BUTTON, "", 1041, win32::BS_PUSHBUTTON | win32::WS_TABSTOP, 0, 6, 54, 60, 14},
    {win32::WC_BUTTON, "", 1047, win32::BS_PUSHBUTTON | win32::WS_TABSTOP, 0, 69, 54, 60, 14},
    {win32::WC_BUTTON, "", 1048, win32::BS_PUSHBUTTON | win32::WS_TABSTOP, 0, 132, 54, 60, 14},
};
// Icon, text and the three buttons are empty here and have to be filled before the window is of
// use. The buttons stand 63 units apart and the last ends at 192 of 197.
constexpr DialogTemplate k165 = dialogTemplate(kPopup, 0, 197, 76, ansi<"Meldung">, k165Controls);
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
// For ids 1020 to 1024 the version stands five ids above its name, as 1020 and 1025; the pairs
// 1036 with 1037 and 1038 with 1039 break that pattern. The close button has id 2, IDCANCEL, which
// Windows dialogs also send for Escape, so both arrive as one command.
constexpr DialogTemplate k166 = dialogTemplate(kPopup | win32::WS_MINIMIZEBOX, 0, 364, 202,
                                               ansi<"Funk-PC-Kartendiagnose">, k166Controls);
// The comment prompt: one line and OK.
constexpr win32::DialogControl k171Controls[] = {
    {win32::WC_EDIT, "", 1212, win32::ES_AUTOHSCROLL | win32::WS_BORDER | win32::WS_TABSTOP, 0, 7,
     13, 118, 12},
    {win32::WC_BUTTON, ansi<"OK">, 1, win32::BS_DEFPUSHBUTTON | win32::WS_TABSTOP, 0, 131, 12, 48,
     14},
};
// The button has id 1, IDOK, and is the default, so Enter in the edit presses it. There is no
// cancel button.
constexpr DialogTemplate k171 =
    dialogTemplate(kPopup, 0, 186, 41, ansi<"Protokollinformation">, k171Controls);
// Lower than most pages at 156: the list ends at 149, which leaves the usual 7 units.
constexpr DialogTemplate k172 = dialogTemplate(kPage, 0, 407, 156, ansi<"AP-Namen">, k172Controls);
// The certification test: the test mode, its settings in one column, the
// results on the right, the status line and the buttons below.
constexpr DWORD kDropList = win32::CBS_DROPDOWNLIST | win32::WS_VSCROLL | win32::WS_TABSTOP;
// The labels of channel, speed, pattern and remote stations have ids of their own, 1023 to 1026,
// so code can address them; the label of the test mode has the shared 0xFFFF and cannot be singled
// out that way.
constexpr win32::DialogControl k1015Controls[] = {
    {win32::WC_STATIC, ansi<"Testmodus auswählen">, 0xFFFF, win32::SS_LEFT, 0, 10, 12, 94, 8},
    {win32::WC_COMBOBOX, "", 1017, kDropList, 0, 106, 10, 132, 80},
    {win32::WC_STATIC, ansi<"Kanal">, 1023, win32::SS_LEFT, 0, 10, 32, 86, 8},
    {win32::WC_COMBOBOX, "", 1012, kDropList, 0, 106, 30, 50, 120},
    {win32::WC_STATIC, ansi<"Geschwindigkeit">, 1024, win32::SS_LEFT, 0, 10, 50, 86, 8},
    {win32::WC_COMBOBOX, "", 1013, kDropList, 0, 106, 48, 60, 70},
    {win32::WC_STATIC, ansi<"Muster">, 1025, win32::SS_LEFT, 0, 10, 68, 86, 8},
    {win32::WC_COMBOBOX, "", 1014, kDropList, 0, 106, 66, 138, 70},
    {win32::WC_STATIC, ansi<"Remote-Station(en)">, 1026, win32::SS_LEFT, 0, 10, 86, 86, 8},
    {win32::WC_COMBOBOX, "", 1016, kDropList, 0, 106, 84, 88, 70},
    {win32::WC_BUTTON, ansi<"Such&en">, 1021, win32::BS_PUSHBUTTON | win32::WS_TABSTOP, 0, 198, 83,
     46, 14},
    {win32::WC_BUTTON, ansi<"Ergebnisse">, 0xFFFF, win32::BS_GROUPBOX, 0, 250, 4, 139, 104},
    {win32::WC_STATIC, "", 1018, win32::SS_LEFT, 0, 256, 16, 128, 88},
    {win32::WC_STATIC, "", 1015, win32::SS_LEFT, 0, 10, 114, 234, 8},
    {win32::WC_BUTTON, ansi<"Starten">, 1020, win32::BS_DEFPUSHBUTTON | win32::WS_TABSTOP, 0, 283,
     130, 50, 14},
    {win32::WC_BUTTON, ansi<"Abbrechen">, 2, win32::BS_PUSHBUTTON | win32::WS_TABSTOP, 0, 339, 130,
     50, 14},
};
// Starten is the default button for Enter, and Abbrechen has id 2, IDCANCEL, so Escape arrives as
// the same command. Both margins beside and below Abbrechen are 7 units.
constexpr DialogTemplate k1015 =
    dialogTemplate(kPopup, 0, 396, 151, ansi<"Zertifizierung">, k1015Controls);
// 16 rows now, so one more fits.
static_assert(std::size(k1015Controls) <= 17);
// The status window: the link picture and the status text (six lines: the
// state's five and the modem's) in the group box, the signal icon beside them, the warning strip
// (two pixels until a warning shows), the profile combo and the buttons.
constexpr win32::DialogControl k1016Controls[] = {
    {win32::WC_BUTTON, ansi<"Status">, 1002, win32::BS_GROUPBOX, 0, 7, 4, 294, 84},
    {win32::WC_STATIC, "#3016", 1025, win32::SS_ICON, 0, 14, 18, 20, 20},
    {win32::WC_STATIC, "#3016", 1214, win32::SS_ICON, 0, 38, 18, 20, 20},
    {win32::WC_STATIC, "#3016", 1215, win32::SS_ICON, 0, 62, 18, 20, 20},
    {win32::WC_STATIC, "", 1004, win32::SS_LEFT, 0, 90, 10, 160, 52},
    {win32::WC_STATIC, "#3000", 1015, win32::SS_ICON, 0, 262, 14, 20, 20, true},
    {win32::WC_STATIC, ansi<"Signal-\nqualität">, 1017, win32::SS_LEFT, 0, 256, 40, 40, 18},
    {win32::WC_STATIC, ansi<"Aktuelles Konfigurationsprofil">, 1035, win32::SS_LEFT, 0, 14, 64, 122,
     8},
    {win32::WC_COMBOBOX, "", 1019, win32::CBS_DROPDOWNLIST | win32::WS_VSCROLL, 0, 138, 62, 112,
     60},
    {win32::WC_STATIC, "", 1003, win32::SS_LEFT | win32::SS_SUNKEN, 0, 14, 76, 280, 1, true},
    {win32::WC_BUTTON, ansi<"&OK">, 2, win32::BS_PUSHBUTTON, 0, 196, 94, 50, 14},
    {win32::WC_BUTTON, ansi<"Hil&fe">, 1033, win32::BS_PUSHBUTTON, 0, 251, 94, 50, 14},
};
// Sets the menu id after building, since dialogTemplate takes none. In the controls a text such as
// "#3016" is the Windows way to name an icon resource by number. The OK button has id 2, IDCANCEL,
// so it arrives as the same command as Escape.
constexpr DialogTemplate status() {
    DialogTemplate t = dialogTemplate(kPopup | win32::WS_MINIMIZEBOX, 0, 308, 113,
                                      ansi<"Netzwerkstatus">, k1016Controls);
    t.menuId = 139;
    return t;
}
constexpr DialogTemplate k1016 = status();
// A captioned frame without controls; the empty braces stand for the missing list.
constexpr DialogTemplate k30721 = dialogTemplate(kPopup, 0, 183, 70, "New", {});

}  // namespace

// Makes the templates above, private to this source, reachable by id. The entries point to
// constants that live as long as the program, and they are kept in ascending order of id. A
// template that is not entered here cannot be found through the table.
const win32::DialogEntry kDialogs[] = {
    {102, &k102}, {104, &k104}, {105, &k105},   {150, &k150},   {151, &k151},
    {153, &k153}, {154, &k154}, {162, &k162},   {165, &k165},   {166, &k166},
    {171, &k171}, {172, &k172}, {1015, &k1015}, {1016, &k1016}, {30721, &k30721},
};
// Adding or removing an entry also means changing kDialogCount; otherwise the build stops here.
static_assert(std::size(kDialogs) == kDialogCount);

}  // namespace smres
