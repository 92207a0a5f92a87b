// The view's widgets for a test of real input: the model mirrored each time
// the test lets it run, and mouse events sent to a top-level window as the
// window system sends them, so that Qt's hit test picks the widget.
#pragma once

#include <QPoint>
#include <string>

#include "platform/sched/scheduler.h"
#include "platform/ui/desktop.h"
#include "platform/ui/qt/mirror.h"

class QWidget;

namespace uitest {

// What a dialog hears from its controls, as "id/code": WM_COMMAND and
// WM_NOTIFY codes, "scroll" for a scroll bar's message; empty for others.
std::string notificationOf(win32::UINT message, win32::WPARAM wp, win32::LPARAM lp);

class ViewProbe {
  public:
    ViewProbe(sched::Scheduler& cpu, ui::Desktop& desk);
    // Lets the model and the view run, then mirrors the model as it is.
    void settle();
    // The visible frame of a top-level window, or null.
    QWidget* frameOf(win32::HWND top) const;
    // The model window whose widget is under a screen point of the top-level
    // window, 0 for none.
    uint32_t windowAt(win32::HWND top, QPoint screen) const;
    // A left click (or double click) at a screen point; a list it drops
    // closes again without a choice. Then settles.
    void click(win32::HWND top, QPoint screen, bool twice = false);
    // Where a user aims at a control: its centre, for a combo box that of
    // its field (the template's height is the dropped list's).
    static QPoint centreOf(win32::HWND control);

  private:
    sched::Scheduler& cpu_;
    ui::Desktop& desk_;
    ui::qt::Mirror mirror_;
};

}  // namespace uitest
