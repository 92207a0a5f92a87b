// The hidden main window: the one-second poll, the notification-area icons,
// the tray menu's commands, the answer to a second start and to power
// events, and the help launcher. Run modally; its loop is the program's.
#pragma once

#include <string>

#include "monitor/monitor.h"
#include "platform/ui/framework.h"

namespace monitor {

inline constexpr win32::WORD kTrayDialogId = 102;
inline constexpr win32::UINT_PTR kTimerId = 1;
inline constexpr win32::UINT kAdapterIconId = 1, kModemIconId = 2;
inline constexpr win32::UINT kAdapterIconMessage = 0x0465, kModemIconMessage = 0x0466;
inline constexpr win32::WPARAM kInstanceCommandWParam = 6484;
inline constexpr int kExclamationKind = 10;
inline constexpr size_t kTipChars = 63;

// Menu commands of menus 212 and 139.
namespace cmd {
inline constexpr win32::WORD Certification = 32775, Shortcut = 32776, ModemConnect = 32777,
                             ModemDisconnect = 32778, Quit = 32794, StatusWindow = 32797,
                             LinkTest = 32804, SiteMonitor = 32805, CardCheck = 32806,
                             CloseWindow = 32801, HelpStatus = 32807, VersionStatus = 32808,
                             HelpTray = 32814, VersionTray = 32815, RadioOnTray = 32816,
                             RadioOffTray = 32817, EditorTray = 32818, EditorStatus = 32819,
                             RadioOnStatus = 32820, RadioOffStatus = 32821, ZeroConfigOff = 32823,
                             ZeroConfigOn = 32824, FirstProfile = 32900, LastProfile = 32999;
}

// The position of the popup with that text in a menu, -1 when there is none.
int PopupPosition(win32::HMENU menu, const std::string& text);

class CTrayDlg : public ui::Dialog {
  public:
    CTrayDlg(Monitor& m, win32::UINT instanceMessage);

    // 1 after the timer could not be set, else 0.
    int quitCode() const { return quitCode_; }
    // Tray icon ids and the menu flags, for the windows that build on it.
    bool ownModemControl() const { return ownModemControl_; }
    int adapterCount() const { return adapterCount_; }

    void SetTrayIcon(int kind, const std::string& text);
    void SetModemIcon(int kind, const std::string& text);
    void UpdateTrayIcon();
    void StartTimer(win32::UINT ms);
    void OpenHelp(const char* topicName, win32::UINT contextId);
    void ShowTrayMenu();

  protected:
    win32::BOOL onInitDialog() override;
    void onCancel() override {}  // Escape must not end the program
    win32::LRESULT windowProc(win32::UINT message, win32::WPARAM wParam,
                              win32::LPARAM lParam) override;

  private:
    struct Icon {
        bool shown = false;
        win32::HICON handle = nullptr;
    };
    void OnTimer();
    void OnDestroy();
    bool OnCommand(win32::WORD id);
    void OnPower(win32::WPARAM event);
    void setIcon(Icon& icon, win32::UINT id, win32::UINT message, int kind, const std::string& text,
                 win32::HICON kindIcon);
    void refreshStatusWindow();
    void noConfigPrompt();
    void showXpConfigMessage();

    Monitor& m_;
    win32::UINT instanceMessage_;
    bool suspended_ = false;
    int adapterCount_ = -1;
    bool firstTick_ = true;
    bool openStatusAtStart_, editorThenQuit_;
    int modemStartTries_ = 3;
    int statusRefresh_ = 0;
    bool certificationMenu_, shortcutMenu_, noConfigPrompt_;
    bool ownModemControl_ = true;
    bool noConfigSeen_ = false;
    Icon adapterIcon_, modemIcon_;
    int quitCode_ = 0;
    std::string helpFile_;
};

}  // namespace monitor
