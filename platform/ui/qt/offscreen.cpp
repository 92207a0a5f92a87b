#include "platform/ui/qt/offscreen.h"

#include <QApplication>
#include <cstdlib>

namespace ui::qt {

QApplication& offscreenApplication() {
    static int argc = 1;
    static char name[] = "tarnet-offscreen";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

}  // namespace ui::qt
