#include "platform/ui/qt/group_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QtMath>

namespace ui::qt {

namespace {

// The rectangle about the picture's centre where every pixel is the
// centre's (device pixels): the frame's fill, inside its edges. Empty when
// the centre is not so.
QRect uniformCentre(const QImage& frame) {
    if (frame.isNull()) return {};
    const int cx = frame.width() / 2, cy = frame.height() / 2;
    auto at = [&](int x, int y) {
        return reinterpret_cast<const QRgb*>(frame.constScanLine(y))[x];
    };
    const QRgb fill = at(cx, cy);
    int left = cx, right = cx, top = cy, bottom = cy;
    while (left > 0 && at(left - 1, cy) == fill) --left;
    while (right + 1 < frame.width() && at(right + 1, cy) == fill) ++right;
    while (top > 0 && at(cx, top - 1) == fill) --top;
    while (bottom + 1 < frame.height() && at(cx, bottom + 1) == fill) ++bottom;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (at(x, y) != fill) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

void GroupBoxWidget::paintEvent(QPaintEvent* e) {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const Look look{option.rect,
                    option.state,
                    option.text,
                    option.textAlignment,
                    static_cast<int>(option.features),
                    option.palette.cacheKey(),
                    font().key(),
                    devicePixelRatio()};
    if (frame_.isNull() || look != look_) {
        look_ = look;
        drawFrame(option);
    }
    if (!inside_.contains(e->region().boundingRect())) {
        QGroupBox::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.drawImage(QPoint(0, 0), frame_);
}

void GroupBoxWidget::drawFrame(const QStyleOptionGroupBox& option) {
    QStyle* s = style();
    const qreal ratio = devicePixelRatio();
    frame_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(ratio);
    frame_.fill(Qt::transparent);
    QPainter p(&frame_);
    // As the group box's own painter starts (QStylePainter).
    p.setPen(palette().color(foregroundRole()));
    p.setBrush(palette().brush(backgroundRole()));
    p.setFont(font());
    QStyleOptionGroupBox frameOnly = option;
    frameOnly.subControls = QStyle::SC_GroupBoxFrame;
    s->drawComplexControl(QStyle::CC_GroupBox, &frameOnly, &p, this);
    p.end();
    // In logical pixels, a pixel clear of the fill's edges on each side;
    // none where the title, which the copy lacks, would lie in the fill.
    const QRect fill = uniformCentre(frame_);
    inside_ = QRect(
        QPoint(qCeil(fill.left() / ratio) + 1, qCeil(fill.top() / ratio) + 1),
        QPoint(qFloor((fill.right() + 1) / ratio) - 2, qFloor((fill.bottom() + 1) / ratio) - 2));
    const QRect title =
        s->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this) |
        s->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, this);
    if (fill.isEmpty() || inside_.intersects(title)) inside_ = QRect();
}

}  // namespace ui::qt
