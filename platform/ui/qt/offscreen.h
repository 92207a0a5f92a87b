// A QApplication on the offscreen platform, for tests and tools that render
// without a screen. Made on first use and never destroyed: Qt's platform
// plugin goes away with the process.
#pragma once

class QApplication;

namespace ui::qt {

QApplication& offscreenApplication();

}  // namespace ui::qt
