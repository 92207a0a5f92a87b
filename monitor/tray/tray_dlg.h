// The hidden main window: the one-second poll, the notification-area icons,
// the tray menu's commands, the answer to a second start and to power
// events, and the help launcher. Run modally; its loop is the program's.
#pragma once

#include <string>

#include "monitor/main_window.h"
#include "monitor/tray_host.h"
#include "platform/ui/framework.h"

namespace monitor {

class CTrayDlg : public ui::Dialog, public MainWindow {
  public:
    CTrayDlg(TrayHost& host, win32::UINT instanceMessage);

    // 1 after the timer could not be set, else 0.
    int quitCode() const { return quitCode_; }
    // Tray icon ids and the menu flags, for the windows that build on it.
    bool ownModemControl() const override { return ownModemControl_; }
    int adapterCount() const { return adapterCount_; }

    void SetTrayIcon(int kind, const std::string& text);
    void SetModemIcon(int kind, const std::string& text) override;
    void UpdateTrayIcon();
    void StartTimer(win32::UINT ms);
    void OpenHelp(const char* topicName, win32::UINT contextId) override;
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

    TrayHost& host_;
    win32::UINT instanceMessage_;
    bool suspended_ = false;
    int adapterCount_ = -1;
    bool firstTick_ = true;
    bool openStatusAtStart_, editorThenQuit_;
    int modemStartTries_ = 3;
    int statusRefresh_ = 0;
    int warningTick_ = 0;
    bool certificationMenu_, shortcutMenu_, noConfigPrompt_;
    bool ownModemControl_ = true;
    bool noConfigSeen_ = false;
    Icon adapterIcon_, modemIcon_;
    int quitCode_ = 0;
    std::string helpFile_;
};

// The main window made and run modally until it ends; its quit code.
int RunTrayWindow(TrayHost& host, win32::UINT instanceMessage);

}  // namespace monitor
