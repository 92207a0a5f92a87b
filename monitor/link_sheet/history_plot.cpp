/*
 * Draws a history plot with GDI: a frame with scale marks, a line of values, and bars from minimum
 * to maximum with an average mark. PlotGeometry::of turns the window size and scale into pixel
 * positions that the drawing functions share. DrawPlotFrame paints white over the plot, so it has
 * to run before the line or bars. Pens come from the caller, and each drawing function puts back
 * the GDI objects it found selected.
 */
#include "monitor/link_sheet/history_plot.h"

#include <algorithm>

#include "platform/ui/gdi.h"

namespace monitor {

namespace {

void fill(win32::HDC dc, int left, int top, int right, int bottom, win32::COLORREF colour) {
    // Empty or inverted rectangles are skipped before a brush is made. FillRect leaves out the
    // right and bottom edges, which is why callers pass one past the last pixel.
    if (right <= left || bottom <= top) return;
    const win32::RECT r{left, top, right, bottom};
    win32::HBRUSH brush = win32::CreateSolidBrush(colour);
    win32::FillRect(dc, &r, brush);
    win32::DeleteObject(brush);
}

constexpr win32::COLORREF kWhite = win32::RGB(255, 255, 255);
constexpr win32::COLORREF kGreen = win32::RGB(0, 255, 0);

}  // namespace

PlotGeometry PlotGeometry::of(int width, int height, int scale) {
    PlotGeometry g;
    g.width = width;
    g.height = height;
    g.scale = scale;
    g.plot = {5, 1, width - 1, height};
    // The 6 is the plot's left edge plus the pixel lost at the right, and a window narrower than
    // that gets column width 0.
    g.column = std::max(0, (width - 6) / kPlotColumns);
    const int f = scale == 0 ? 8 : 10;
    // The height is divided into 110 units. At height 110, scale 0 puts the bounds at rows 7 and
    // 101, any other scale at 9 and 103.
    g.bound1 = f * height / 110 - 1;
    g.bound2 = (f + 92) * height / 110 + 1;
    return g;
}

int PlotGeometry::clip(int y) const {
    // The inner max keeps the upper limit from falling below the lower one in a very low window,
    // as std::clamp requires.
    return std::clamp(y, plot.top, std::max(plot.top, plot.bottom - 1));
}

// Larger values lie higher up. At height 110, value 50 falls on row 50 with scale 0 and on row 99
// with any other.
int PlotGeometry::lineY(unsigned value) const {
    const int v = static_cast<int>(value);
    return clip(((scale == 0 ? 100 : 149) - v) * height / 110);
}

int PlotGeometry::barY(unsigned value) const {
    const int v = static_cast<int>(value) - (scale == 0 ? 0 : 47);
    return clip((102 - v) * height / 110);
}

void DrawPlotFrame(win32::HDC dc, const PlotGeometry& g, const PlotPens& pens, bool redraw) {
    const win32::RECT& p = g.plot;
    const int h = g.height;
    if (redraw) {
        win32::HGDIOBJ oldPen = win32::SelectObject(dc, pens.black);
        win32::HGDIOBJ oldBrush = win32::SelectObject(dc, win32::GetStockObject(win32::NULL_BRUSH));
        win32::Rectangle(dc, p.left - 1, p.top - 1, p.right + 1, p.bottom + 1);
        fill(dc, p.left, p.top, p.right + 1, p.bottom, kWhite);
        win32::SelectObject(dc, pens.dottedRed);
        for (int y : {g.bound1, g.bound2}) {
            win32::MoveToEx(dc, p.left, y, nullptr);
            win32::LineTo(dc, p.right, y);
        }
        win32::SelectObject(dc, pens.black);
        for (int i = 1; i <= 10; ++i) {
            const int y = i * h * 10 / 110;
            win32::MoveToEx(dc, p.left - 1, y, nullptr);
            win32::LineTo(dc, p.left - 4, y);
        }
        for (int i = 0; i <= 10; ++i) {
            // Marks start at the right edge and go left six columns at a time, so a column width
            // of 5 spaces them 30 pixels apart.
            const int x = p.right - i * g.column * 6 - 1;
            win32::MoveToEx(dc, x, h, nullptr);
            win32::LineTo(dc, x, h + 4);
        }
        win32::SelectObject(dc, oldBrush);
        win32::SelectObject(dc, oldPen);
    }
    // Clears just the rows between the two dotted lines, so without a redraw the frame, marks and
    // dotted lines stay as they are.
    fill(dc, p.left, g.bound1 + 1, p.right + 1, g.bound2, kWhite);
}

void DrawPlotLine(win32::HDC dc, const PlotGeometry& g, const PlotPens& pens,
                  const HistoryRow& values) {
    win32::HGDIOBJ oldPen = win32::SelectObject(dc, pens.black);
    bool drawing = false;
    int lastY = 0;
    for (int i = 0; i < kPlotColumns; ++i) {
        const int x = g.columnX(i);
        const uint8_t v = values[static_cast<size_t>(i)];
        if (v == kNoLink) {
            // The line runs on at its last height to this column, then breaks.
            if (drawing) win32::LineTo(dc, x, lastY);
            drawing = false;
            continue;
        }
        lastY = g.lineY(v);
        if (drawing)
            win32::LineTo(dc, x, lastY);
        else
            win32::MoveToEx(dc, x, lastY, nullptr);
        // The next value continues the line from here; after a gap, MoveToEx starts a new stretch
        // without joining it to the old one.
        drawing = true;
    }
    win32::SelectObject(dc, oldPen);
}

void DrawRangeBars(win32::HDC dc, const PlotGeometry& g, const PlotPens& pens,
                   const HistoryRow& minimum, const HistoryRow& maximum,
                   const HistoryRow& average) {
    win32::HGDIOBJ oldPen = win32::SelectObject(dc, pens.black);
    for (int i = 0; i < kPlotColumns; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (maximum[at] == kNoLink) continue;
        // Index 0 is the rightmost column. With the right edge at 305 and column width 5, its bar
        // covers 300 to 303, leaving a gap before the edge.
        const int left = g.plot.right - i * g.column - g.column;
        const int right = g.plot.right - i * g.column - 1;
        // The maximum gives the top because rows count downwards. If both ends land on the same
        // row, fill draws nothing and only the average mark shows.
        fill(dc, left, g.barY(maximum[at]), right, g.barY(minimum[at]), kGreen);
        if (average[at] != kNoLink) {
            const int y = g.barY(average[at]);
            win32::MoveToEx(dc, left, y, nullptr);
            win32::LineTo(dc, right, y);
        }
    }
    win32::SelectObject(dc, oldPen);
}

}  // namespace monitor
