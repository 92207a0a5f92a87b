// The monitor as each area's narrow view of it: the common part answered
// by HostOf, each area's own part by its host. Made where the areas are
// put together.
#pragma once

#include <optional>
#include <utility>

#include "monitor/cert_host.h"
#include "monitor/launcher_host.h"
#include "monitor/main_window.h"
#include "monitor/modem_host.h"
#include "monitor/monitor.h"
#include "monitor/resources.h"
#include "monitor/session_view.h"
#include "monitor/stations_host.h"
#include "monitor/status_host.h"
#include "monitor/tool_sheet_host.h"
#include "monitor/tray_host.h"
#include "monitor/version_host.h"

namespace monitor {

// The session's requests on a real monitor.
class MonitorSession final : public SessionView {
  public:
    // Only a reference is kept, so the Monitor must outlive this view.
    explicit MonitorSession(Monitor& m) : m_(m) {}
    void OpenSession() override;
    void CloseSession() override;
    void AbortSession() override;
    uint32_t Action(uint16_t code) override;
    uint32_t GetInfo(uint16_t rid, std::span<uint16_t> buffer, size_t bytes) override;
    uint32_t PutInfo(std::span<const uint16_t> record) override;
    uint32_t SendDiagMsg(std::span<const uint8_t> frame) override;
    using SessionView::GetInfo;
    // These three read the Monitor's state at each call, so a request made through another host's
    // view shows here as well.
    int level() const override { return m_.session.sessionLevel; }
    bool driverInUse() const override { return m_.session.driverInUse; }
    bool blockSent() const override { return m_.session.blockSent; }
    void PutInfoUnmapped(std::span<const uint16_t> record) override;

  private:
    Monitor& m_;
};

// Answers from one Monitor what the areas' views have in common, so that a host adds only its
// area's own part. View must declare each method overridden here as virtual, or the host does not
// build.
template <class View>
class HostOf : public View {
  public:
    explicit HostOf(Monitor& m) : m_(m) {}
    std::string Text(unsigned id) const override { return LoadText(m_, id); }
    win32::HICON Icon(unsigned id) const override { return LoadIconRes(m_, id); }
    win32::HMENU Menu(unsigned id) const override { return LoadMenuRes(m_, id); }
    win32::HMODULE resourceLibrary() const override { return m_.resourceLibrary; }
    MainWindow* mainWindow() const override { return MainWindow::of(m_); }
    // The handle that MonitorTrayHost::SetMainWindow stores, read afresh at each call.
    win32::HWND mainWindowHandle() const override { return m_.mainWindow; }
    const std::string& appName() const override { return m_.appName; }

  protected:
    // Open to the derived hosts, which answer their own part from it.
    Monitor& m_;
};

class MonitorModemHost final : public HostOf<ModemHost> {
  public:
    using HostOf::HostOf;
    const std::string& programFolder() const override { return m_.programFolder; }
    // The warning bits add up while the note is replaced: with 0x0001 already set, a warning of
    // 0x0004 gives 0x0005, but only the latest note remains. MonitorLauncherHost::ClearWarnings
    // takes bits out again and leaves the note alone.
    void Warn(uint16_t warning, const std::string& note) override {
        m_.card.monitorWarnings |= warning;
        m_.stations.accessPoint().note = note;
    }
};

// Hands out the card and the access point as const: the status window shows them and leaves
// changes to others.
class MonitorStatusHost final : public HostOf<StatusHost> {
  public:
    using HostOf::HostOf;
    uint32_t osType() const override { return m_.session.osType; }
    const CardStatus& card() const override { return m_.card; }
    const AccessPointState& accessPoint() const override { return m_.stations.accessPoint(); }
    bool linkTestAllowed() const override { return m_.flags.linkTestAllowed; }
    bool siteMonitorAllowed() const override { return m_.flags.siteMonitorAllowed; }
    const std::string& modemStatusText() const override { return m_.modem.statusText(); }
    // Operation 1 only asks and neither starts nor stops the service; 4 means running, 0 a
    // failure.
    int ZeroConfigQuery() override { return m_.launcher.ZeroConfigService(1); }
    void OpenCardCheck() override { m_.windows.Cdiagsheet(); }
    void OpenLinkSheet() override { m_.windows.Clinksheet(); }
    void OpenSiteMonitor() override { m_.windows.Cmonsheet(); }
};

// The product code the session found the driver under, if any.
std::optional<std::string> ProductCodeInUse(const Session& s);

class MonitorTrayHost final : public HostOf<TrayHost> {
  public:
    using HostOf::HostOf;
    // Stored in the Monitor, so mainWindowHandle of the other hosts gives this window from then
    // on.
    void SetMainWindow(win32::HWND window) override { m_.mainWindow = window; }
    bool statusAtStart() const override { return m_.switches.statusAtStart; }
    bool editorThenQuit() const override { return m_.switches.editorThenQuit; }
    const std::string& programFolder() const override { return m_.programFolder; }
    std::optional<std::string> productCodeInUse() const override {
        return ProductCodeInUse(m_.session);
    }
    uint32_t osType() const override { return m_.session.osType; }
    CardStatus& card() override { return m_.card; }
    SessionView& session() override { return session_; }
    void PollCardStatus() override;
    StationsArea& stations() override { return m_.stations; }
    LauncherArea& launcher() override { return m_.launcher; }
    WindowsArea& windows() override { return m_.windows; }
    ModemArea& modem() override { return m_.modem; }

  private:
    // The HostOf base is built before this member, so m_ is already bound when session_ takes it.
    // The session state itself lies in the Monitor, and the other hosts' session_ members work on
    // that same state.
    MonitorSession session_{m_};
};

// card() is writable here, unlike ownIdentity(), and ReadBoardRange leaves its result in it.
class MonitorVersionHost final : public HostOf<VersionHost> {
  public:
    using HostOf::HostOf;
    CardStatus& card() override { return m_.card; }
    const IdentityRecord& ownIdentity() const override { return m_.own.identity; }
    void ReadBoardRange() override;
};

// display() gives the same thresholds object as MonitorToolSheetHost, so a change made through one
// host shows in the other.
class MonitorStationsHost final : public HostOf<StationsHost> {
  public:
    using HostOf::HostOf;
    const std::string& programFolder() const override { return m_.programFolder; }
    CardStatus& card() override { return m_.card; }
    SessionView& session() override { return session_; }
    DisplayThresholds& display() override { return m_.display; }
    ModemArea& modem() override { return m_.modem; }
    void RefreshStatusWindow() override;

  private:
    MonitorSession session_{m_};
};

class MonitorLauncherHost final : public HostOf<LauncherHost> {
  public:
    using HostOf::HostOf;
    const std::string& programFolder() const override { return m_.programFolder; }
    uint32_t osType() const override { return m_.session.osType; }
    std::optional<std::string> productCodeInUse() const override {
        return ProductCodeInUse(m_.session);
    }
    std::optional<unsigned> driverKeyIdInUse() const override;
    bool editorThenQuit() const override { return m_.switches.editorThenQuit; }
    const ActorRange& appletRange() const override { return m_.own.applet; }
    // Returned by value, unlike the references around it: ask again after a change instead of
    // keeping the result.
    DeviceIds deviceIds() const override { return m_.deviceIds(); }
    const CardStatus& card() const override { return m_.card; }
    // Takes out just the given bits: 0x0005 with bits 0x0004 leaves 0x0001.
    void ClearWarnings(uint16_t bits) override {
        // The ~ works on an int, so its result is cut back to 16 bits: ~0x0004 becomes 0xFFFB.
        m_.card.monitorWarnings &= static_cast<uint16_t>(~bits);
    }
    SessionView& session() override { return session_; }
    StationsArea& stations() override { return m_.stations; }
    ModemArea& modem() override { return m_.modem; }

  private:
    MonitorSession session_{m_};
};

// The tool sheets get the card and the access point as const; what they can change goes through
// the session, the thresholds and TakeStationChanged.
class MonitorToolSheetHost final : public HostOf<ToolSheetHost> {
  public:
    using HostOf::HostOf;
    SessionView& session() override { return session_; }
    uint32_t osType() const override { return m_.session.osType; }
    void PollCardStatus() override;
    void ReadConfigSnapshot() override;
    const CardStatus& card() const override { return m_.card; }
    const AccessPointState& accessPoint() const override { return m_.stations.accessPoint(); }
    // Reads the mark and clears it in one step: after a change the first call gives true and the
    // next false. A change is thus reported to one caller only, and a second reader would miss it.
    bool TakeStationChanged() override {
        return std::exchange(m_.stations.accessPoint().stationChanged, false);
    }
    DisplayThresholds& display() override { return m_.display; }
    const IdentityRecord& ownIdentity() const override { return m_.own.identity; }
    const std::string& modemStatusText() const override { return m_.modem.statusText(); }

  private:
    MonitorSession session_{m_};
};

}  // namespace monitor
