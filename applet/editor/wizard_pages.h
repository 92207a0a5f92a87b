// The six pages of the profile wizard, the key edits of the security page
// and the scan dialog of the Identify page. Each page shows and changes the
// working profile of the current adapter.
#pragma once

#include <array>
#include <string>

#include "applet/editor/wizard.h"
#include "applet/profile_record.h"
#include "applet/status_model.h"

namespace applet {

// The working profile the pages edit.
ProfileRecord& wizardRecord();

class CSelectProfilePage final : public CWizardPage {
  public:
    CSelectProfilePage();

  private:
    void onCreated() override;
    win32::LRESULT onSetActive() override;
    bool onLeave() override;
    int initialSelection_ = -1;
};

class CScanDlg final : public ui::Dialog {
  public:
    CScanDlg();
    ~CScanDlg() override;
    // A newer scan list: held instead of the old one, and shown when open.
    void setItem(status::IScanListItem* item);
    const std::string& chosen() const { return chosen_; }
    bool open() const { return open_; }

  private:
    win32::BOOL onInitDialog() override;
    void postNcDestroy() override { open_ = false; }
    void fill();
    void choose();
    bool open_ = false;
    status::Ref<status::IScanListItem> item_;
    std::string chosen_;
};

class CIdentifyNetworkPage final : public CWizardPage {
  public:
    CIdentifyNetworkPage();
    ~CIdentifyNetworkPage() override;
    CScanDlg& scanDialog() { return scan_; }

  private:
    void onCreated() override;
    win32::LRESULT onSetActive() override;
    bool onLeave() override;
    void onItem(status::IStatusItem* item);
    void restartScans();
    void fillChannels();
    status::Ref<status::IOwnedDispatcher> dispatcher_;
    status::Ref<status::IStatusProvider> scanProvider_;
    status::Ref<status::CallbackSink> sink_;
    uint32_t scanCount_ = 0;
    bool scanned_ = false;
    CScanDlg scan_;
};

// A key edit: the mask goes at the first key press after the focus came,
// and in hex form only hex digits pass (upper case lowered).
class CKeyEdit {
  public:
    void attach(win32::HWND edit);
    void setForm(int form);
    int form() const { return form_; }
    bool edited() const { return edited_; }
    // A text shown by the page, not typed.
    void show(const char* text);

  private:
    static win32::LRESULT proc(win32::HWND h, win32::UINT message, win32::WPARAM wp,
                               win32::LPARAM lp);
    win32::HWND hwnd_ = nullptr;
    win32::WNDPROC previous_ = nullptr;
    int form_ = 0;
    bool edited_ = false;
    bool clearPending_ = false;
};

class CSecurityPage final : public CWizardPage {
  public:
    CSecurityPage();

  private:
    void onCreated() override;
    win32::LRESULT onSetActive() override;
    bool onLeave() override;
    void enableControls();
    // The key of edit i as typed: 1 valid (into key), 0 not valid, -1 not
    // edited (the key stays).
    int readKey(int i, EncryptionKey& key) const;
    std::array<CKeyEdit, 4> keys_;
    int form_ = 0;
    int enabled_ = 0;
    bool oneKeyLayout_ = false;
};

class CPowerPage final : public CWizardPage {
  public:
    CPowerPage();

  private:
    void onCreated() override;
    win32::LRESULT onSetActive() override;
    bool onLeave() override;
};

class CTcpIpPage final : public CWizardPage {
  public:
    CTcpIpPage();

  private:
    void onCreated() override;
    win32::LRESULT onSetActive() override;
    bool onLeave() override;
};

class CNtAdapterPage final : public CWizardPage {
  public:
    CNtAdapterPage();

  private:
    void onCreated() override;
    win32::LRESULT onSetActive() override;
    bool onLeave() override;
    uint32_t ioBase_ = 0;
    uint32_t interrupt_ = 0;
};

// Whether the NT adapter page follows the TCP/IP page.
bool ntAdapterPageShown();

}  // namespace applet
