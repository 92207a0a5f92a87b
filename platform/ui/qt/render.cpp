/*
 * Turns parts of a snapshot into PNG files. A window goes through a short-lived mirror that builds
 * real widgets, which are then grabbed, while the tray is painted straight onto an image. Both
 * ways need a QApplication to exist already, and both return false when there is nothing to draw
 * or the file can't be written.
 */
#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>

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
    // Right and bottom become the size before left and top are zeroed: 100 to 500 turns into 0 to
    // 400.
    shown.rect.right -= shown.rect.left;
    shown.rect.bottom -= shown.rect.top;
    shown.rect.left = shown.rect.top = 0;
    Mirror mirror(nullptr);
    QWidget* frame = mirror.sync(shown);
    // Must come before show(): the widget then counts as visible and is laid out without appearing
    // on a screen.
    frame->setAttribute(Qt::WA_DontShowOnScreen);
    frame->show();
    QApplication::processEvents();
    const QPixmap picture = frame->grab();
    return picture.save(QString::fromStdString(path), "PNG");
}

bool renderTrayToPng(const Snapshot& snapshot, const std::string& path) {
    if (snapshot.tray.empty()) return false;
    // As the notification area's own window shows them: each icon with its
    // tip beside it, one row per icon, under the caption.
    constexpr int kIcon = 32, kPad = 6, kCaption = 22, kMinWidth = 240;
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    int width = kMinWidth;
    // Padding and icon take 50 pixels, so a tip 200 pixels wide widens the picture to 250.
    for (const SnapTrayIcon& t : snapshot.tray)
        width = std::max(width, 3 * kPad + kIcon + metrics.horizontalAdvance(fromAnsi(t.tip)));
    const int rows = static_cast<int>(snapshot.tray.size());
    // Two icons give a height of 22 + 2 * 38 + 6 = 104.
    QImage picture(width, kCaption + rows * (kIcon + kPad) + kPad, QImage::Format_ARGB32);
    picture.fill(QColor(212, 208, 200));
    QPainter p(&picture);
    p.setFont(font);
    p.fillRect(0, 0, width, kCaption, QColor(10, 36, 106));
    p.setPen(Qt::white);
    p.drawText(QRect(kPad, 0, width - 2 * kPad, kCaption), Qt::AlignVCenter,
               QString::fromUtf8("Infobereich"));
    p.setPen(Qt::black);
    int y = kCaption + kPad;
    for (const SnapTrayIcon& t : snapshot.tray) {
        p.drawImage(QRect(kPad, y, kIcon, kIcon), imageOf(t.icon));
        p.drawText(QRect(2 * kPad + kIcon, y, width - 3 * kPad - kIcon, kIcon), Qt::AlignVCenter,
                   fromAnsi(t.tip));
        y += kIcon + kPad;
    }
    // The painter has to let go of the image before it is saved.
    p.end();
    return picture.save(QString::fromStdString(path), "PNG");
}

}  // namespace ui::qt
