// The status window (dialog 1016, menu 139): the link's text, picture and
// signal icon, the warning strip, the profile combo and the menus. One
// modeless instance; the main window refreshes it every second.
#pragma once

#include <array>
#include <string>

#include "monitor/profile_source.h"
#include "monitor/status_anim.h"
#include "monitor/status_host.h"
#include "platform/ui/framework.h"

namespace monitor {

class CStatusDlg : public ui::Dialog {
  public:
    CStatusDlg(StatusHost& host, ProfileSource& profiles);

    bool open() const { return hwnd_ != nullptr; }
    int RefreshStatusText();
    void RefreshMenus();
    const CStatusAnim& anim() const { return anim_; }

  protected:
    win32::BOOL onInitDialog() override;
    void onOK() override { win32::DestroyWindow(hwnd_); }
    void onCancel() override { win32::DestroyWindow(hwnd_); }
    win32::LRESULT windowProc(win32::UINT message, win32::WPARAM wParam,
                              win32::LPARAM lParam) override;

  private:
    struct Box {
        int x = 0, y = 0, cx = 0, cy = 0;
    };
    Box boxOf(int id) const;
    void place(int id, const Box& b, int dy, int dh);
    void UpdateWarningStrip();
    void UpdateRadioItem(win32::HMENU bar);
    void UpdateToolItems(win32::HMENU bar);
    void UpdateZeroConfigItem(win32::HMENU bar);
    void FillStatusProfileCombo();
    void ShowStateHelp();
    void SelectComboProfile();
    void ResetComboProfile();
    bool OnCommand(win32::WORD id, win32::WORD code);
    void savePosition();
    win32::HMENU popupNamed(int index) const;

    StatusHost& host_;
    ProfileSource& profiles_;
    CStatusAnim anim_;
    // The layout at creation: the window, 1002, 1003, OK and help.
    Box window_, group_, strip_, ok_, help_;
    bool stripShown_ = false;
    std::array<uint16_t, 3> shownWarnings_{};
    int shownKind_ = -1;
    std::array<std::string, 4> menuTexts_;
    bool dropped_ = false, confirmed_ = false, cancelled_ = false;
    win32::RECT lastRect_{};
    // What the last refresh saw, to tell the main window when menus go stale.
    bool seenOnce_ = false, linkTest_ = false, siteMonitor_ = false, radio_ = false,
         statusSeen_ = false, apAnswers_ = false;
    int state_ = -1;
};

}  // namespace monitor
