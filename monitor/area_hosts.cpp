#include "monitor/area_hosts.h"

#include "adapter/shared/record_reads.h"
#include "monitor/session.h"

namespace monitor {

void MonitorVersionHost::ReadBoardRange() {
    OpenSession(m_);
    GetInfo(m_, rid::USBBoardSupRange, m_.card.usbBoardSupRange);
    CloseSession(m_);
}

}  // namespace monitor
