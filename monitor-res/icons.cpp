// The 52 icons, 32 x 32 in the 16 standard colours, drawn at compile time
// from a few shapes: the computer, the adapter, the access point and the
// modem, signal bars for the tray, radio waves for the link animation, the
// log states and the telephone of the gateway modem.
#include <array>

#include "monitor-res/tables.h"

namespace smres {

namespace {

// Each value is an index into kPalette, from Black at 0 to White at 15, so the order here and
// there must stay the same. None lies outside those 16 entries: it marks a pixel that no shape has
// drawn, and must not be used to look up a colour.
enum Colour : uint8_t {
    Black,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Grey,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White,
    None = 255
};

// Indexed by Colour and shared by all the icons. Teal, for example, is 6, and entry 6 is RGB(0,
// 128, 128). Inserting or moving an entry recolours every shape that uses the indexes behind it.
constexpr COLORREF kPalette[16] = {
    win32::RGB(0, 0, 0),       win32::RGB(128, 0, 0),     win32::RGB(0, 128, 0),
    win32::RGB(128, 128, 0),   win32::RGB(0, 0, 128),     win32::RGB(128, 0, 128),
    win32::RGB(0, 128, 128),   win32::RGB(192, 192, 192), win32::RGB(128, 128, 128),
    win32::RGB(255, 0, 0),     win32::RGB(0, 255, 0),     win32::RGB(255, 255, 0),
    win32::RGB(0, 0, 255),     win32::RGB(255, 0, 255),   win32::RGB(0, 255, 255),
    win32::RGB(255, 255, 255),
};

// A picture under construction, one palette index per pixel, stored row by row. Everything is
// constexpr, so the drawing functions run in the compiler and only finished pixel arrays reach the
// program. The shapes paint over each other: where two overlap, the one drawn later wins.
struct Canvas {
    std::array<uint8_t, 32 * 32> px{};
    constexpr Canvas() {
        // px{} alone would give zeros, and zero is Black, so the empty canvas has to be set to
        // None explicitly.
        for (auto& p : px) p = None;
    }
    constexpr void dot(int x, int y, uint8_t c) {
        // Clips to the canvas, so the other methods need no bounds checks of their own. Without
        // the test on x, a dot at x = 32 would land on the first pixel of the next row.
        if (x >= 0 && x < 32 && y >= 0 && y < 32) px[static_cast<size_t>(y * 32 + x)] = c;
    }
    constexpr void fill(int x0, int y0, int x1, int y1, uint8_t c) {  // inclusive
        // Both corners belong to the rectangle: fill(5, 5, 6, 6) sets four pixels. If x1 < x0 or
        // y1 < y0, nothing is drawn.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) dot(x, y, c);
    }
    constexpr void frame(int x0, int y0, int x1, int y1, uint8_t c) {
        // The comma operator keeps both dots in the loop body, so the two opposite edges are drawn
        // in one pass. The corners are set twice, with the same colour.
        for (int x = x0; x <= x1; ++x) dot(x, y0, c), dot(x, y1, c);
        for (int y = y0; y <= y1; ++y) dot(x0, y, c), dot(x1, y, c);
    }
    // Bresenham's line in integers, for any direction, with both end points drawn. dx is held
    // positive and dy negative, and err collects the distance from the ideal line. From (14, 8) to
    // (18, 20), dx = 4, dy = -12 and err starts at -8, which gives (14, 8), (14, 9), (15, 10) and
    // so on.
    constexpr void line(int x0, int y0, int x1, int y1, uint8_t c) {
        const int dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y0 - y1 : y1 - y0;
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            dot(x0, y0, c);
            // Tested after the dot, so a line whose ends coincide still draws its one pixel.
            if (x0 == x1 && y0 == y1) return;
            // Taken once, before err changes: both tests below need the old value, and a diagonal
            // step passes both of them.
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    // The right (dir 1) or left (dir -1) part of a ring around (cx, cy).
    constexpr void arc(int cx, int cy, int r, int dir, uint8_t c) {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Multiplying by dir mirrors the x axis, so the one test below serves both the
                // right and the left side.
                const int dx = (x - cx) * dir, dy = y - cy;
                const int d2 = dx * dx + dy * dy;
                // Squared distances avoid a square root. A pixel belongs to the ring from r - 1 to
                // r, so r = 4 accepts d2 from 9 to 16. The condition dx * 2 >= |dy| keeps the part
                // within about 63 degrees of the horizontal: (2, 3) is drawn, with d2 = 13 and 4
                // >= 3, but (1, 3) is not, as 2 < 3.
                if (dx > 0 && dx * 2 >= (dy < 0 ? -dy : dy) && d2 >= (r - 1) * (r - 1) &&
                    d2 <= r * r)
                    dot(x, y, c);
            }
    }
};

constexpr void computer(Canvas& c, int x, int y) {  // 13 x 14 at (x, y)
    c.fill(x, y, x + 12, y + 9, Grey);
    c.fill(x + 1, y + 1, x + 11, y + 8, Teal);
    c.fill(x + 5, y + 10, x + 7, y + 11, Grey);
    c.fill(x + 2, y + 12, x + 10, y + 13, Silver);
    // Drawn last, exactly over the outermost pixels of the first fill, so the teal screen gets a
    // black edge and only the stand stays grey.
    c.frame(x, y, x + 12, y + 9, Black);
}

// (x, y) is the top of the aerials: they take the first eight rows and the box the eight rows
// below. When not active, the whole shape is in Silver and Grey, lamps included.
constexpr void accessPoint(Canvas& c, int x, int y, bool active) {  // 12 x 16
    const uint8_t body = active ? Blue : Silver, edge = active ? Navy : Grey;
    c.line(x + 2, y, x + 2, y + 7, edge);
    c.line(x + 9, y, x + 9, y + 7, edge);
    c.fill(x, y + 8, x + 11, y + 15, body);
    c.frame(x, y + 8, x + 11, y + 15, edge);
    c.dot(x + 3, y + 12, active ? Lime : Grey);
    c.dot(x + 6, y + 12, active ? Lime : Grey);
}

// The 14 x 10 size is that of the box alone. The aerial rises five rows above y, so a caller has
// to leave room there: at y = 14 it takes rows 9 to 13.
constexpr void modem(Canvas& c, int x, int y, bool active) {  // 14 x 10
    c.fill(x, y, x + 13, y + 9, active ? Olive : Silver);
    c.frame(x, y, x + 13, y + 9, active ? Black : Grey);
    // Four lamps, two pixels apart, at x + 3 to x + 9. On an active modem the first two are Lime
    // and the last two Yellow.
    for (int i = 0; i < 4; ++i)
        c.dot(x + 3 + 2 * i, y + 6, active ? (i < 2 ? Lime : Yellow) : Grey);
    c.line(x + 11, y - 5, x + 11, y - 1, active ? Black : Grey);
}

constexpr void adapter(Canvas& c) {  // the USB adapter, centred
    c.fill(9, 10, 22, 21, Silver);
    c.frame(9, 10, 22, 21, Black);
    // Starts at column 22, on the frame's right edge, and so replaces the black pixels there and
    // joins the plug to the body. It must come after the frame.
    c.fill(22, 13, 27, 18, Grey);
    c.line(12, 6, 12, 9, Black);
}

// Two diagonals made of 2 x 2 blocks that move one pixel at a time, so neighbouring blocks overlap
// and the strokes have no gaps. Together they cover the square from 10 to 22 in both directions.
constexpr void cross(Canvas& c, uint8_t colour) {
    for (int i = 0; i < 12; ++i) {
        c.fill(10 + i, 10 + i, 11 + i, 11 + i, colour);
        c.fill(10 + i, 21 - i, 11 + i, 22 - i, colour);
    }
}

// Built from four rectangles: the top bar, the right side, the stem and the dot. Rows 18 and 19
// stay free, which separates the dot from the stem.
constexpr void question(Canvas& c, uint8_t colour) {
    c.fill(12, 6, 19, 7, colour);
    c.fill(18, 7, 19, 13, colour);
    c.fill(15, 13, 17, 17, colour);
    c.fill(15, 20, 17, 22, colour);
}

// Tray: five bars of growing height, `lit` of them in `colour`.
constexpr Canvas bars(int lit, uint8_t colour) {
    Canvas c;
    for (int i = 0; i < 5; ++i) {
        // Bars four pixels wide start at x = 3, 9, 15, 21 and 27, so the last one ends at column
        // 30. Their tops are at 24, 20, 16, 12 and 8 over a common bottom row 28.
        const int x = 3 + 6 * i, top = 24 - 4 * i;
        c.fill(x, top, x + 3, 28, i < lit ? colour : uint8_t{Silver});
        c.frame(x, top, x + 3, 28, Grey);
    }
    return c;
}

constexpr Canvas brokenLink() {
    // With no bar lit, all five are Silver and the colour argument has no effect.
    Canvas c = bars(0, Silver);
    c.line(4, 4, 27, 27, Red);
    c.line(5, 4, 28, 27, Red);
    c.line(4, 27, 27, 4, Red);
    return c;
}

constexpr Canvas peerToPeer() {
    Canvas c;
    computer(c, 1, 2);
    computer(c, 18, 16);
    // Joins the two machines: it starts one column to the right of the first screen and ends on
    // the left edge of the second, at column 18. It is drawn after both, so its end stays visible
    // on that edge.
    c.line(14, 8, 18, 20, Green);
    return c;
}

constexpr Canvas apMode() {
    Canvas c;
    accessPoint(c, 10, 8, true);
    // One call for each side of the same ring around (16, 4). As arc leaves out the steep parts,
    // the ring stays open above and below.
    c.arc(16, 4, 5, 1, Green);
    c.arc(16, 4, 5, -1, Green);
    return c;
}

// The mark goes on after the adapter, so it covers the picture. True gives the cross, false the
// question mark.
constexpr Canvas withMark(bool crossMark) {
    Canvas c;
    adapter(c);
    if (crossMark)
        cross(c, Red);
    else
        question(c, Red);
    return c;
}

// Gives one shape on an otherwise empty canvas, chosen by number: 0 the computer, 1 and 2 the
// access point active and inactive, 3 and 4 the modem active and inactive. Any other number
// returns a canvas with nothing drawn.
constexpr Canvas single(int what) {
    Canvas c;
    switch (what) {
        case 0:
            computer(c, 9, 9);
            break;
        case 1:
            accessPoint(c, 10, 8, true);
            break;
        case 2:
            accessPoint(c, 10, 8, false);
            break;
        case 3:
            modem(c, 9, 14, true);
            break;
        case 4:
            modem(c, 9, 14, false);
            break;
        default:
            break;
    }
    return c;
}

// 1 is Lime, 2 Yellow and 3 Red. Every other level falls through to Black, which is how the table
// gets its fourth set of waves with level 4.
constexpr uint8_t levelColour(int level) {
    if (level == 1) return Lime;
    if (level == 2) return Yellow;
    return level == 3 ? uint8_t{Red} : uint8_t{Black};
}

// A wave frame: three rings at position 0 to 2, leaving the computer
// (towards the right) or arriving from the access point (towards the left).
constexpr Canvas wave(bool leaving, int position, int level) {
    Canvas c;
    const int dir = leaving ? 1 : -1;
    // Each position moves the centre eight pixels: 2, 10 and 18 when leaving, 29, 21 and 13 when
    // arriving. The largest ring, radius 12, then reaches column 30 or column 1 at the last
    // position, so it is never cut off at the far side.
    const int cx = leaving ? 2 + 8 * position : 29 - 8 * position;
    for (int r = 4; r <= 12; r += 4) c.arc(cx, 16, r, dir, levelColour(level));
    return c;
}

constexpr Canvas logIcon(int state) {  // 0 off, 1 on, 2 a record written
    Canvas c;
    c.fill(8, 4, 23, 27, White);
    c.frame(8, 4, 23, 27, Black);
    for (int y = 8; y <= 22; y += 4) c.line(11, y, 20, y, Grey);
    // The mark is painted last, over the page's lower right corner, and sticks out four pixels to
    // the right of the page. State 0 leaves the page plain.
    if (state >= 1) c.fill(20, 20, 27, 27, state == 2 ? Red : Lime);
    return c;
}

// The gateway modem's telephone: 0 handset on the cradle, 1 lifted with
// grey keys, 2 lifted with two keys lit, 3 yellow keys, 4 green keys.
constexpr Canvas telephone(int state) {
    Canvas c;
    c.fill(6, 16, 25, 27, Grey);
    c.frame(6, 16, 25, 27, Black);
    for (int i = 0; i < 4; ++i) {
        // Silver stays for states 0 and 1. State 2 changes only the first two keys, while 3 and 4
        // change all four.
        uint8_t key = Silver;
        if (state == 2 && i < 2) key = Lime;
        if (state == 3) key = Yellow;
        if (state == 4) key = Lime;
        c.fill(9 + 4 * i, 21, 10 + 4 * i, 23, key);
    }
    // On the cradle, the handset lies just above the body with row 15 left free. In every other
    // state it sits higher and three columns of its left side overhang the body, with a line down
    // from its corner as the cord.
    if (state == 0) {
        c.fill(5, 11, 26, 14, Black);
    } else {
        c.fill(3, 4, 24, 7, Black);
        c.line(3, 4, 1, 10, Black);
    }
    return c;
}

constexpr Canvas application() {
    Canvas c;
    computer(c, 2, 14);
    accessPoint(c, 19, 4, true);
    // The rings start from the computer and come last, so they run over the computer and the edge
    // of the access point.
    c.arc(8, 20, 8, 1, Lime);
    c.arc(8, 20, 12, 1, Lime);
    return c;
}

// Gives each picture a home with static storage: image keeps only a pointer to the pixels, and
// that pointer has to stay valid for the whole run. Picture is a lambda without captures, passed
// as a template argument and called at compile time.
template <auto Picture>
struct Stored {
    static constexpr Canvas canvas = Picture();
    // Refers to canvas and kPalette without copying them. The last 16 is the number of palette
    // entries and has to match kPalette.
    static constexpr win32::IconImage image{32, 32, canvas.px.data(), kPalette, 16};
};

// Makes one table row from an id and a drawing expression. Every use writes a new lambda, which
// has its own type, so every row gets its own Stored, even where two rows show the same picture,
// as 3046 and 3047 do.
#define SMRES_ICON(id, ...)                            \
    {                                                  \
        id, &Stored<[] { return __VA_ARGS__; }>::image \
    }

}  // namespace

// The ids run from 3000 to 3051 without a gap. The waves follow a rule: 3017, plus 12 if arriving,
// plus 4 * position, plus level - 1, so wave(true, 1, 3) is 3017 + 4 + 2 = 3023. A change to their
// order breaks that rule. Note that 3001 is the cross and 3002 the question mark, while 3014 and
// 3015 have them the other way round.
const win32::IconEntry kIcons[] = {
    SMRES_ICON(3000, application()),
    // The tray icon by kind.
    SMRES_ICON(3001, withMark(true)),
    SMRES_ICON(3002, withMark(false)),
    SMRES_ICON(3003, peerToPeer()),
    SMRES_ICON(3004, apMode()),
    SMRES_ICON(3005, brokenLink()),
    SMRES_ICON(3006, bars(1, Red)),
    SMRES_ICON(3007, bars(3, Yellow)),
    SMRES_ICON(3008, bars(4, Lime)),
    SMRES_ICON(3009, bars(5, Lime)),
    // The link picture: modem, computer, log states, the adapter's faults,
    // the empty frame and the waves.
    SMRES_ICON(3010, single(3)),
    SMRES_ICON(3011, single(0)),
    SMRES_ICON(3012, logIcon(1)),
    SMRES_ICON(3013, logIcon(2)),
    SMRES_ICON(3014, withMark(false)),
    SMRES_ICON(3015, withMark(true)),
    SMRES_ICON(3016, Canvas()),
    SMRES_ICON(3017, wave(true, 0, 1)),
    SMRES_ICON(3018, wave(true, 0, 2)),
    SMRES_ICON(3019, wave(true, 0, 3)),
    SMRES_ICON(3020, wave(true, 0, 4)),
    SMRES_ICON(3021, wave(true, 1, 1)),
    SMRES_ICON(3022, wave(true, 1, 2)),
    SMRES_ICON(3023, wave(true, 1, 3)),
    SMRES_ICON(3024, wave(true, 1, 4)),
    SMRES_ICON(3025, wave(true, 2, 1)),
    SMRES_ICON(3026, wave(true, 2, 2)),
    SMRES_ICON(3027, wave(true, 2, 3)),
    SMRES_ICON(3028, wave(true, 2, 4)),
    SMRES_ICON(3029, wave(false, 0, 1)),
    SMRES_ICON(3030, wave(false, 0, 2)),
    SMRES_ICON(3031, wave(false, 0, 3)),
    SMRES_ICON(3032, wave(false, 0, 4)),
    SMRES_ICON(3033, wave(false, 1, 1)),
    SMRES_ICON(3034, wave(false, 1, 2)),
    SMRES_ICON(3035, wave(false, 1, 3)),
    SMRES_ICON(3036, wave(false, 1, 4)),
    SMRES_ICON(3037, wave(false, 2, 1)),
    SMRES_ICON(3038, wave(false, 2, 2)),
    SMRES_ICON(3039, wave(false, 2, 3)),
    SMRES_ICON(3040, wave(false, 2, 4)),
    // The modem's tray icon by state.
    SMRES_ICON(3041, telephone(0)),
    SMRES_ICON(3042, telephone(1)),
    SMRES_ICON(3043, telephone(2)),
    SMRES_ICON(3044, telephone(3)),
    SMRES_ICON(3045, telephone(4)),
    SMRES_ICON(3046, single(1)),
    SMRES_ICON(3047, single(1)),
    SMRES_ICON(3048, single(2)),
    SMRES_ICON(3049, single(4)),
    SMRES_ICON(3050, single(3)),
    SMRES_ICON(3051, single(0)),
};
// The module hands out the table together with kIconCount, so the two must agree. This checks the
// number of rows only, not that the ids are unique or in order.
static_assert(std::size(kIcons) == kIconCount);

}  // namespace smres
