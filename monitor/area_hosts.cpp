/*
 * Carries the parts of the area hosts that call the core's session and poll functions. Each
 * MonitorSession method passes its Monitor to the free function of the same name; the monitor:: in
 * front is needed, since the bare name would find the member itself. The other hosts open a
 * session around their own request or read the state the session left.
 */
#include "monitor/area_hosts.h"

#include <vector>

#include "adapter/shared/record_reads.h"
#include "monitor/poll.h"
#include "monitor/session.h"

namespace monitor {

// currentCode is an index into productCodes: with three codes, 3 or more means that none is in
// use. driverKeyIdInUse applies the same index to driverKeyIds, under that list's own bound.
std::optional<std::string> ProductCodeInUse(const Session& s) {
    if (s.currentCode < s.productCodes.size()) return s.productCodes[s.currentCode];
    return std::nullopt;
}

void MonitorSession::OpenSession() {
    monitor::OpenSession(m_);
}

void MonitorSession::CloseSession() {
    monitor::CloseSession(m_);
}

void MonitorSession::AbortSession() {
    monitor::AbortSession(m_);
}

uint32_t MonitorSession::Action(uint16_t code) {
    return monitor::Action(m_, code);
}

uint32_t MonitorSession::GetInfo(uint16_t rid, std::span<uint16_t> buffer, size_t bytes) {
    return monitor::GetInfo(m_, rid, buffer, bytes);
}

uint32_t MonitorSession::PutInfo(std::span<const uint16_t> record) {
    return monitor::PutInfo(m_, record);
}

uint32_t MonitorSession::SendDiagMsg(std::span<const uint8_t> frame) {
    return monitor::SendDiagMsg(m_, frame);
}

void MonitorSession::PutInfoUnmapped(std::span<const uint16_t> record) {
    monitor::PutInfoUnmapped(m_, record);
}

void MonitorTrayHost::PollCardStatus() {
    monitor::PollCardStatus(m_);
}

// The record is read straight into the card status, where card() then shows it.
void MonitorVersionHost::ReadBoardRange() {
    OpenSession(m_);
    GetInfo(m_, rid::USBBoardSupRange, m_.card.usbBoardSupRange);
    CloseSession(m_);
}

void MonitorStationsHost::RefreshStatusWindow() {
    if (!m_.windows.StatusWindowOpen()) return;
    m_.windows.RefreshStatusText();
    m_.windows.RefreshMenus();
}

std::optional<unsigned> MonitorLauncherHost::driverKeyIdInUse() const {
    const Session& s = m_.session;
    if (s.currentCode < s.driverKeyIds.size()) return s.driverKeyIds[s.currentCode];
    return std::nullopt;
}

void MonitorToolSheetHost::PollCardStatus() {
    monitor::PollCardStatus(m_);
}

void MonitorToolSheetHost::ReadConfigSnapshot() {
    monitor::ReadConfigSnapshot(m_);
}

}  // namespace monitor
