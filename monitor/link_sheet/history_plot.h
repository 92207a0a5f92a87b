// The geometry and drawing of one history graph: the plot inside a control
// of W x H pixels, its bound lines and scale ticks, and the 60 newest values
// of a history as a line or as range bars. Scale 0 shows dB (0 to 100),
// scale 1 raw levels (dBm + 149).
#pragma once

#include <array>
#include <cstdint>

#include "monitor/link_statistics.h"
#include "platform/ui/types.h"

namespace monitor {

inline constexpr int kPlotColumns = 60;

struct PlotGeometry {
    int width = 0, height = 0, scale = 0;
    win32::RECT plot{};
    int column = 0;
    int bound1 = 0, bound2 = 0;

    static PlotGeometry of(int width, int height, int scale);
    // The right edge of column i (0 the newest, at the right).
    int columnX(int i) const { return plot.right - i * column - 1; }
    // A value's height as a line or a bar, kept inside the plot: values
    // beyond the scale sit at its edge.
    int lineY(unsigned value) const;
    int barY(unsigned value) const;

  private:
    int clip(int y) const;
};

struct PlotPens {
    win32::HPEN black = nullptr, dottedRed = nullptr, green = nullptr;
};

using HistoryRow = std::array<uint8_t, kHistoryLength>;

// The frame when redraw is set (outline, white plot, bound lines, ticks),
// and always the white band between the bound lines.
void DrawPlotFrame(win32::HDC dc, const PlotGeometry& g, const PlotPens& pens, bool redraw);
// The newest 60 values joined; kNoLink breaks the line.
void DrawPlotLine(win32::HDC dc, const PlotGeometry& g, const PlotPens& pens,
                  const HistoryRow& values);
// A green bar from minimum to maximum per period, a black mark at the
// average; no bar where the maximum is kNoLink.
void DrawRangeBars(win32::HDC dc, const PlotGeometry& g, const PlotPens& pens,
                   const HistoryRow& minimum, const HistoryRow& maximum, const HistoryRow& average);

}  // namespace monitor
