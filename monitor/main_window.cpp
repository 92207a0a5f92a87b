/*
 * Turns the monitor's window handle into its MainWindow, or null when the cast fails.
 */
#include "monitor/main_window.h"

#include "monitor/monitor.h"
#include "platform/ui/framework.h"

namespace monitor {

MainWindow* MainWindow::of(const Monitor& m) {
    return dynamic_cast<MainWindow*>(ui::Wnd::fromHandle(m.mainWindow));
}

}  // namespace monitor
