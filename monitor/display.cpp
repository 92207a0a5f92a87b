/*
 * Converts raw adapter words and bytes into numbers, German or resource texts and a painted level
 * bar. A level is classified by ClassifyLevel, its class becomes a colour number in QualityColour,
 * and DrawLevelBar paints by that number. The thresholds come in as a parameter, while the vendor
 * and component name tables are built once and shared by later calls. Formats from the resource
 * library pass CheckedFormat before they reach snprintf, and texts for windows are cut to a fixed
 * length or written only when they differ.
 */
#include "monitor/display.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/words.h"
#include "monitor/monitor.h"
#include "monitor/monitor_host.h"
#include "monitor/resources.h"
#include "monitor/texts.h"
#include "platform/ui/gdi.h"
#include "platform/ui/resources.h"
#include "platform/ui/user32.h"
#include "platform/win32/time.h"

namespace monitor {

namespace {

// Raw levels are held to 47..139 before 149 is subtracted, so the dBm result stays within
// -102..-10.
constexpr int kRawFloor = 47, kRawCeiling = 139, kDbmOffset = 149;
// The bar starts at raw 47 and is full 55 steps later, at raw 102, well before the dBm ceiling.
constexpr int kBarSpan = 55, kSnrSpan = 48;

const std::array<std::string, kVendorNames>& vendorNames() {
    static const std::array<std::string, kVendorNames> names = [] {
        std::array<std::string, kVendorNames> n;
        n[0] = "Unbekannt";
        n[1] = "norvex";
        n[2] = "Brenlow";
        for (unsigned i = 3; i < kVendorNames; ++i) n[i] = "Hersteller " + std::to_string(i);
        return n;
    }();
    return names;
}

struct ComponentRow {
    unsigned id;
    const char* name;
};
// The names that begin a run; the ids after one up to the next share it.
// The adapter reports its primary firmware as 21, its converter board as 25,
// its bootloader as 26, itself as 30 and its station firmware as 31.
constexpr ComponentRow kComponentRuns[] = {
    {0, "Unbekannt"},
    {1, "Funk-PC-Karte"},
    {9, "Hardware-Schnittstelle"},
    {10, win32::ansi<"Primärfirmware">},
    {25, "USB-Board"},
    {26, "USB-Bootloader"},
    {30, "Funk-PC-Karte"},
    {31, "Stationsfirmware"},
    {40, "Hardware-Schnittstelle"},
    {50, "Treiber"},
    {51, "USB-Treiber"},
    {60, "USB-Board"},
    {65, "USB-Bootloader"},
    {69, "Statusmonitor"},
    {70, "Konfigurationsbibliothek"},
    {80, "Systemsteuerungs-Applet"},
    {90, "Access Point-Firmware"},
};

// Ids that begin no run keep an empty string, which ComponentName takes as the sign to look
// further down. An id in kComponentRuns must stay below kComponentNames, as it indexes the array
// directly.
const std::array<std::string, kComponentNames>& componentNames() {
    static const std::array<std::string, kComponentNames> names = [] {
        std::array<std::string, kComponentNames> n;
        for (const ComponentRow& r : kComponentRuns) n[r.id] = r.name;
        return n;
    }();
    return names;
}

std::string editionName(const Monitor& m, unsigned value) {
    switch (value) {
        case 0:
            return "PC-Karte";
        case 1:
            return "ISA";
        case 2:
            return LoadText(m, sid::EditionWin2);
        case 3:
            return LoadText(m, sid::EditionWin3);
        case 4:
            return "PCI";
        case 5:
            return LoadText(m, sid::EditionWin5);
        default:
            return "Sonstige";
    }
}

// The conversions of a format, in order ("%04d%02d" -> "04d;02d;"); a
// conversion cut off by the end counts as one of its own.
std::string conversionsOf(const std::string& format) {
    // Flags, width and length stay in the result, so "%4d" and "%04d" count as different. "%%"
    // yields "%;" and is stepped over as a pair, so its second sign starts no new conversion.
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t j = i + 1;
        while (j < format.size() &&
               std::string_view("0123456789.-+ #lh").find(format[j]) != std::string_view::npos)
            ++j;
        out += j < format.size() ? format.substr(i + 1, j - i) + ";" : "!";
        i = j;
    }
    return out;
}

}  // namespace

// Only the low byte counts: 0x164 is read as 100 and gives -49, while 0 is raised to 47 and gives
// -102.
int RawToDbm(unsigned value) {
    return std::clamp(static_cast<int>(value & 0xFF), kRawFloor, kRawCeiling) - kDbmOffset;
}
int RawToBar(unsigned value) {
    // Raw 80 gives 33; 47 or less gives 0 and 102 or more gives 55.
    return std::clamp(static_cast<int>(value & 0xFF) - kRawFloor, 0, kBarSpan);
}
int ClampSnr(unsigned value) {
    return std::min(static_cast<int>(value & 0xFF), kSnrSpan);
}

// Class 1 is the highest level. Both bounds are exclusive: with low 10 and high 20, 21 is class 1,
// 20 is class 2, 10 is class 3 and 1 is class 4. The bounds are tested before the fixed limit of
// 2, so with both at 0 a value of 1 is already class 1.
int ClassifyLevel(const DisplayThresholds& t, unsigned value) {
    const uint16_t v = static_cast<uint16_t>(value);
    if (v > t.classHigh) return 1;
    if (v > t.classLow) return 2;
    if (v < 2) return 4;
    return 3;
}

// The results are DrawLevelBar's colour numbers: 1 green, 2 yellow, 3 and 4 red. Classes 1 and 2
// share green, so the colour alone doesn't tell them apart.
int QualityColour(int qualityClass) {
    switch (qualityClass) {
        case 1:
        case 2:
            return 1;
        case 3:
            return 2;
        case 4:
            return 3;
        default:
            return 4;
    }
}

// Low has to be below high, otherwise ClassifyLevel can never return class 2. Both are cut to 16
// bits.
void SetClassThresholds(DisplayThresholds& t, unsigned low, unsigned high) {
    t.classLow = static_cast<uint16_t>(low);
    t.classHigh = static_cast<uint16_t>(high);
}
void SetDisplayThresholds(DisplayThresholds& t, unsigned low, unsigned high) {
    t.markLow = static_cast<uint16_t>(low);
    t.markHigh = static_cast<uint16_t>(high);
}

std::string QualityClassText(const MonitorHost& host, int qualityClass) {
    // The class is the index; the ids aren't consecutive, so they can't be computed from it.
    static constexpr unsigned ids[] = {2514, 2546, 2547, 2548, 2549};
    if (qualityClass < 0 || qualityClass > 4) return {};
    return host.Text(ids[qualityClass]);
}

std::string EncryptionClassText(const Monitor& m, uint16_t word) {
    // Only the two lowest bits decide, and 2 reads as no encryption just like 0.
    switch (word & 3) {
        case 1:
            return LoadText(m, sid::StandardWep);
        case 3:
            return LoadText(m, sid::ExtendedWep);
        default:
            return LoadText(m, sid::NoEncryption);
    }
}

std::string RateSetText(const Monitor& m, uint16_t word) {
    // The low six bits must match a set exactly; a single extra bit among them gives the unknown
    // text, while higher bits are ignored.
    switch (word & 0x3F) {
        case 3:
            return LoadText(m, sid::IeeeRates);
        case 23:
            return LoadText(m, sid::IeeeTurboRates);
        case 43:
            return LoadText(m, sid::IeeeHighRates);
        default:
            return LoadText(m, sid::RatesUnknown);
    }
}

// The high byte is the vendor, the low byte the edition: 0x0104 gives "norvex PCI". A vendor of 52
// or more is left out, so 0x4004 gives just "PCI".
std::string CardKindText(const Monitor& m, uint16_t word) {
    std::string out;
    const unsigned vendor = bytes::highByte(word);
    if (vendor < kVendorNames) out = vendorNames()[vendor] + " ";
    return out + editionName(m, bytes::lowByte(word));
}

// Walks down from the id to the nearest named entry: 27 has no name of its own and takes
// "USB-Bootloader" from 26. Ids from 96 up give "-".
std::string ComponentName(unsigned id) {
    const uint16_t v = static_cast<uint16_t>(id);
    if (v >= kComponentNames) return "-";
    const auto& names = componentNames();
    // Entry 0 is never empty, so the walk ends there at the latest.
    for (unsigned i = v;; --i)
        if (!names[i].empty() || i == 0) return names[i].empty() ? "-" : names[i];
}

// A first element of 0 means no identity and gives an empty text. Elements 2 to 5 holding 1, 2, 3,
// 4 give "00102-03004".
std::string IdentityCode(const IdentityRecord& identity) {
    if (identity[0] == 0) return {};
    char out[32];
    std::snprintf(out, sizeof out, "%03d%02d-%02d%03d", identity[2], identity[3], identity[4],
                  identity[5]);
    return out;
}

std::string FormatMac(const char* format, const Mac& b) {
    char out[64];
    std::snprintf(out, sizeof out, format, unsigned{b[0]}, unsigned{b[1]}, unsigned{b[2]},
                  unsigned{b[3]}, unsigned{b[4]}, unsigned{b[5]});
    return out;
}

// Literal text may differ, but the order and widths of the conversions may not, because the
// arguments are passed in a fixed order. For the time format, "%04d.%02d.%02d %02d:%02d" is
// accepted, while one that begins with "%02d" falls back to the shipped format.
std::string CheckedFormat(const std::string& format, const char* shipped) {
    // The library may be exchanged: only a format of the same conversions is used.
    return conversionsOf(format) == conversionsOf(shipped) ? format : std::string(shipped);
}

std::string FormatTimeWith(const std::string& checkedFormat, int64_t unixSeconds) {
    const std::tm t = win32::crtLocalTime(unixSeconds);
    const auto print = [&](char* out, size_t size) {
        return std::snprintf(out, size, checkedFormat.c_str(), t.tm_year + 1900, t.tm_mon + 1,
                             t.tm_mday, t.tm_hour, t.tm_min);
    };
    // The first call only measures, so a long literal text in the format isn't cut. An error or an
    // empty result gives an empty string.
    const int n = print(nullptr, 0);
    if (n <= 0) return {};
    // One character more than measured, for the terminator snprintf writes; the resize below drops
    // it again.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    print(out.data(), out.size());
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string FormatTime(const MonitorHost& host, int64_t unixSeconds) {
    return FormatTimeWith(CheckedFormat(host.Text(sid::TimeFormat), kShippedTimeFormat),
                          unixSeconds);
}

std::string ChannelText(const CardStatus& card) {
    return std::to_string(card.channel);
}

// At each position the first matching name in list order wins, so a name that is the beginning of
// another must come after it. An empty name is skipped, since it would match everywhere without
// moving on.
void ReplacePlaceholders(std::string& buffer, size_t size,
                         std::initializer_list<Placeholder> placeholders) {
    // Built apart from the buffer, so inserted text is never searched and the positions in the
    // buffer hold until the end.
    std::string out;
    size_t at = 0;
    while (at < buffer.size()) {
        const Placeholder* found = nullptr;
        for (const Placeholder& p : placeholders)
            if (!p.name.empty() && buffer.compare(at, p.name.size(), p.name) == 0) {
                found = &p;
                break;
            }
        if (found) {
            out.append(found->value);
            at += found->name.size();
        } else {
            out.push_back(buffer[at++]);
        }
    }
    buffer = std::move(out);
    // Size counts a terminator: 8 keeps seven characters, and 0 is handled first because size - 1
    // would wrap round to the largest value.
    if (size == 0)
        buffer.clear();
    else if (buffer.size() > size - 1)
        buffer.resize(size - 1);
}

void ReplaceInBuffer(std::string& buffer, size_t size, std::string_view placeholder,
                     std::string_view value) {
    ReplacePlaceholders(buffer, size, {{placeholder, value}});
}

void SetMacText(win32::HWND window, const char* format, const Mac& bytes) {
    std::string text = FormatMac(format, bytes);
    if (text.size() > 31) text.resize(31);
    win32::SetWindowText(window, text.c_str());
}

void SetNumberText(win32::HWND window, const char* format, long number) {
    char out[32];
    std::snprintf(out, sizeof out, format, number);
    win32::SetWindowText(window, out);
}

// Returns 1 when the text was written and 0 when the window already showed it, which spares a
// needless repaint on repeated refreshes.
int SetTextIfChanged(win32::HWND window, const std::string& text) {
    const int length = win32::GetWindowTextLength(window);
    std::string current(static_cast<size_t>(std::max(length, 0)) + 1, '\0');
    const int n = win32::GetWindowText(window, current.data(), static_cast<int>(current.size()));
    // The reported length may exceed the real text, so the string is cut to the characters
    // actually copied before comparing.
    current.resize(static_cast<size_t>(std::max(n, 0)));
    if (current == text) return 0;
    win32::SetWindowText(window, text.c_str());
    return 1;
}

// Direction 1 grows from the left, 3 from the right, 2 and 4 from the bottom. The threshold marks
// are drawn over the bar, on the same scale, and only for a colour above 0.
void DrawLevelBar(const DisplayThresholds& t, win32::HWND control, int value, int maximum,
                  int colour, int direction) {
    win32::RECT client{};
    win32::GetClientRect(control, &client);
    const int w = client.right, h = client.bottom;
    win32::HDC dc = win32::GetDC(control);
    if (!dc) return;
    auto fill = [&](int l, int tp, int r, int b, win32::COLORREF c) {
        // A bar at zero or at full length leaves one of its two rectangles empty, and that one is
        // skipped.
        if (r <= l || b <= tp) return;
        win32::RECT rc{l, tp, r, b};
        win32::HBRUSH brush = win32::CreateSolidBrush(c);
        win32::FillRect(dc, &rc, brush);
        win32::DeleteObject(brush);
    };
    const win32::COLORREF white = win32::RGB(255, 255, 255);
    if (maximum <= 0) {
        // Nothing to scale by: an empty bar.
        fill(0, 0, w, h, white);
        win32::ReleaseDC(control, dc);
        return;
    }
    // Caps the bar at full length; it also keeps the white remainder from getting a negative size.
    value = std::min(value, maximum);
    win32::COLORREF barColour;
    switch (colour) {
        case 1:
            barColour = win32::RGB(0, 255, 0);
            break;
        case 2:
            barColour = win32::RGB(255, 255, 0);
            break;
        case 3:
        case 4:
            barColour = win32::RGB(255, 0, 0);
            break;
        default:
            barColour = win32::RGB(128, 128, 64);
            break;
    }
    if (direction == 1) {
        // Multiplying before dividing keeps the precision of whole numbers: 33 of 55 on a width of
        // 110 gives x = 66.
        const int x = value * w / maximum;
        fill(0, 0, x, h, barColour);
        fill(x, 0, w, h, white);
    } else if (direction == 2 || direction == 4) {
        // Window coordinates grow downwards, so the bar's top edge is the height less its length.
        const int y = h - value * h / maximum;
        fill(0, y, w, h, barColour);
        fill(0, 0, w, y, white);
    } else if (direction == 3) {
        const int x = w - value * w / maximum;
        fill(x, 0, w, h, barColour);
        fill(0, 0, x, h, white);
    }
    if (colour > 0) {
        win32::HPEN pen = win32::CreatePen(0, 1, win32::RGB(0, 0, 0));
        win32::HGDIOBJ old = win32::SelectObject(dc, pen);
        // A mark at 15 of 55 on a width of 110 lands at x = 29. Horizontal bars get a tick in the
        // lower third, direction 2 one across the left two thirds, and direction 4 none.
        for (int mark : {int{t.markLow}, int{t.markHigh}}) {
            if (direction == 1) {
                const int x = w * mark / maximum - 1;
                win32::MoveToEx(dc, x, 2 * h / 3, nullptr);
                win32::LineTo(dc, x, h);
            } else if (direction == 2) {
                const int y = h - h * mark / maximum - 1;
                win32::MoveToEx(dc, 0, y, nullptr);
                win32::LineTo(dc, 2 * w / 3, y);
            } else if (direction == 3) {
                const int x = w - w * mark / maximum - 1;
                win32::MoveToEx(dc, x, 2 * h / 3, nullptr);
                win32::LineTo(dc, x, h);
            }
        }
        // The old pen goes back first, because a pen must not be deleted while it is selected into
        // a device context.
        win32::SelectObject(dc, old);
        win32::DeleteObject(pen);
    }
    win32::ReleaseDC(control, dc);
}

}  // namespace monitor
