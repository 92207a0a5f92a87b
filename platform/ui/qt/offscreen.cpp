/*
 * Builds the process's one QApplication on the first call, after forcing the offscreen platform,
 * which Qt reads during construction.
 */
#include "platform/ui/qt/offscreen.h"

#include <QApplication>
#include <cstdlib>

#include "platform/ui/qt/view_style.h"

namespace ui::qt {

QApplication& offscreenApplication() {
    // QApplication keeps references to argc and argv, so both are static.
    static int argc = 1;
    static char name[] = "tarnet-offscreen";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* instance = [] {
        auto* app = new QApplication(argc, argv);
        useViewStyle();
        return app;
    }();
    return *instance;
}

}  // namespace ui::qt
