// The version window (dialog 166): the name and version of every component
// the last poll stored, in four groups, set once when it opens. Modeless;
// the main window keeps at most one.
#pragma once

#include "monitor/version_host.h"
#include "platform/ui/framework.h"

namespace monitor {

class CVersionDlg : public ui::Dialog {
  public:
    explicit CVersionDlg(VersionHost& host);

    bool open() const { return hwnd_ != nullptr; }

  protected:
    win32::BOOL onInitDialog() override;
    void onOK() override {}
    void onCancel() override { win32::DestroyWindow(hwnd_); }
    win32::LRESULT windowProc(win32::UINT message, win32::WPARAM wParam,
                              win32::LPARAM lParam) override;

  private:
    void FillVersions();
    void setLine(int nameId, int versionId, const IdentityRecord& identity);
    void setText(int id, const std::string& text);
    void help(const char* topic);

    VersionHost& host_;
    win32::HICON bigIcon_ = nullptr;
};

}  // namespace monitor
