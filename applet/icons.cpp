// The applet's icon 2007: a card with an antenna and its waves.
#include <array>
#include <cstdint>

#include "applet/resources.h"

namespace applet {

namespace {

constexpr int kSize = 32;
constexpr uint8_t kClear = 255;
constexpr uint8_t kOutline = 0, kCard = 1, kLight = 2, kWave = 3, kLed = 4;

constexpr win32::COLORREF kPalette[] = {
    0x00000000,  // outline
    0x00A05020,  // card body (blue)
    0x00F0C080,  // highlight
    0x0020A0E0,  // waves (orange)
    0x0000C000,  // activity light
};

constexpr std::array<uint8_t, kSize * kSize> draw() {
    std::array<uint8_t, kSize * kSize> p{};
    for (auto& v : p) v = kClear;
    auto at = [&](int x, int y) -> uint8_t& { return p[y * kSize + x]; };
    // The card.
    for (int y = 18; y < 29; ++y)
        for (int x = 3; x < 29; ++x)
            at(x, y) = (y == 18 || y == 28 || x == 3 || x == 28) ? kOutline : kCard;
    for (int x = 5; x < 27; ++x) at(x, 20) = kLight;
    at(24, 25) = kLed;
    at(25, 25) = kLed;
    // The antenna.
    for (int y = 8; y < 18; ++y) at(22, y) = kOutline;
    // Its waves: three arcs above the tip.
    for (int r = 3; r <= 9; r += 3)
        for (int dx = -r; dx <= r; ++dx) {
            int dy = 0;
            while ((dy + 1) * (dy + 1) + dx * dx <= r * r) ++dy;
            const int x = 22 + dx, y = 8 - dy;
            if (x >= 0 && x < kSize && y >= 0 && (dx < -1 || dx > 1)) at(x, y) = kWave;
        }
    return p;
}

constexpr auto kPixels = draw();

}  // namespace

const win32::IconImage kAppletIcon{kSize, kSize, kPixels.data(), kPalette,
                                   sizeof kPalette / sizeof kPalette[0]};

}  // namespace applet
