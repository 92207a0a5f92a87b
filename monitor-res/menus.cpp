// Menu 139 (the status window's menu bar) and menu 212 (the tray menu).
// "$x$" is replaced by the monitor at run time.
#include "monitor-res/tables.h"

namespace smres {

namespace {

using win32::ansi;
using Item = win32::MenuTemplateItem;

// Takes the children as a reference to an array, so N is deduced and the count cannot drift from
// the list. The item keeps only a pointer to them, which is why every submenu below is a named
// constant at namespace scope, defined before the menu that uses it.
template <size_t N>
constexpr Item popup(const char* text, const Item (&children)[N]) {
    return Item{text, 0, children, N, 0};
}
// A leaf: it has an id and no children, the reverse of a popup, whose id is 0.
constexpr Item command(WORD id, const char* text) {
    return Item{text, id, nullptr, 0, 0};
}
// Marked by the null text. An empty text is something else: the tray's outer popup has one,
// together with children.
constexpr Item separator() {
    return Item{nullptr, 0, nullptr, 0, 0};
}

// Menu 139.
constexpr Item kFile[] = {command(32821, ansi<"&Funk deaktivieren">),
                          command(32823, ansi<"Disable &ZeroConfig">), separator(),
                          command(32801, ansi<"Fenster s&chließen">)};
// "Leer" means empty. It is the submenu's single entry, as popup needs an array and an array
// cannot have zero elements.
constexpr Item kChooseProfile[] = {command(32810, ansi<"Leer">)};
// The & in a text marks the access key, the letter that follows it, as is usual in Windows menus.
// It may stand inside a word, as in "be&arbeiten".
constexpr Item kActions[] = {command(32819, ansi<"Konfigurationsprofil hinzufügen/be&arbeiten">),
                             popup(ansi<"Konfigurationsprofil au&swählen">, kChooseProfile)};
constexpr Item kAdvanced[] = {command(32806, ansi<"&Kartendiagnose">),
                              command(32804, ansi<"&Verbindung testen">),
                              command(32805, ansi<"&Standort überwachen">)};
// The tray's help menu has the same two texts but its own ids, 32814 and 32815, so a command id
// also tells which menu it came from.
constexpr Item kStatusHelp[] = {command(32807, ansi<"&Inhalt">),
                                command(32808, ansi<"&Versionsinformationen">)};
constexpr Item kStatusBar[] = {popup(ansi<"&Datei">, kFile), popup(ansi<"&Aktionen">, kActions),
                               popup(ansi<"&Erweitert">, kAdvanced),
                               popup(ansi<"&Hilfe">, kStatusHelp)};

// Menu 212: one popup holding the tray's items.
constexpr Item kTrayHelp[] = {command(32814, ansi<"&Inhalt">),
                              command(32815, ansi<"&Versionsinformationen">)};
// The entry "Leer" has the id 32900 here and 32810 in the status window's menu. Code that looks
// for one of them will not find the other.
constexpr Item kTrayProfile[] = {command(32900, ansi<"Leer">), separator(),
                                 command(32818, ansi<"Profil hinzufügen/be&arbeiten">)};
constexpr Item kTrayModem[] = {command(32777, ansi<"&Verbinden">),
                               command(32778, ansi<"Verbin&dung lösen">)};
// Switching the radio off is 32817 here and 32821 in the status window's menu, so both ids need
// handling. Item 32797 carries only the "$x$" mark and has no readable text until that is
// replaced.
constexpr Item kTrayItems[] = {popup(ansi<"&Hilfe">, kTrayHelp),
                               separator(),
                               command(32775, ansi<"&Zertifizierung">),
                               command(32776, ansi<"Zu &Gruppe 'Autostart' hinzufügen">),
                               command(32797, ansi<"$x$">),
                               popup(ansi<"Konfigurations&profil">, kTrayProfile),
                               popup(ansi<"&HB-Modem">, kTrayModem),
                               command(32817, ansi<"&Funk deaktivieren">),
                               separator(),
                               command(32794, ansi<"Be&enden">)};
// The items sit one level down, inside a popup without a name, because Windows shows a context
// menu from a popup and not from a menu bar. The code that shows it therefore needs the first
// submenu, not the menu itself.
constexpr Item kTray[] = {popup("", kTrayItems)};

// Only the top level is counted here, four popups. The deeper levels carry their own counts in the
// items.
constexpr win32::MenuTemplate kMenu139{kStatusBar, std::size(kStatusBar)};
constexpr win32::MenuTemplate kMenu212{kTray, std::size(kTray)};

}  // namespace

const win32::MenuEntry kMenus[] = {{139, &kMenu139}, {212, &kMenu212}};
// Fails the build if a menu is added or removed without changing kMenuCount, which the module
// passes on along with the table.
static_assert(std::size(kMenus) == kMenuCount);

}  // namespace smres
