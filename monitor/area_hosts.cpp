#include "monitor/area_hosts.h"

#include "adapter/shared/record_reads.h"
#include "monitor/poll.h"
#include "monitor/session.h"

namespace monitor {

std::optional<std::string> MonitorTrayHost::productCodeInUse() const {
    const Session& s = m_.session;
    if (s.currentCode < s.productCodes.size()) return s.productCodes[s.currentCode];
    return std::nullopt;
}

void MonitorTrayHost::OpenSession() {
    monitor::OpenSession(m_);
}

void MonitorTrayHost::CloseSession() {
    monitor::CloseSession(m_);
}

void MonitorTrayHost::AbortSession() {
    monitor::AbortSession(m_);
}

void MonitorTrayHost::PollCardStatus() {
    monitor::PollCardStatus(m_);
}

void MonitorVersionHost::ReadBoardRange() {
    OpenSession(m_);
    GetInfo(m_, rid::USBBoardSupRange, m_.card.usbBoardSupRange);
    CloseSession(m_);
}

}  // namespace monitor
