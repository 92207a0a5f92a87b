// Dialog 1200, in which the user picks, adds, edits and deletes the
// profiles of the current adapter, and its About box.
#pragma once

#include "applet/areas.h"
#include "platform/ui/framework.h"

namespace applet {

class CProfileDlg final : public ui::Dialog {
  public:
    // Touches no window: the module's static objects are built whenever it
    // is loaded, also only to read its version.
    CProfileDlg();

    // Modal with owner: IDOK after OK, IDCANCEL otherwise.
    win32::INT_PTR run(win32::HWND owner);

    // The result of the wizard's sheet: non-zero after Finish.
    win32::INT_PTR RunWizard();
    void FillProfileCombo();

  private:
    win32::BOOL onInitDialog() override;
    void onOK() override;
    void onCancel() override;
    bool refuseReadOnly();
    void addProfile();
    void deleteProfile();
    void selectionChanged();
};

// The one instance.
CProfileDlg& profileDialog();

// The dialog as the core runs it: 3 when it is open already.
class ProfileDialogEditor final : public ProfileEditor {
  public:
    win32::INT_PTR run(win32::HWND owner) override;
    void bringToFront() override;
};

class CAboutDlg final : public ui::Dialog {
  public:
    CAboutDlg();

  private:
    win32::BOOL onInitDialog() override;
};

}  // namespace applet
