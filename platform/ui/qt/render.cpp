#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/qt/mirror.h"
#include "platform/ui/qt/view.h"

namespace ui::qt {

bool renderToPng(const Snapshot& snapshot, win32::HWND window, const std::string& path) {
    const auto token = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    const SnapWindow* top = nullptr;
    for (const SnapWindow& w : snapshot.windows)
        if (w.handle == token) top = &w;
    if (!top) return false;
    SnapWindow shown = *top;
    shown.visible = true;  // a picture of the window as it would show
    shown.rect.right -= shown.rect.left;
    shown.rect.bottom -= shown.rect.top;
    shown.rect.left = shown.rect.top = 0;
    Mirror mirror(nullptr);
    QWidget* frame = mirror.sync(shown);
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->show();
    QApplication::processEvents();
    const QPixmap picture = frame->grab();
    return picture.save(QString::fromStdString(path), "PNG");
}

}  // namespace ui::qt
