// The second part of the applet's resources: the templates and strings of
// the profile dialog, the About box, the wizard's pages and the scan dialog.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/ui/resources.h"

namespace applet {

inline constexpr size_t kDialogStringCount = 93;
extern const win32::StringEntry kDialogStrings[kDialogStringCount];
inline constexpr size_t kDialogTemplateCount = 9;
extern const win32::DialogEntry kDialogTemplates[kDialogTemplateCount];

// The NT adapter page's choices, in combo box order; strings 1500 and 1440
// onward show them.
inline constexpr std::array<uint32_t, 48> kIoBaseTable = {
    0x180,  0x1C0,  0x200,  0x280,  0x300,  0x380,  0x400,  0x440,  0x480,  0x4C0,  0x500,  0x540,
    0x580,  0x5C0,  0x600,  0x640,  0x680,  0x6C0,  0x700,  0x740,  0x780,  0x7C0,  0x800,  0x900,
    0xA00,  0xB00,  0xC00,  0xD00,  0xE00,  0xF00,  0x1000, 0x1400, 0x1800, 0x1C00, 0x2000, 0x3000,
    0x4000, 0x5000, 0x6000, 0x7000, 0x8000, 0x9000, 0xA000, 0xB000, 0xC000, 0xD000, 0xE000, 0xF000};
inline constexpr std::array<uint32_t, 9> kInterruptTable = {3, 4, 5, 7, 9, 10, 11, 12, 15};
// The choices a value outside the tables shows: I/O base 0x400, IRQ 7.
inline constexpr int kIoBaseFallback = 6;
inline constexpr int kInterruptFallback = 3;

}  // namespace applet
