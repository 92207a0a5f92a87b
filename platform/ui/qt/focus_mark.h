// The model's keyboard focus drawn on the mirrored control as Windows draws
// it: a dotted rectangle inside a push button, around a check box's or a
// radio button's text and inside a list's or a combo box's field, a caret
// in an edit. The mark is a child of the control's widget named "focus",
// on top of it and transparent to the mouse.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/ui/snapshot.h"

namespace ui::qt {

class FocusMark : public QWidget {
  public:
    explicit FocusMark(QWidget* control);
    // Fits the mark to the control as the snapshot shows it.
    void place(const SnapWindow& control);
    // Where the dotted rectangle or the caret lies in the control.
    QRect markRect() const { return mark_; }
    bool caret() const { return caret_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QRect mark_;
    bool caret_ = false;
};

}  // namespace ui::qt
