// The profile wizard's machinery: the page base, the sheet that runs the
// pages through the raw property-sheet calls, the frame that subclasses the
// sheet window, and the placing of the dialogs on the desktop.
#pragma once

#include <array>

#include "platform/ui/framework.h"
#include "platform/ui/propsheet.h"

namespace applet {

// One page of the wizard: its template, title and the help it gives; the
// page protocol reaches it through its message map (ui::Dialog).
class CWizardPage : public ui::Dialog {
  public:
    CWizardPage(win32::WORD dialogId, uint32_t helpContext);
    ~CWizardPage() override = default;

    virtual win32::WORD dialogId() const { return templateId(); }
    virtual win32::WORD titleId() const;
    // Binds the page object to its window at WM_INITDIALOG.
    virtual void attach(win32::HWND page);
    // The dialog procedure of every page: it attaches the page named by the
    // sheet's page parameter, then hands the messages to it.
    static win32::INT_PTR pageProc(win32::HWND h, win32::UINT message, win32::WPARAM wp,
                                   win32::LPARAM lp);

  protected:
    // The page protocol; each answers as its notification wants.
    virtual win32::LRESULT onSetActive() = 0;
    virtual bool onLeave() = 0;  // true: the values are stored, go on
    virtual void onCreated() {}
    void setButtons(win32::LPARAM buttons) const;
    win32::HWND sheet() const { return win32::GetParent(hwnd_); }
    // The page's warning box: text and caption by id, then its arguments.
    void message(win32::UINT textId, win32::UINT captionId) const;
    win32::LRESULT windowProc(win32::UINT message, win32::WPARAM wp, win32::LPARAM lp) override;
    // Pages end nothing: the sheet does.
    void onOK() override {}
    void onCancel() override {}

  private:
    uint32_t helpContext_;
};

class CWizardSheet {
  public:
    static constexpr size_t kMaxPages = 20;
    virtual ~CWizardSheet() = default;

    // 1, or 0 when the sheet is full or the page could not be made.
    int addPage(CWizardPage* page);
    win32::INT_PTR run(win32::HWND owner, win32::WORD iconId, win32::WORD captionId);
    size_t pageCount() const { return count_; }

  private:
    static int sheetCallback(win32::HWND sheet, win32::UINT message, win32::LPARAM lp);
    std::array<win32::HPROPSHEETPAGE, kMaxPages> pages_{};
    size_t count_ = 0;
};

// The subclass of the sheet window: WM_CLOSE becomes the Cancel command,
// and the OK command asks the current page whether it can finish.
class CWizardFrame {
  public:
    static void create(win32::HWND sheet);

  private:
    static win32::LRESULT proc(win32::HWND h, win32::UINT message, win32::WPARAM wp,
                               win32::LPARAM lp);
    win32::WNDPROC previous_ = nullptr;
};

// Places the window: at its saved place (or where it is), centred when it
// would leave the desktop; the wizard's sheet also loses its Cancel button.
void WindowPosition(win32::HWND window, bool useSaved, bool wizard);
// Remembers the dialog's place and, with write, stores it for the adapter.
void SaveWindowPosition(win32::HWND dialog, bool write);

}  // namespace applet
