// C++ objects bound to window handles, with message maps: the window,
// dialog, property page and property sheet classes the programs derive
// their windows from.
//
// Rules the callers may rely on:
// - A bound object receives every message of its window in windowProc,
//   which dispatches through the message map (handlers added with
//   onMessage, onCommand and onNotify) and else to the default procedure.
//   Wnd::fromHandle finds the object of a handle (null when none).
// - The binding ends at WM_NCDESTROY, after which postNcDestroy runs; the
//   object outlives its window unless postNcDestroy deletes it.
// - A Dialog's handlers answer like a dialog procedure: a handled message
//   returns its result through DWLP_MSGRESULT; OnOK and OnCancel end a modal
//   dialog with IDOK and IDCANCEL (and hide a modeless one).
// - PropertyPage turns the sheet's notifications into onSetActive (FALSE
//   skips the page), onKillActive (FALSE keeps it), onApply (FALSE keeps the
//   sheet open and stops the apply), onReset, onQueryCancel, onWizardBack,
//   onWizardNext (0 on, -1 stay, or a template id) and onWizardFinish (FALSE
//   keeps the sheet); the sheet's Help button reaches the page as the
//   command kIdHelp.
// - PropertySheet's pages are created when first shown; addPage and
//   removePage work before and while the sheet runs.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/propsheet.h"
#include "platform/ui/user32.h"

namespace ui {

using win32::HINSTANCE;
using win32::HWND;
using win32::INT_PTR;
using win32::LPARAM;
using win32::LRESULT;
using win32::WORD;
using win32::WPARAM;

class Wnd;
LRESULT frameworkWindowProc(HWND h, win32::UINT message, WPARAM wParam, LPARAM lParam);

// The framework's help command (the sheet's Help button, F1).
inline constexpr WORD kIdHelp = 0xE146;

class Wnd {
  public:
    Wnd() = default;
    virtual ~Wnd();
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    HWND hwnd() const { return hwnd_; }
    static Wnd* fromHandle(HWND h);
    // Binds this object to an existing window, its procedure replaced by the
    // framework's (the old one stays the default). False when bound already.
    bool subclass(HWND h);
    // Creates a window of the class and binds it.
    bool create(const char* className, const char* title, win32::DWORD style, int x, int y,
                int width, int height, HWND parent, int id = 0);
    bool destroy();
    // Centres the window over `reference`'s window rectangle, or over the
    // desktop when it is NULL, its size kept; false when it has no window.
    bool centerWindow(HWND reference = nullptr);

    // Message map.
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
    void onMessage(win32::UINT message, MessageHandler handler);
    void onCommand(WORD id, std::function<void()> handler);             // any notification code
    void onCommand(WORD id, WORD code, std::function<void()> handler);  // this code only
    void onNotify(int id, win32::UINT code, std::function<LRESULT(win32::NMHDR*)> handler);

    // Helpers the programs use on their windows.
    HWND item(int id) const { return win32::GetDlgItem(hwnd_, id); }
    LRESULT send(win32::UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return win32::SendMessage(hwnd_, message, wParam, lParam);
    }

  protected:
    // Every message; the default dispatches through the map, then defaultProc.
    virtual LRESULT windowProc(win32::UINT message, WPARAM wParam, LPARAM lParam);
    // What the window would do without us.
    virtual LRESULT defaultProc(win32::UINT message, WPARAM wParam, LPARAM lParam);
    // The window is gone and unbound.
    virtual void postNcDestroy() {}
    // Dispatch through the map: true with the result when a handler took it.
    bool dispatch(win32::UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    void bind(HWND h);
    void unbind();

    HWND hwnd_ = nullptr;
    win32::WNDPROC previous_ = nullptr;

  private:
    friend LRESULT frameworkWindowProc(HWND, win32::UINT, WPARAM, LPARAM);
    friend class PropertySheet;
    std::map<win32::UINT, MessageHandler> messages_;
    std::map<std::pair<WORD, int>, std::function<void()>> commands_;  // code -1: any
    std::map<std::pair<int, win32::UINT>, std::function<LRESULT(win32::NMHDR*)>> notifications_;
};

class Dialog : public Wnd {
  public:
    // The template `templateId` of the module `resources` (NULL: the program).
    explicit Dialog(WORD templateId, HINSTANCE resources = nullptr);
    explicit Dialog(const win32::DialogTemplate* tmpl, HINSTANCE resources = nullptr);

    INT_PTR doModal(HWND owner = nullptr);
    bool createModeless(HWND owner = nullptr);
    void endDialog(INT_PTR result);

    WORD templateId() const { return templateId_; }
    HINSTANCE resources() const { return resources_; }
    const win32::DialogTemplate* dialogTemplate() const;

  protected:
    virtual win32::BOOL onInitDialog() { return win32::TRUE; }
    virtual void onOK() { endDialog(win32::IDOK); }
    virtual void onCancel() { endDialog(win32::IDCANCEL); }
    LRESULT windowProc(win32::UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT defaultProc(win32::UINT message, WPARAM wParam, LPARAM lParam) override;

    static INT_PTR dialogThunk(HWND h, win32::UINT message, WPARAM wParam, LPARAM lParam);
    // The dialog procedure's own answer: handled (result in DWLP_MSGRESULT) or not.
    INT_PTR handle(win32::UINT message, WPARAM wParam, LPARAM lParam);

    WORD templateId_ = 0;
    const win32::DialogTemplate* tmpl_ = nullptr;
    HINSTANCE resources_ = nullptr;
    bool modal_ = false;

  private:
    bool unhandled_ = false;
};

class PropertySheet;

class PropertyPage : public Dialog {
  public:
    explicit PropertyPage(WORD templateId, HINSTANCE resources = nullptr,
                          const char* title = nullptr);
    explicit PropertyPage(const win32::DialogTemplate* tmpl, HINSTANCE resources = nullptr,
                          const char* title = nullptr);

    PropertySheet* sheet() const { return sheet_; }
    HWND sheetWindow() const { return win32::GetParent(hwnd_); }
    void setModified(bool changed = true);

  protected:
    virtual win32::BOOL onSetActive() { return win32::TRUE; }
    virtual win32::BOOL onKillActive() { return win32::TRUE; }
    virtual win32::BOOL onApply() { return win32::TRUE; }
    virtual void onReset() {}
    virtual win32::BOOL onQueryCancel() { return win32::TRUE; }
    virtual LRESULT onWizardBack() { return 0; }
    virtual LRESULT onWizardNext() { return 0; }
    virtual win32::BOOL onWizardFinish() { return win32::TRUE; }
    LRESULT windowProc(win32::UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    friend class PropertySheet;
    static INT_PTR pageThunk(HWND h, win32::UINT message, WPARAM wParam, LPARAM lParam);
    win32::HPROPSHEETPAGE makeHandle();
    const char* title_ = nullptr;
    PropertySheet* sheet_ = nullptr;
    win32::HPROPSHEETPAGE handle_ = nullptr;
};

class PropertySheet : public Wnd {
  public:
    explicit PropertySheet(const char* caption, HWND parent = nullptr, int startPage = 0);
    ~PropertySheet() override;

    void addPage(PropertyPage* page);
    void removePage(PropertyPage* page);
    void removePage(int index);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    PropertyPage* page(int index) const;
    int pageIndex(const PropertyPage* page) const;  // -1 when it is not in the sheet
    PropertyPage* activePage() const;
    int activeIndex() const;
    bool setActivePage(int index);
    bool setActivePage(PropertyPage* page);
    void setWizardMode() { wizard_ = true; }
    void setCaption(const char* caption) { caption_ = caption; }
    // Flags added to the sheet's header (PSH_NOAPPLYNOW, PSH_HASHELP ...).
    void addHeaderFlags(win32::DWORD flags) { flags_ |= flags; }
    void setWizardButtons(LPARAM buttons) { send(win32::PSM_SETWIZBUTTONS, 0, buttons); }

    // 1 after OK or Finish, 0 after cancel, -1 when it could not start.
    INT_PTR doModal();

  protected:
    // Called once the sheet window, its buttons and its first page exist.
    virtual win32::BOOL onInitDialog() { return win32::TRUE; }

  private:
    static int sheetCallback(HWND h, win32::UINT message, LPARAM lParam);
    std::string caption_;
    HWND parent_ = nullptr;
    int startPage_ = 0;
    bool wizard_ = false;
    win32::DWORD flags_ = 0;
    std::vector<PropertyPage*> pages_;
};

}  // namespace ui
