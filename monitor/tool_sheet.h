// The base of the monitor's tool sheets (card check, link test, site
// monitor): a tabbed sheet 35 pixels taller than the platform's, centred on
// the desktop, its tab row moved down to leave room for a status area, and
// its buttons reordered Apply, OK, Cancel, Help with the library's texts, so
// that Apply serves as each tool's action button.
//
// Rules the derived sheets and their pages rely on:
// - The sheet is built with PSH_HASHELP, so the Help button (9) exists.
// - CStelSheet::onInitDialog lays the sheet out and returns 1; derived
//   sheets call it first. A sheet lacking one of the four buttons keeps the
//   platform's button row.
// - Every page calls PlaceToolPage from its onSetActive before the base
//   class, so it sits at (12, 65) below the moved tab row.
// - StartToolTimer sets a page's timer; when the system has none left it
//   says so (text 4302, stop icon) and ends the program (exit code 1).
#pragma once

#include <optional>
#include <string>

#include "monitor/monitor_host.h"
#include "platform/ui/framework.h"

namespace monitor {

inline constexpr int kToolPageX = 12, kToolPageY = 65;

class CStelSheet : public ui::PropertySheet {
  public:
    // The caption is text captionId of the resource library; the buttons'
    // texts are read with it.
    CStelSheet(const MonitorHost& host, unsigned captionId, win32::HWND parent, int firstPage);

    // Shows (true) or hides the child control; it is enabled either way.
    void ShowItem(int id, bool show);
    void SetItemText(int id, const std::string& text);
    // The child control's new width, its right edge, top and height kept.
    void SetItemWidth(int id, int width);

  protected:
    win32::BOOL onInitDialog() override;

  private:
    const MonitorHost& texts_;  // the button texts, read when the sheet opens
};

// The sheet's action button as the pages of a logging tool sheet press it:
// it starts and stops the log.
class LogButton {
  public:
    virtual ~LogButton() = default;
    virtual void ToggleLogButton() = 0;
};

// A page of a logging tool sheet: its Apply is the sheet's log button.
class LoggingToolPage : public ui::PropertyPage {
  public:
    LoggingToolPage(win32::WORD dialogId, const MonitorHost& host, LogButton& button)
        : ui::PropertyPage(dialogId, host.resourceLibrary()), button_(button) {}

  protected:
    win32::BOOL onApply() final;

  private:
    LogButton& button_;
};

// Moves a tool page to its place in the sheet, size and z-order unchanged.
void PlaceToolPage(ui::PropertyPage& page);

// SetTimer on the window; 0 only after the failure was shown and the quit
// posted.
win32::UINT_PTR StartToolTimer(const MonitorHost& host, win32::HWND window, win32::UINT_PTR id,
                               win32::UINT elapse);

// A tool sheet's title: text 1501, the vendor (text 1500, else the product
// text 1490), then " - " and the tool's name.
std::string ToolSheetTitle(const MonitorHost& host, const std::string& toolName);

// A tool's Save As dialog over owner, titled with text titleText: files of
// one extension (text filesText) or all files, "*.<extension>" proposed and
// the extension added to a name without one. The chosen path, nothing when
// the user cancelled.
std::optional<std::string> AskSaveFileName(const MonitorHost& host, win32::HWND owner,
                                           unsigned titleText, unsigned filesText,
                                           const std::string& extension);

// Help through the main window's launcher (a topic and a context number).
void OpenToolHelp(const MonitorHost& host, const char* topic, win32::UINT contextId);

}  // namespace monitor
