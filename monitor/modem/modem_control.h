// The main window's side of the gateway modem: the control started in the
// first ticks, the name matching that finds the modem serving as the access
// point, the status requests, the tray's connect and disconnect, and the
// second tray icon with the status window's modem line.
#pragma once

#include <memory>
#include <string>

#include "monitor/areas.h"
#include "monitor/modem/modem_socket.h"
#include "monitor/modem_host.h"

namespace monitor {

class ModemControl final : public ModemArea {
  public:
    explicit ModemControl(std::unique_ptr<ModemHost> host) : host_(std::move(host)) {}
    ~ModemControl() override;

    // 1 done (created, or switched off by string 1512), 0 try again.
    int CreateModemControl() override;
    void DestroyModemControl() override;
    void UpdateModemState() override;
    void ShowModemIcon() override;
    void RequestStatus() override;
    void RequestConnect() override;
    void RequestDisconnect() override;
    // The icon is drawn anew at the next tick.
    void ForgetModemState() override { lastShown_ = -1; }
    const std::string& statusText() const override { return statusText_; }

    bool HasModem() override { return socket_ != nullptr; }
    void BeginNameSearch(const std::string& name) override;
    int IsNameFound(const std::string& name) override;
    int SearchStep(const std::string& name, int seen) override;
    // The kind of the first modem of that name; the modem that serves as
    // the access point becomes the one every request goes to.
    int FindModemKind(const std::string& name) override;

    modem::CModemSocket* socket() { return socket_.get(); }

  private:
    bool active() const;
    std::string speedSuffix() const;
    void SetModemDisplay(int icon, int blinkIcon, unsigned statusTextId, unsigned trayTextId);
    void reportFailure();

    std::unique_ptr<ModemHost> host_;
    std::unique_ptr<modem::CModemSocket> socket_;
    bool loaded_ = false;
    int lastShown_ = -1;
    int icon_ = -1, blinkIcon_ = -1;
    unsigned trayTextId_ = 0;
    bool changed_ = false;
    int blinkPhase_ = 0;
    int shownSpeed_ = 0;
    std::string statusText_;
};

}  // namespace monitor
