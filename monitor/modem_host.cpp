/*
 * Answers the modem area's requests by passing them on to the one Monitor it refers to.
 */
#include "monitor/modem_host.h"

#include "monitor/main_window.h"
#include "monitor/monitor.h"
#include "monitor/resources.h"

namespace monitor {

std::string MonitorModemHost::Text(unsigned id) const {
    return LoadText(m_, id);
}

MainWindow* MonitorModemHost::mainWindow() const {
    return MainWindow::of(m_);
}

const std::string& MonitorModemHost::programFolder() const {
    return m_.programFolder;
}

void MonitorModemHost::Warn(uint16_t warning, const std::string& note) {
    // Adds to the warnings already set and clears none, whereas the note is replaced.
    m_.card.monitorWarnings |= warning;
    m_.stations.accessPoint().note = note;
}

}  // namespace monitor
