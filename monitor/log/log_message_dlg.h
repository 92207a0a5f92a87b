// A message with three buttons of the caller's texts (dialog 165); the
// result tells which one was pressed, 0 when the dialog closed otherwise.
#pragma once

#include <array>
#include <string>

#include "platform/ui/framework.h"

namespace monitor {

class MonitorHost;

class CMessageDlg : public ui::Dialog {
  public:
    enum Icon { Exclamation = 0, Stop = 1 };
    static constexpr win32::WORD kButtons[3] = {1041, 1047, 1048};

    explicit CMessageDlg(const MonitorHost& host);

    void SetCaption(std::string caption) { caption_ = std::move(caption); }
    void SetText(std::string text) { text_ = std::move(text); }
    void SetIconKind(int kind) { iconKind_ = kind; }
    // button: 1 left, 2 middle, 3 right.
    void SetButtonText(int button, std::string text);
    void EnableButton(int button, bool enable);
    int DoModal(win32::HWND owner) {
        result_ = 0;
        doModal(owner);
        return result_;
    }
    int result() const { return result_; }

  protected:
    win32::BOOL onInitDialog() override;

  private:
    int result_ = 0;
    std::string caption_, text_;
    std::array<std::string, 3> buttonTexts_;
    std::array<bool, 3> enabled_{true, true, true};
    int iconKind_ = Exclamation;
    win32::HICON icon_ = nullptr;
};

}  // namespace monitor
