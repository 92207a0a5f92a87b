// Resource lookup by module handle, strings, icons (the module's pictures
// and the system's own), and icon handles.
#include "platform/ui/resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "platform/ui/model.h"

#if __has_include("platform/win32/modules.h")
#include "platform/win32/modules.h"
// Defined only where the modules header exists; without it resourcesOf finds registered tables
// alone.
#define TARNET_UI_HAVE_MODULES 1
#endif

namespace win32 {

namespace {

// The table is built on first use, so registering during static initialisation works in whatever
// order files are initialised. It holds bare pointers: a registered ModuleResources must outlive
// its entry.
std::map<uintptr_t, const ModuleResources*>& registered() {
    static std::map<uintptr_t, const ModuleResources*> table;
    return table;
}

template <class Entry>
const Entry* findEntry(const Entry* table, size_t count, WORD id) {
    // A null table counts as empty even when its count is not zero.
    if (!table) return nullptr;
    for (size_t i = 0; i < count; ++i)
        if (table[i].id == id) return &table[i];
    return nullptr;
}

}  // namespace

// The first part of the module's tables that holds the id.
template <class Entry>
const Entry* findInParts(const ModuleResources& r, WORD id,
                         std::pair<const Entry*, size_t> (*table)(const ModuleResources&)) {
    const ModuleResources* part = &r;
    // The first part counts towards the depth, so at most eight parts are read and a chain that
    // loops back still ends. An id in an earlier part hides the same id in a later one.
    for (size_t depth = 0; part && depth < ModuleResources::kMaxParts; ++depth) {
        const auto [entries, count] = table(*part);
        if (const Entry* e = findEntry(entries, count, id)) return e;
        part = part->more;
    }
    return nullptr;
}

const char* findString(const ModuleResources& r, WORD id) {
    const StringEntry* e = findInParts<StringEntry>(r, id, [](const ModuleResources& m) {
        return std::pair{m.strings, m.stringCount};
    });
    return e ? e->text : nullptr;
}

const DialogTemplate* findDialog(const ModuleResources& r, WORD id) {
    const DialogEntry* e = findInParts<DialogEntry>(r, id, [](const ModuleResources& m) {
        return std::pair{m.dialogs, m.dialogCount};
    });
    return e ? e->dialog : nullptr;
}

const MenuTemplate* findMenu(const ModuleResources& r, WORD id) {
    const MenuEntry* e = findInParts<MenuEntry>(r, id, [](const ModuleResources& m) {
        return std::pair{m.menus, m.menuCount};
    });
    return e ? e->menu : nullptr;
}

const IconImage* findIcon(const ModuleResources& r, WORD id) {
    const IconEntry* e = findInParts<IconEntry>(r, id, [](const ModuleResources& m) {
        return std::pair{m.icons, m.iconCount};
    });
    return e ? e->icon : nullptr;
}

void registerModuleResources(HINSTANCE module, const ModuleResources* table) {
    const auto key = reinterpret_cast<uintptr_t>(module);
    // Registering a module again replaces its table; forgetting one that was never registered does
    // nothing.
    if (table)
        registered()[key] = table;
    else
        registered().erase(key);
}

const ModuleResources* resourcesOf(HINSTANCE module) {
    auto it = registered().find(reinterpret_cast<uintptr_t>(module));
    // A registered table wins over the one the module exports, and its magic is not checked.
    if (it != registered().end()) return it->second;
#ifdef TARNET_UI_HAVE_MODULES
    HMODULE h = module ? module : GetModuleHandle(nullptr);
    if (!h) return nullptr;
    auto* table = reinterpret_cast<const ModuleResources*>(GetProcAddress(h, kResourceSymbol));
    // The symbol was found by name only, so the magic is compared before the tables are used.
    if (table && table->magic == ModuleResources::kMagic) return table;
#endif
    return nullptr;
}

}  // namespace win32

namespace ui {

HICON makeIcon(const IconImage& image, bool shared) {
    auto& m = model();
    IconObject icon;
    icon.width = image.width;
    icon.height = image.height;
    icon.shared = shared;
    const size_t n = static_cast<size_t>(image.width) * image.height;
    // Every pixel starts fully transparent, so those skipped below, or all of them when there is
    // no pixel data, stay invisible.
    icon.argb.assign(n, 0);
    if (image.pixels)
        for (size_t i = 0; i < n; ++i) {
            const uint8_t p = image.pixels[i];
            // Index 255 is transparent whatever the palette's size, and an index past the
            // palette's end is treated the same instead of being read.
            if (p == 255 || !image.palette || p >= image.paletteSize) continue;
            const COLORREF c = image.palette[p];
            // COLORREF has red in its lowest byte, argb has it in bits 16 to 23: red 0x000000FF
            // becomes 0xFFFF0000, opaque.
            icon.argb[i] = 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) |
                           (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
        }
    const uint32_t t = m.newToken();
    m.icons[t] = std::move(icon);
    return toHandle<HICON>(t);
}

HICON scaledIconCopy(HICON src, int cx, int cy) {
    auto& m = model();
    IconObject* from = m.icon(src);
    if (!from) return nullptr;
    // A size of zero or less keeps the source's own, each direction by itself.
    if (cx <= 0) cx = from->width;
    if (cy <= 0) cy = from->height;
    IconObject copy;
    copy.width = cx;
    copy.height = cy;
    copy.argb.resize(static_cast<size_t>(cx) * cy);
    // Each target pixel takes one source pixel, with no blending. Going from 32 to 16 columns, x =
    // 5 reads column 10; from 16 to 32 it reads column 2. Rounding down keeps the last column and
    // row inside the source.
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x)
            copy.argb[static_cast<size_t>(y) * cx + x] =
                from->argb[static_cast<size_t>(y * from->height / cy) * from->width +
                           (x * from->width / cx)];
    const uint32_t t = m.newToken();
    m.icons[t] = std::move(copy);
    return toHandle<HICON>(t);
}

namespace {

// The system's icons, drawn here: a coloured disc or triangle with a mark.
IconObject systemPicture(WORD id) {
    IconObject icon;
    // Shared, so DestroyIcon leaves the picture alone and the handle cached by systemIcon stays
    // valid.
    icon.shared = true;
    icon.argb.assign(32 * 32, 0);
    auto put = [&](int x, int y, uint32_t c) {
        if (x >= 0 && x < 32 && y >= 0 && y < 32) icon.argb[y * 32 + x] = c;
    };
    const uint32_t white = 0xFFFFFFFF, black = 0xFF000000;
    // Blue serves each id that the next two lines do not recolour.
    uint32_t body = 0xFF2060D0;
    if (id == 32513) body = 0xFFD01010;
    if (id == 32515) body = 0xFFF0D000;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            bool inside;
            // The tip is the single pixel at row 3, and each side gains one column every two rows:
            // at row 29 the triangle spans columns 3 to 29, as wide as the disc.
            if (id == 32515)  // a triangle
                inside = y >= 3 && y <= 29 && std::abs(x - 16) * 2 <= (y - 3);
            else
                inside = (x - 16) * (x - 16) + (y - 16) * (y - 16) <= 13 * 13;
            if (inside) put(x, y, body);
        }
    auto mark = [&](uint32_t c) {
        if (id == 32513) {  // a cross
            // The inner loop makes both diagonals three pixels wide.
            for (int i = -6; i <= 6; ++i)
                for (int d = -1; d <= 1; ++d) {
                    put(16 + i + d, 16 + i, c);
                    put(16 + i + d, 16 - i, c);
                }
        } else if (id == 32514) {  // a question mark
            for (int x = 12; x <= 20; ++x) put(x, 9, c), put(x, 10, c);
            for (int y = 9; y <= 15; ++y) put(20, y, c), put(21, y, c);
            for (int y = 15; y <= 18; ++y) put(16, y, c), put(17, y, c);
            for (int y = 21; y <= 23; ++y) put(16, y, c), put(17, y, c);
        } else {  // an exclamation mark or an i
            // The same two strokes serve both marks: the i has its dot in rows 8 to 10 above the
            // stem, the exclamation mark in rows 23 to 25 below it.
            const bool info = id == 32516 || id == 32512;
            for (int y = info ? 14 : 10; y <= (info ? 24 : 21); ++y) put(15, y, c), put(16, y, c);
            for (int y = info ? 8 : 23; y <= (info ? 10 : 25); ++y) put(15, y, c), put(16, y, c);
        }
    };
    // The mark goes on after the body, which would otherwise cover it; black stands out on the
    // yellow triangle.
    mark(id == 32515 ? black : white);
    return icon;
}

}  // namespace

HICON systemIcon(WORD id) {
    auto& m = model();
    auto key = std::make_pair(static_cast<HINSTANCE>(nullptr), id);
    // A cached handle is returned unchecked, which relies on shared icons never being erased by
    // DestroyIcon.
    if (auto it = m.iconCache.find(key); it != m.iconCache.end()) return it->second;
    // Other ids give null and leave no cache entry.
    if (id < 32512 || id > 32517) return nullptr;
    const uint32_t t = m.newToken();
    m.icons[t] = systemPicture(id);
    HICON h = toHandle<HICON>(t);
    m.iconCache[key] = h;
    return h;
}

}  // namespace ui

namespace win32 {

using ui::model;

int LoadString(HINSTANCE instance, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // The caller's buffer is an empty string even when the lookup fails.
    buffer[0] = 0;
    const ModuleResources* r = resourcesOf(instance);
    // Larger ids are refused before the cast, which would turn 0x10001 into id 1.
    const char* text = r && id <= 0xFFFF ? findString(*r, static_cast<WORD>(id)) : nullptr;
    if (!text) {
        ui::setWindowError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // The size includes the terminating zero: ten characters into a buffer of 5 copy four and
    // return 4. An empty text also returns 0, but sets no error.
    const int n = std::min<int>(static_cast<int>(std::strlen(text)), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return n;
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
    // Only numeric ids packed into the pointer are supported, not icon names.
    if (!IS_INTRESOURCE(name)) return nullptr;
    const WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    const ModuleResources* r = resourcesOf(instance);
    const IconImage* image = r ? findIcon(*r, id) : nullptr;
    // With a null instance the program's own icon comes first and the system's picture second; a
    // named module never falls back to the system's.
    if (!image) return instance ? nullptr : ui::systemIcon(id);
    auto& m = model();
    auto key = std::make_pair(instance, id);
    // The cached handle counts only while its icon still exists; otherwise a new one is made and
    // the entry overwritten.
    if (auto it = m.iconCache.find(key); it != m.iconCache.end() && m.icon(it->second))
        return it->second;
    HICON h = ui::makeIcon(*image, true);
    m.iconCache[key] = h;
    return h;
}

// Both arguments are ignored: every cursor request gets the handle cached for one system icon.
HCURSOR LoadCursor(HINSTANCE, const char*) {
    return ui::systemIcon(32512);
}

void* LoadImage(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags) {
    if (type != IMAGE_ICON) return nullptr;
    HICON shared = LoadIcon(instance, name);
    if (!shared) return nullptr;
    // Without this flag a zero size goes on to scaledIconCopy, which takes the source's size.
    if (flags & LR_DEFAULTSIZE) {
        if (cx == 0) cx = 32;
        if (cy == 0) cy = 32;
    }
    // The cached handle is returned only for a size of 32 or 0. Any other size, such as 16 by 16,
    // gets a new copy on each call even with LR_SHARED.
    if ((flags & LR_SHARED) && (cx == 0 || cx == 32) && (cy == 0 || cy == 32)) return shared;
    return ui::scaledIconCopy(shared, cx, cy);
}

BOOL DestroyIcon(HICON icon) {
    auto& m = model();
    ui::IconObject* i = m.icon(icon);
    if (!i) return FALSE;
    // Success is reported although nothing is freed, because iconCache may hand the same handle to
    // other callers.
    if (i->shared) return TRUE;  // shared icons live as long as the desktop
    m.icons.erase(ui::tokenOf(icon));
    return TRUE;
}

}  // namespace win32
