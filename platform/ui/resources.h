// How a module carries its resources: string table, dialog templates, menus
// and icons, in the stand-in's own form. A module (a shared object loaded
// with LoadLibrary, or the program itself) exports one ModuleResources under
// the C name kResourceSymbol; LoadString, LoadMenu, LoadIcon, DialogBoxParam
// and CreateDialogParam find it through the module handle.
//
// Texts are ANSI (1252) bytes at run time. Sources write them as UTF-8
// string literals through ansi<"..."> below, which converts at compile time:
// a character that 1252 cannot hold stops the build.
//
// Rules the callers may rely on:
// - A missing id, a module without resources or a NULL table reads as "not
//   found"; nothing is ever read outside the tables' own counts.
// - Tables need not be sorted; an id appears at most once per table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/ui/types.h"

namespace win32 {

// A dialog template's control. Class names as in platform/ui/controls.h.
struct DialogControl {
    const char* className = nullptr;
    const char* text = "";  // for SS_ICON statics: the icon's id in decimal, as "#3000"
    WORD id = 0;
    DWORD style = 0;  // WS_CHILD and WS_VISIBLE are implied unless `hidden`
    DWORD exStyle = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    bool hidden = false;
};

// One string added to a combo or list box right after the dialog's controls
// exist and before WM_INITDIALOG (the template's initial data).
struct DialogInitItem {
    WORD controlId = 0;
    const char* text = "";
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    WORD menuId = 0;                     // a menu bar of the same module, 0 for none
    const char* caption = nullptr;       // nullptr: no caption
    WORD fontSize = 8;
    const char* fontFace = "MS Sans Serif";
    const DialogControl* controls = nullptr;
    size_t controlCount = 0;
    const DialogInitItem* initItems = nullptr;
    size_t initCount = 0;
};

// A template of these controls (none for {}); its other fields keep their
// defaults.
constexpr DialogTemplate dialogTemplate(DWORD style, DWORD exStyle, SHORT cx, SHORT cy,
                                        const char* caption,
                                        std::span<const DialogControl> controls) {
    DialogTemplate t;
    t.style = style;
    t.exStyle = exStyle;
    t.cx = cx;
    t.cy = cy;
    t.caption = caption;
    t.controls = controls.data();
    t.controlCount = controls.size();
    return t;
}

// A menu template item: a command, a separator (id 0, no text and no
// children) or a popup (children).
struct MenuTemplateItem {
    const char* text = nullptr;
    WORD id = 0;
    const MenuTemplateItem* children = nullptr;
    size_t childCount = 0;
    UINT flags = 0;  // MF_GRAYED, MF_CHECKED ... as given
};

struct MenuTemplate {
    const MenuTemplateItem* items = nullptr;
    size_t count = 0;
};

// A 32 x 32 (or smaller) picture in 16 colours: one palette index a pixel,
// row by row from the top; index 255 is transparent.
struct IconImage {
    WORD width = 32;
    WORD height = 32;
    const uint8_t* pixels = nullptr;  // width * height entries
    const COLORREF* palette = nullptr;
    size_t paletteSize = 0;
};

struct StringEntry {
    WORD id;
    const char* text;
};
struct DialogEntry {
    WORD id;
    const DialogTemplate* dialog;
};
struct MenuEntry {
    WORD id;
    const MenuTemplate* menu;
};
struct IconEntry {
    WORD id;
    const IconImage* icon;
};

struct ModuleResources {
    uint32_t magic = kMagic;  // guards against a symbol of the same name that is not ours
    WORD language = 1031;
    const StringEntry* strings = nullptr;
    size_t stringCount = 0;
    const DialogEntry* dialogs = nullptr;
    size_t dialogCount = 0;
    const MenuEntry* menus = nullptr;
    size_t menuCount = 0;
    const IconEntry* icons = nullptr;
    size_t iconCount = 0;
    // Where an id missing here is looked up next: a module may keep its
    // tables in several parts (at most kMaxParts deep, a cycle ends there).
    const ModuleResources* more = nullptr;

    static constexpr size_t kMaxParts = 8;
    static constexpr uint32_t kMagic = 0x52534D54;  // "TMSR"
};

inline constexpr const char* kResourceSymbol = "TarnetModuleResources";

// Lookups over one table (also what LoadString and friends use).
const char* findString(const ModuleResources& r, WORD id);
const DialogTemplate* findDialog(const ModuleResources& r, WORD id);
const MenuTemplate* findMenu(const ModuleResources& r, WORD id);
const IconImage* findIcon(const ModuleResources& r, WORD id);

// The resources of a module: those registered for the handle, else the
// module's exported table (found with GetProcAddress), else NULL. A NULL
// handle is the program itself.
const ModuleResources* resourcesOf(HINSTANCE module);
// For resources linked into the program or a test: serve them for `module`
// (NULL for the program). Passing nullptr as table forgets the module.
void registerModuleResources(HINSTANCE module, const ModuleResources* table);

// ---- UTF-8 source text to ANSI at compile time

namespace res {

template <size_t N>
struct Utf8Literal {
    char text[N]{};
    consteval Utf8Literal(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

// The 1252 byte of a code point, or -1.
constexpr int ansiOf(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    constexpr uint32_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int i = 0; i < 32; ++i)
        if (high[i] != 0 && high[i] == cp) return 0x80 + i;
    return -1;
}

template <size_t N>
struct AnsiText {
    std::array<char, N> bytes{};
};

void invalidSourceText();  // never defined: calling it in a constant expression stops the build

template <size_t N>
consteval AnsiText<N> toAnsi(const char (&s)[N]) {
    AnsiText<N> out;
    size_t o = 0;
    for (size_t i = 0; i + 1 < N;) {
        const auto b = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
        } else {
            invalidSourceText();
        }
        if (len > 1) {
            if (i + len >= N) invalidSourceText();
            cp = b & (len == 2 ? 0x1F : 0x0F);
            for (size_t k = 1; k < len; ++k) {
                const auto c = static_cast<unsigned char>(s[i + k]);
                if ((c & 0xC0) != 0x80) invalidSourceText();
                cp = (cp << 6) | (c & 0x3F);
            }
        }
        const int a = ansiOf(cp);
        if (a < 0) invalidSourceText();
        out.bytes[o++] = static_cast<char>(a);
        i += len;
    }
    out.bytes[o] = 0;
    return out;
}

template <Utf8Literal S>
struct AnsiHolder {
    static constexpr AnsiText<sizeof(S.text)> value = toAnsi(S.text);
};

}  // namespace res

// ansi<"Karte prüfen"> is the 1252 text, a constant with static storage.
template <res::Utf8Literal S>
inline constexpr const char* ansi = res::AnsiHolder<S>::value.bytes.data();

}  // namespace win32
