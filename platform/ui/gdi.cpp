// Device contexts over window rasters: pens, brushes, fonts, lines,
// rectangles, pixels and text in the stand-in's own cell font.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/ui/font_cells.h"
#include "platform/ui/model.h"

namespace ui {

// Replaces the whole contents, keeping nothing of the old picture; negative sizes count as 0.
void Raster::resize(int w, int h, COLORREF fill) {
    width = std::max(w, 0);
    height = std::max(h, 0);
    pixels.assign(static_cast<size_t>(width) * height, fill);
}

// Pixels are stored row by row: in a raster 10 wide, x 3 and y 2 is entry 23.
COLORREF Raster::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    return pixels[static_cast<size_t>(y) * width + x];
}

// Points outside are dropped, so lines and text need no clipping of their own. The mask clears the
// high byte, so a pixel stored here can never equal CLR_INVALID.
void Raster::set(int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * width + x] = c & 0x00FFFFFF;
}

// Right and bottom are exclusive. Clipping r to the raster keeps the loops in bounds: left -3 and
// right 4 paint columns 0 to 3, and an empty or inverted rectangle paints nothing.
void Raster::fill(RECT r, COLORREF c) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, width);
    r.bottom = std::min<LONG>(r.bottom, height);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            pixels[static_cast<size_t>(y) * width + x] = c & 0x00FFFFFF;
}

// The raster is made on first use and follows the client size. A size change refills it with the
// background, so whatever was drawn before is gone and must be painted again.
Raster& rasterOf(Window& w) {
    RECT c;
    GetClientRect(w.handle, &c);
    if (!w.raster) {
        w.raster = std::make_unique<Raster>();
        w.raster->resize(c.right, c.bottom, windowBackground(w));
    } else if (w.raster->width != c.right || w.raster->height != c.bottom) {
        w.raster->resize(c.right, c.bottom, windowBackground(w));
    }
    return *w.raster;
}

HFONT defaultFont() {
    return GetStockObject(DEFAULT_GUI_FONT);
}

namespace {

// Copies the object into the model's table under a fresh token; the handle is only that token in
// another type.
HGDIOBJ newObject(const GdiObject& o) {
    auto& m = model();
    const uint32_t t = m.newToken();
    m.gdi[t] = o;
    return toHandle<HGDIOBJ>(t);
}

struct Target {
    DeviceContext* dc = nullptr;
    Raster* raster = nullptr;
};

// Finds what a drawing call writes to and marks the window as painted. Both pointers are set or
// both are null, so callers need to test only dc. They point into the model and should not be kept
// beyond the call.
Target target(HDC h) {
    auto& m = model();
    auto it = m.dcs.find(tokenOf(h));
    if (it == m.dcs.end()) return {};
    Window* w = m.liveWindow(it->second.window);
    if (!w) return {};
    w->painted = true;
    return {&it->second, &rasterOf(*w)};
}

// Gives null when there is nothing to draw with, so callers simply skip the outline; brush does
// the same for the filling.
const GdiObject* pen(const DeviceContext& dc) {
    const GdiObject* p = model().gdiObject(dc.pen);
    return p && !p->null && p->style != PS_NULL ? p : nullptr;
}

const GdiObject* brush(const DeviceContext& dc) {
    const GdiObject* b = model().gdiObject(dc.brush);
    return b && !b->null ? b : nullptr;
}

// One pixel wide; the end point is not drawn, as on Windows.
void line(Raster& r, const GdiObject& p, int x0, int y0, int x1, int y1) {
    // Bresenham's method: err weighs the steps in x against those in y, using integers only. From
    // 0,0 to 3,1 it starts with dx 3, dy -1 and err 2, draws 0,0 then 1,0 then 2,1 and stops on
    // reaching 3,1.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int step = 0;
    while (!(x0 == x1 && y0 == y1)) {
        // Dots take every second pixel; dashes are 18 pixels on and 6 off. The count starts anew
        // with each line.
        const bool on = p.style == PS_DOT    ? (step % 2 == 0)
                        : p.style == PS_DASH ? (step % 24) < 18
                                             : true;
        if (on) r.set(x0, y0, p.color);
        ++step;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Each context starts with a black pen, a white brush and the default font, whatever was selected
// in earlier ones. It stays in the table until ReleaseDC, EndPaint or BeginPaint's own cleanup
// erases it.
HDC newDc(HWND hwnd, bool paint) {
    auto& m = model();
    DeviceContext dc;
    dc.window = hwnd;
    dc.pen = GetStockObject(BLACK_PEN);
    dc.brush = GetStockObject(WHITE_BRUSH);
    dc.font = defaultFont();
    dc.paint = paint;
    const uint32_t t = m.newToken();
    m.dcs[t] = dc;
    return toHandle<HDC>(t);
}

}  // namespace

}  // namespace ui

namespace win32 {

using ui::GdiObject;
using ui::model;

HDC GetDC(HWND hwnd) {
    if (!model().liveWindow(hwnd)) return nullptr;
    return ui::newDc(hwnd, false);
}

// The drawing calls do not report a change themselves; it is reported here, when the context is
// given back. An unknown context, such as one released twice, gives 0.
int ReleaseDC(HWND, HDC dc) {
    auto& m = model();
    if (!m.dcs.erase(ui::tokenOf(dc))) return 0;
    m.changed();
    return 1;
}

// Erases the background if that is due, marks the window valid and hands out a paint context. The
// paint rectangle is the whole client area, not just the part that was invalidated.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    auto& m = model();
    ui::Window* w = m.liveWindow(hwnd);
    if (!w || !paint) return nullptr;
    paint->fErase = FALSE;
    if (w->erase) {
        // Cleared before the message is sent, so a BeginPaint inside its handler does not erase
        // again.
        w->erase = false;
        HDC eraseDc = ui::newDc(hwnd, true);
        // A handler that returns 0 has not erased the background, so fErase tells the painter that
        // this is still to be done.
        paint->fErase =
            SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(eraseDc), 0) ? FALSE : TRUE;
        m.dcs.erase(ui::tokenOf(eraseDc));
        // The handler may have destroyed the window, so the pointer is fetched anew before it is
        // used.
        if ((w = m.liveWindow(hwnd)) == nullptr) return nullptr;
    }
    // Cleared before painting starts, so an invalidation made while painting is kept for the next
    // round.
    w->invalid = false;
    GetClientRect(hwnd, &paint->rcPaint);
    paint->hdc = ui::newDc(hwnd, true);
    return paint->hdc;
}

// Needs only the context in the structure, which BeginPaint filled in; like ReleaseDC it reports
// the change.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (!paint) return FALSE;
    model().dcs.erase(ui::tokenOf(paint->hdc));
    model().changed();
    return TRUE;
}

// The width is ignored, as line draws one pixel wide whatever was asked for.
HPEN CreatePen(int style, int, COLORREF color) {
    GdiObject o;
    o.kind = GdiObject::Kind::Pen;
    o.style = style;
    o.color = color;
    o.null = style == PS_NULL;
    return ui::newObject(o);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    GdiObject o;
    o.kind = GdiObject::Kind::Brush;
    o.color = color;
    return ui::newObject(o);
}

// Windows takes a negative height as character height; here just the size is kept, without the
// sign. Height and face are stored, but TextOut draws the one cell font whichever font is
// selected.
HFONT CreateFont(int height, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                 DWORD, const char* face) {
    GdiObject o;
    o.kind = GdiObject::Kind::Font;
    o.height = std::abs(height);
    o.face = face ? face : "";
    return ui::newObject(o);
}

HGDIOBJ GetStockObject(int which) {
    auto& m = model();
    // Stock objects take the first tokens of their own range.
    const uint32_t token = 0x10 + static_cast<uint32_t>(which);
    if (which < 0 || which > 20) return nullptr;
    // Made on the first request and found again afterwards, so the same number gives the same
    // handle. The highest number, 20, gives token 0x24, below the range GetSysColorBrush uses.
    if (!m.gdi.count(token)) {
        GdiObject o;
        o.stock = true;
        switch (which) {
            case WHITE_BRUSH:
                o.kind = GdiObject::Kind::Brush;
                o.color = RGB(255, 255, 255);
                break;
            case LTGRAY_BRUSH:
                o.kind = GdiObject::Kind::Brush;
                o.color = RGB(192, 192, 192);
                break;
            case GRAY_BRUSH:
                o.kind = GdiObject::Kind::Brush;
                o.color = RGB(128, 128, 128);
                break;
            case BLACK_BRUSH:
                o.kind = GdiObject::Kind::Brush;
                o.color = 0;
                break;
            case NULL_BRUSH:
                o.kind = GdiObject::Kind::Brush;
                o.null = true;
                break;
            case WHITE_PEN:
                o.kind = GdiObject::Kind::Pen;
                o.color = RGB(255, 255, 255);
                break;
            case BLACK_PEN:
                o.kind = GdiObject::Kind::Pen;
                o.color = 0;
                break;
            case NULL_PEN:
                o.kind = GdiObject::Kind::Pen;
                o.null = true;
                break;
            case DEFAULT_GUI_FONT:
                o.kind = GdiObject::Kind::Font;
                o.height = 8;
                o.face = "MS Sans Serif";
                break;
            // Numbers in range but without an object here leave before anything is stored.
            default:
                return nullptr;
        }
        m.gdi[token] = o;
    }
    return ui::toHandle<HGDIOBJ>(token);
}

// The object's kind picks the slot, and the previous handle is returned so the caller can put it
// back. An unknown context or object changes nothing and gives null.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    auto& m = model();
    auto it = m.dcs.find(ui::tokenOf(dc));
    GdiObject* o = m.gdiObject(object);
    if (it == m.dcs.end() || !o) return nullptr;
    HGDIOBJ* slot = o->kind == GdiObject::Kind::Pen     ? &it->second.pen
                    : o->kind == GdiObject::Kind::Brush ? &it->second.brush
                                                        : &it->second.font;
    HGDIOBJ old = *slot;
    *slot = object;
    return old;
}

BOOL DeleteObject(HGDIOBJ object) {
    auto& m = model();
    GdiObject* o = m.gdiObject(object);
    if (!o) return FALSE;
    // Stock objects are shared by all contexts, so deleting one reports success but leaves it in
    // place.
    if (!o->stock) m.gdi.erase(ui::tokenOf(object));
    return TRUE;
}

COLORREF GetSysColor(int index) {
    switch (index) {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
            return RGB(0, 0, 0);
        case COLOR_BTNFACE:
            return RGB(212, 208, 200);
        default:
            return RGB(212, 208, 200);
    }
}

HBRUSH GetSysColorBrush(int index) {
    auto& m = model();
    // The mask keeps the token between 0x40 and 0x5F, clear of the stock objects. The brush is
    // marked as stock, so DeleteObject leaves it alone.
    const uint32_t token = 0x40 + static_cast<uint32_t>(index & 0x1F);
    if (!m.gdi.count(token)) {
        GdiObject o;
        o.kind = GdiObject::Kind::Brush;
        o.color = GetSysColor(index);
        o.stock = true;
        m.gdi[token] = o;
    }
    return ui::toHandle<HBRUSH>(token);
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
    auto& m = model();
    auto it = m.dcs.find(ui::tokenOf(dc));
    if (it == m.dcs.end()) return FALSE;
    if (old) *old = it->second.pos;
    it->second.pos = POINT{x, y};
    return TRUE;
}

// The position moves even when the pen draws nothing. The end point is left undrawn, and a
// following LineTo starts with it, so joined lines paint each corner once.
BOOL LineTo(HDC dc, int x, int y) {
    ui::Target t = ui::target(dc);
    if (!t.dc) return FALSE;
    if (const GdiObject* p = ui::pen(*t.dc))
        ui::line(*t.raster, *p, t.dc->pos.x, t.dc->pos.y, x, y);
    t.dc->pos = POINT{x, y};
    return TRUE;
}

// Right and bottom are exclusive, and swapped corners are put in order first. The filling covers
// the full area and the outline is then drawn over its edge.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    ui::Target t = ui::target(dc);
    if (!t.dc) return FALSE;
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (const GdiObject* b = ui::brush(*t.dc))
        t.raster->fill(RECT{left, top, right, bottom}, b->color);
    if (const GdiObject* p = ui::pen(*t.dc)) {
        // Each side leaves out its last pixel and the next side begins there, closing the loop.
        // For 0,0,4,3 the top paints x 0 to 2 and the right side starts at 3,0.
        ui::line(*t.raster, *p, left, top, right - 1, top);
        ui::line(*t.raster, *p, right - 1, top, right - 1, bottom - 1);
        ui::line(*t.raster, *p, right - 1, bottom - 1, left, bottom - 1);
        ui::line(*t.raster, *p, left, bottom - 1, left, top);
    }
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    ui::Target t = ui::target(dc);
    GdiObject* b = model().gdiObject(brush);
    if (!t.dc || !rect || !b || b->kind != GdiObject::Kind::Brush) return 0;
    // A null brush counts as success but paints nothing.
    if (!b->null) t.raster->fill(*rect, b->color);
    return 1;
}

// The frame is one pixel thick and lies inside the rectangle, made of four thin fills: top,
// bottom, left and right.
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    ui::Target t = ui::target(dc);
    GdiObject* b = model().gdiObject(brush);
    if (!t.dc || !rect || !b || b->null) return 0;
    const RECT& r = *rect;
    t.raster->fill(RECT{r.left, r.top, r.right, r.top + 1}, b->color);
    t.raster->fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, b->color);
    t.raster->fill(RECT{r.left, r.top, r.left + 1, r.bottom}, b->color);
    t.raster->fill(RECT{r.right - 1, r.top, r.right, r.bottom}, b->color);
    return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    ui::Target t = ui::target(dc);
    // Tested here although set drops such points anyway, because the caller is to learn that
    // nothing was drawn.
    if (!t.dc || x < 0 || y < 0 || x >= t.raster->width || y >= t.raster->height)
        return CLR_INVALID;
    t.raster->set(x, y, color);
    return color & 0x00FFFFFF;
}

// Looks the window up itself instead of using target, so that reading a pixel does not mark the
// window as painted.
COLORREF GetPixel(HDC dc, int x, int y) {
    auto& m = model();
    auto it = m.dcs.find(ui::tokenOf(dc));
    if (it == m.dcs.end()) return CLR_INVALID;
    ui::Window* w = m.liveWindow(it->second.window);
    if (!w) return CLR_INVALID;
    return ui::rasterOf(*w).get(x, y);
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    auto it = model().dcs.find(ui::tokenOf(dc));
    if (it == model().dcs.end()) return CLR_INVALID;
    const COLORREF old = it->second.textColor;
    it->second.textColor = color;
    return old;
}

// TextOut uses this colour only while the background mode is OPAQUE.
COLORREF SetBkColor(HDC dc, COLORREF color) {
    auto it = model().dcs.find(ui::tokenOf(dc));
    if (it == model().dcs.end()) return CLR_INVALID;
    const COLORREF old = it->second.bkColor;
    it->second.bkColor = color;
    return old;
}

int SetBkMode(HDC dc, int mode) {
    auto it = model().dcs.find(ui::tokenOf(dc));
    if (it == model().dcs.end()) return 0;
    const int old = it->second.bkMode;
    it->second.bkMode = mode;
    return old;
}

// Length counts bytes, and a negative one means up to the terminating zero. Each byte takes one
// cell, so the third starts at x + 12; a line break gets a cell like any other byte and does not
// start a new line.
BOOL TextOut(HDC dc, int x, int y, const char* text, int length) {
    ui::Target t = ui::target(dc);
    if (!t.dc || !text) return FALSE;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    for (int i = 0; i < length; ++i) {
        const int cx = x + i * ui::kCellWidth;
        if (t.dc->bkMode == OPAQUE)
            t.raster->fill(RECT{cx, y, cx + ui::kCellWidth, y + ui::kCellHeight}, t.dc->bkColor);
        const uint8_t* glyph = ui::glyphOf(static_cast<unsigned char>(text[i]));
        // A glyph fills five of the cell's six columns, which leaves the last as the gap to the
        // next letter. In each column byte, bit 0 is the top row.
        for (int col = 0; col < 5; ++col)
            for (int row = 0; row < 8; ++row)
                if (glyph[col] & (1u << row)) t.raster->set(cx + col, y + row, t.dc->textColor);
    }
    return TRUE;
}

// The cells are fixed, so no context is needed: five bytes measure 30 by 8.
BOOL GetTextExtentPoint32(HDC, const char* text, int length, SIZE* size) {
    if (!text || !size) return FALSE;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    *size = SIZE{length * ui::kCellWidth, ui::kCellHeight};
    return TRUE;
}

// Lays out a single line without wrapping or clipping and returns its height. With DT_CALCRECT it
// only sets the right and bottom edges and draws nothing.
int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format) {
    if (!text || !rect) return 0;
    if (length < 0) length = static_cast<int>(std::strlen(text));
    const int width = length * ui::kCellWidth;
    if (format & DT_CALCRECT) {
        rect->right = rect->left + width;
        rect->bottom = rect->top + ui::kCellHeight;
        return ui::kCellHeight;
    }
    int x = rect->left;
    // Three letters are 18 wide, so in a rectangle from 0 to 100 they start at 41. Text wider than
    // the rectangle starts left of it.
    if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - width) / 2;
    if (format & DT_RIGHT) x = rect->right - width;
    int y = rect->top;
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - ui::kCellHeight) / 2;
    TextOut(dc, x, y, text, length);
    return ui::kCellHeight;
}

}  // namespace win32
