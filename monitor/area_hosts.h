// The monitor as each area's narrow view of it: the common part answered
// by HostOf, each area's own part by its host. Made where the areas are
// put together.
#pragma once

#include "monitor/main_window.h"
#include "monitor/modem_host.h"
#include "monitor/monitor.h"
#include "monitor/resources.h"
#include "monitor/version_host.h"

namespace monitor {

template <class View>
class HostOf : public View {
  public:
    explicit HostOf(Monitor& m) : m_(m) {}
    std::string Text(unsigned id) const override { return LoadText(m_, id); }
    win32::HICON Icon(unsigned id) const override { return LoadIconRes(m_, id); }
    win32::HMODULE resourceLibrary() const override { return m_.resourceLibrary; }
    MainWindow* mainWindow() const override { return MainWindow::of(m_); }

  protected:
    Monitor& m_;
};

class MonitorModemHost final : public HostOf<ModemHost> {
  public:
    using HostOf::HostOf;
    const std::string& programFolder() const override { return m_.programFolder; }
    void Warn(uint16_t warning, const std::string& note) override {
        m_.card.monitorWarnings |= warning;
        m_.stations.accessPoint().note = note;
    }
};

class MonitorVersionHost final : public HostOf<VersionHost> {
  public:
    using HostOf::HostOf;
    CardStatus& card() override { return m_.card; }
    const IdentityRecord& ownIdentity() const override { return m_.own.identity; }
    void ReadBoardRange() override;
};

}  // namespace monitor
