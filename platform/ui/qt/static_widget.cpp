#include "platform/ui/qt/static_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/controls.h"
#include "platform/ui/qt/mirror.h"

namespace ui::qt {

StaticWidget::StaticWidget(QWidget* parent, std::function<void()> onClick)
    : QFrame(parent), onClick_(std::move(onClick)) {}

void StaticWidget::mirror(const SnapWindow& s) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !(s.style & win32::SS_NOTIFY));
    const bool drawn = !s.raster.empty();
    icon_ = !drawn && s.kind == SnapKind::Icon;
    picture_ = drawn ? imageOf(s.raster) : icon_ ? imageOf(s.icon) : QImage();
    text_ = !drawn && s.kind == SnapKind::Label ? staticTextOf(s.text) : StaticText{};
    alignment_ = s.alignment == 1   ? Qt::AlignHCenter
                 : s.alignment == 2 ? Qt::AlignRight
                                    : Qt::AlignLeft;
    // A frame style set again lays the control out anew: only a new one is set.
    const int frame =
        s.sunken || s.kind == SnapKind::Frame ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame;
    if (frameStyle() != frame) setFrameStyle(frame);
    // What was drawn on the whole control covers it (its pixels are all
    // opaque): a new picture repaints the control alone, not what lies below.
    setAttribute(Qt::WA_OpaquePaintEvent, drawn && s.raster.width >= s.rect.right - s.rect.left &&
                                              s.raster.height >= s.rect.bottom - s.rect.top);
    update();
}

void StaticWidget::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    QPainter p(this);
    const QRect inside = contentsRect();
    if (!picture_.isNull()) {
        p.drawImage(icon_ ? inside.topLeft() : QPoint(0, 0), picture_);
        return;
    }
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    drawStaticText(p, text_, inside, alignment_);
}

void StaticWidget::mouseReleaseEvent(QMouseEvent* e) {
    QFrame::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick_)
        onClick_();
}

}  // namespace ui::qt
