/*
 * Steps a three-icon picture. AttachIcons binds the controls and rewinds the state; each Animate
 * call then picks icon ids from the link kind, adds the current wave frame and sends the icons to
 * the controls. The phase is kept between calls and moves only for kinds that draw waves, so the
 * other kinds pause the cycle where it stands.
 */
#include "monitor/status_anim.h"

#include "monitor/display.h"
#include "platform/ui/controls.h"
#include "platform/ui/user32.h"

namespace monitor {

namespace {

constexpr unsigned kEmpty = 3016, kComputer = 3011, kNoAdapter = 3015, kUnknownAdapter = 3014;
constexpr unsigned kModem = 3010, kAccessPoint = 3047, kModemIdle = 3049, kAccessPointIdle = 3048;
constexpr unsigned kHideApSwitch = 1509;

// Levels 1 to 4 give each drawn phase four ids of its own: phase 3 at level 2 is 3022. Phases 0,
// 1, 5 and 6 fall to the empty icon, a pause before the waves.
unsigned waveFrame(int phase, int level) {
    switch (phase) {
        case 2:
            return 3016 + level;
        case 3:
            return 3020 + level;
        case 4:
            return 3024 + level;
        case 7:
            return 3028 + level;
        case 8:
            return 3032 + level;
        case 9:
            return 3036 + level;
        default:
            return kEmpty;
    }
}

}  // namespace

void CStatusAnim::AttachIcons(win32::HWND dialog, int left, int middle, int right, int mode) {
    controls_[0] = win32::GetDlgItem(dialog, left);
    controls_[1] = win32::GetDlgItem(dialog, middle);
    controls_[2] = win32::GetDlgItem(dialog, right);
    mode_ = mode;
    phase_ = 0;
    // Makes the next Animate read the switch again and choose the start phase for the new mode.
    started_ = false;
}

void CStatusAnim::Animate(const MonitorHost& host, const AccessPointState& accessPoint, int kind,
                          int qualityClass) {
    if (!started_) {
        started_ = true;
        hideAccessPoint_ = host.TextIsTrue(kHideApSwitch);
        phase_ = mode_ == 2 ? 5 : 0;
    }
    // A kind out of range leaves icons and phase as they were; past this check the default case
    // below means 6 to 9.
    if (kind < 0 || kind > 9) return;
    const bool ap = !hideAccessPoint_ && accessPoint.answers;
    const unsigned active = ap ? (accessPoint.isModem ? kModem : kAccessPoint) : kEmpty;
    const unsigned idle = ap ? (accessPoint.isModem ? kModemIdle : kAccessPointIdle) : kEmpty;
    unsigned icons[3] = {kEmpty, kEmpty, kEmpty};
    bool waves = false;
    int level = 4;
    switch (kind) {
        case 0:
            icons[1] = kNoAdapter;
            break;
        case 1:
            icons[1] = kUnknownAdapter;
            break;
        case 2:
            icons[0] = icons[2] = kComputer;
            waves = true;
            break;
        case 3:
            break;
        case 4:
            icons[0] = kComputer;
            break;
        case 5:
            icons[0] = kComputer;
            icons[2] = idle;
            break;
        default:
            icons[0] = kComputer;
            icons[2] = active;
            level = QualityColour(qualityClass);
            waves = true;
            break;
    }
    if (waves) {
        icons[1] = waveFrame(phase_, level);
        ++phase_;
        // The frame was picked before the step, so mode 1 repeats 0 to 4, mode 2 repeats 5 to 9
        // and mode 3 runs through 0 to 9.
        if (mode_ == 1 && phase_ > 4) phase_ = 0;
        if (mode_ == 2 && phase_ > 9) phase_ = 5;
        if (mode_ == 3 && phase_ > 9) phase_ = 0;
    }
    // Only the pictures that changed are set.
    for (int i = 0; i < 3; ++i) {
        shown_[i] = icons[i];
        if (!controls_[i]) continue;
        // Without an icon from the host the control keeps its previous picture, though shown_
        // already holds the new id.
        if (win32::HICON h = host.Icon(icons[i]))
            win32::SendMessage(controls_[i], win32::STM_SETICON, reinterpret_cast<win32::WPARAM>(h),
                               0);
        win32::UpdateWindow(controls_[i]);
    }
}

}  // namespace monitor
