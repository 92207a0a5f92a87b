// The comment prompt of manual logging (dialog 171): one line of at most
// 39 characters.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/framework.h"

namespace monitor {

class MonitorHost;

class CLogInfoDlg : public ui::Dialog {
  public:
    static constexpr size_t kCommentChars = 39;

    explicit CLogInfoDlg(const MonitorHost& host);
    const std::string& comment() const { return comment_; }

  protected:
    win32::BOOL onInitDialog() override;
    void onOK() override;

  private:
    std::string comment_;
};

// Asks the user for the comment of the next manual record.
using CommentPrompt = std::function<std::string()>;

// Runs the prompt over owner; the comment the user gave, empty when none.
std::string PromptLogComment(const MonitorHost& host, win32::HWND owner);

}  // namespace monitor
