// The view of a group box. A control inside one that shows a new picture
// repaints the group box beneath it (its pixels are not all opaque), and
// the style measures the title and looks up the frame's picture on every
// paint, wherever it paints: here the frame is drawn once for the box's
// look and copied for a paint that lies within its fill, clear of its edges
// and title, and the style paints the rest as it always does.
#pragma once

#include <QGroupBox>
#include <QImage>
#include <QRect>
#include <QStyle>

class QStyleOptionGroupBox;

namespace ui::qt {

class GroupBoxWidget : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent* e) override;

  private:
    // What the style's picture of the box depends on.
    struct Look {
        QRect rect;
        QStyle::State state;
        QString text;
        Qt::Alignment alignment;
        int features = 0;
        qint64 palette = 0;
        QString font;
        qreal ratio = 0;
        bool operator==(const Look&) const = default;
    };
    void drawFrame(const QStyleOptionGroupBox& option);

    Look look_;
    QImage frame_;  // the frame alone, over transparent pixels
    QRect inside_;  // where the frame is its fill alone, the title apart
};

}  // namespace ui::qt
