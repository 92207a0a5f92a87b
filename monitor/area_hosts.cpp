#include "monitor/area_hosts.h"

#include "monitor/records.h"
#include "monitor/session.h"

namespace monitor {

void MonitorVersionHost::ReadBoardRange() {
    OpenSession(m_);
    GetInfo(m_, rid::USBBoardSupRange, m_.card.usbBoardSupRange);
    CloseSession(m_);
}

}  // namespace monitor
