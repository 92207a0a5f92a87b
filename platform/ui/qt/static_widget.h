// The view of a static control: its text drawn as Windows draws it, or its
// icon, or what the program drew on it; sunken or framed as its style says.
// Windows' hit test passes through a static without SS_NOTIFY to whatever
// lies below it; one with SS_NOTIFY takes the click.
#pragma once

#include <QFrame>
#include <QImage>
#include <functional>

#include "platform/ui/qt/static_text.h"
#include "platform/ui/snapshot.h"

namespace ui::qt {

class StaticWidget : public QFrame {
  public:
    StaticWidget(QWidget* parent, std::function<void()> onClick);
    void mirror(const SnapWindow& s);
    const StaticText& text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

  private:
    std::function<void()> onClick_;
    StaticText text_;
    QImage picture_;  // the icon, or what was drawn on the control
    bool icon_ = false;
    int alignment_ = Qt::AlignLeft;
};

}  // namespace ui::qt
