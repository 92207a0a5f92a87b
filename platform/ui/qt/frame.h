// The frame of a top-level window as Windows draws it around the model's
// window: border, caption with icon, minimize, maximize and close buttons
// as the window's styles ask for them, and the system menu. A minimized
// window shows as its caption alone, where the view puts it.
//
// What the user does to the frame goes out through FrameActions; every key
// pressed while the frame's window has the keyboard goes to onKey (Qt's own
// focus chain never sees it), and any press of a mouse button in it to
// activate first.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/ui/snapshot.h"

class QKeyEvent;

namespace ui::qt {

struct FrameActions {
    std::function<void()> activate;  // a press anywhere in the frame
    std::function<void()> close;
    std::function<void()> minimize;
    std::function<void()> restore;
    std::function<void(QPoint topLeft)> moved;  // a caption drag ended there
    std::function<void(uint32_t command)> systemCommand;
    std::function<void(QKeyEvent*)> key;
};

class FrameWidget : public QWidget {
  public:
    explicit FrameWidget(FrameActions actions);
    ~FrameWidget() override;

    QString caption;
    QImage icon;
    bool hasCaption = false;
    bool hasFrame = false;
    bool active = true;
    bool minimized = false;
    uint32_t style = 0;
    bool followsKeyboard = false;  // on the display, not in a picture
    std::vector<SnapMenuItem> systemMenu;

    // While the user drags the caption the frame follows the mouse, not the model.
    bool dragging() const { return dragging_; }
    // The caption's parts, in frame coordinates (empty when absent).
    QRect captionBar() const;
    QRect closeButton() const;
    QRect maximizeButton() const;
    QRect minimizeButton() const;  // the restore button of a minimized window
    QRect iconArea() const;
    bool onCaptionButton(QPoint at) const;
    // The caption drawn active.
    bool showsActive() const;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    class WindowInput;
    void openSystemMenu(QPoint global);
    void paintButton(QPainter& p, QRect r, int glyph, bool enabled) const;

    FrameActions actions_;
    WindowInput* input_ = nullptr;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint grab_;  // the press, relative to the frame's top left corner
};

}  // namespace ui::qt
