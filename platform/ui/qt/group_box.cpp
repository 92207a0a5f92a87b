#include "platform/ui/qt/group_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>

namespace ui::qt {

namespace {

// Beyond its text's rectangle the title's drawing may reach (a focus frame).
constexpr int kTitleReach = 4;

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
    if (e->region().intersects(title_)) {
        QGroupBox::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.drawImage(QPoint(0, 0), frame_);
}

void GroupBoxWidget::drawFrame(const QStyleOptionGroupBox& option) {
    QStyle* s = style();
    title_ = s->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this) |
             s->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, this);
    title_.adjust(-kTitleReach, -kTitleReach, kTitleReach, kTitleReach);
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
}

}  // namespace ui::qt
