/*
 * Paints a window's edge, caption and caption buttons on a frameless widget and turns mouse input
 * on them into calls to the actions. The button rectangles are computed anew from the size, the
 * style and the minimized state, by the same functions for painting and for hit tests, so the two
 * agree. A filter on the native window sees input first: it keeps the keys, and on a press it
 * activates the window and lets the press go on to the widgets. Dragging moves the widget at once,
 * and the model hears of the new place at the release.
 */
#include "platform/ui/qt/frame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/ui/messages.h"
#include "platform/ui/qt/mirror.h"

namespace ui::qt {

namespace {

enum Glyph { kClose, kMaximize, kMinimize, kRestore };

constexpr int kEdge = 3, kBarHeight = 18, kButtonW = 16, kButtonH = 14;

}  // namespace

// Sees the frame's window's input before any widget in it does.
class FrameWidget::WindowInput : public QObject {
  public:
    explicit WindowInput(FrameWidget* frame) : frame_(frame) {}

  protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress:
                // The key stops here whether or not an action is set, so a widget in the frame
                // never handles it by itself as well.
                if (frame_->actions_.key) frame_->actions_.key(static_cast<QKeyEvent*>(e));
                return true;
            case QEvent::KeyRelease:
                return true;
            case QEvent::MouseButtonPress: {
                // The window the user presses on takes the keyboard and comes up,
                // on a display without a window manager too. A caption button
                // acts alone: a window minimized or closed stays inactive.
                frame_->raise();
                frame_->activateWindow();
                // The filter sits on the native window, so this position is in the frame's own
                // coordinates, as the button rectangles are.
                const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
                if (!frame_->onCaptionButton(at) && frame_->actions_.activate)
                    frame_->actions_.activate();
                // The press goes on to the widget under it; for the caption that is
                // mousePressEvent, which runs after the activation.
                return false;
            }
            default:
                return false;
        }
    }

  private:
    FrameWidget* frame_;
};

FrameWidget::FrameWidget(FrameActions actions) : actions_(std::move(actions)) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
}

FrameWidget::~FrameWidget() {
    // The filter has no parent to delete it and reaches into the frame's members, so it goes while
    // they still exist. Deleting it also takes it off the window.
    delete input_;
}

bool FrameWidget::showsActive() const {
    // One caption on the display is lit: the model's active window, while
    // its program has the keyboard (its menus open or not). A picture shows
    // the model's state alone.
    return active && (!followsKeyboard || isActiveWindow() || QApplication::activePopupWidget());
}

void FrameWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // The caption's colours may depend on isActiveWindow(), so a change of activation needs a
    // repaint.
    if (e->type() == QEvent::ActivationChange) update();
}

void FrameWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The native window does not exist yet in the constructor. The test of input_ keeps a later
    // show from installing a second filter.
    if (!input_ && windowHandle()) {
        input_ = new WindowInput(this);
        windowHandle()->installEventFilter(input_);
    }
}

QRect FrameWidget::captionBar() const {
    if (!hasCaption) return {};
    return QRect(kEdge, kEdge, width() - 2 * kEdge, kBarHeight);
}

QRect FrameWidget::closeButton() const {
    if (!hasCaption || !(style & win32::WS_SYSMENU)) return {};
    const QRect bar = captionBar();
    // right() is the last pixel inside the bar. In a frame 200 wide the bar covers 3 to 196, so
    // this button covers 179 to 194.
    return QRect(bar.right() - 1 - kButtonW, bar.top() + 2, kButtonW, kButtonH);
}

QRect FrameWidget::maximizeButton() const {
    // Windows draws both boxes when the style asks for either; a minimized
    // window's caption has its restore button where the minimize box was.
    if (minimized || !(style & (win32::WS_MINIMIZEBOX | win32::WS_MAXIMIZEBOX))) return {};
    const QRect close = closeButton();
    if (close.isEmpty()) return {};
    // Two pixels stay free between this box and the close button: at a width of 200 it starts at
    // 161.
    return close.translated(-kButtonW - 2, 0);
}

QRect FrameWidget::minimizeButton() const {
    const QRect close = closeButton();
    if (close.isEmpty()) return {};
    if (minimized) return close.translated(-kButtonW - 2, 0);
    const QRect max = maximizeButton();
    // This box touches the maximize box, and at a width of 200 starts at 145. It is there even
    // when the style asks for the maximize box alone; it is then painted grey and a press on it
    // does nothing.
    return max.isEmpty() ? QRect() : max.translated(-kButtonW, 0);
}

bool FrameWidget::onCaptionButton(QPoint at) const {
    // A button that is not shown has an empty rectangle, which contains no point, so no further
    // test is needed.
    return closeButton().contains(at) || maximizeButton().contains(at) ||
           minimizeButton().contains(at);
}

QRect FrameWidget::iconArea() const {
    if (!hasCaption || !(style & win32::WS_SYSMENU) || icon.isNull()) return {};
    const QRect bar = captionBar();
    return QRect(bar.left() + 2, bar.top() + 1, 16, 16);
}

void FrameWidget::paintButton(QPainter& p, QRect r, int glyph, bool enabled) const {
    p.fillRect(r, QColor(212, 208, 200));
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // The dark lines come after the white ones and so own the corners where they meet, which makes
    // the button look raised.
    p.setPen(QColor(64, 64, 64));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(enabled ? Qt::black : QColor(128, 128, 128));
    // A button of 16 by 14 leaves 8 by 8 pixels for the glyph.
    const QRect g = r.adjusted(4, 3, -4, -3);
    switch (glyph) {
        case kClose:
            p.drawLine(g.topLeft(), g.bottomRight());
            p.drawLine(g.bottomLeft(), g.topRight());
            break;
        case kMaximize:
            p.drawRect(g);
            p.drawLine(g.left(), g.top() + 1, g.right(), g.top() + 1);
            break;
        case kMinimize:
            p.drawLine(g.left(), g.bottom(), g.right() - 2, g.bottom());
            p.drawLine(g.left(), g.bottom() - 1, g.right() - 2, g.bottom() - 1);
            break;
        case kRestore:
            p.drawRect(g.adjusted(0, 3, -3, 0));
            p.drawRect(g.adjusted(3, 0, 0, -3));
            break;
        default:
            break;
    }
}

void FrameWidget::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QColor face(212, 208, 200);
    p.fillRect(rect(), face);
    if (hasFrame) {
        p.setPen(QColor(255, 255, 255));
        p.drawLine(0, 0, width() - 1, 0);
        p.drawLine(0, 0, 0, height() - 1);
        p.setPen(QColor(64, 64, 64));
        p.drawLine(width() - 1, 0, width() - 1, height() - 1);
        p.drawLine(0, height() - 1, width() - 1, height() - 1);
    }
    if (!hasCaption) return;
    const QRect bar = captionBar();
    // A control repainted below the caption leaves it as it is.
    if (!e->rect().intersects(bar)) return;
    QLinearGradient g(bar.topLeft(), bar.topRight());
    const bool lit = showsActive();
    g.setColorAt(0, lit ? QColor(10, 36, 106) : QColor(128, 128, 128));
    g.setColorAt(1, lit ? QColor(166, 202, 240) : QColor(192, 192, 192));
    p.fillRect(bar, g);
    int x = bar.left() + 2;
    if (!icon.isNull()) {
        p.drawImage(QRect(x, bar.top() + 1, 16, 16), icon);
        x += 18;
    }
    // The caption text ends two pixels before the leftmost button shown. At a width of 200 with an
    // icon and three buttons it runs from 23 to 143.
    int right = bar.right();
    for (const QRect& r : {closeButton(), maximizeButton(), minimizeButton()})
        if (!r.isEmpty()) right = std::min(right, r.left() - 2);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(x, bar.top(), right - x, bar.height()), Qt::AlignVCenter | Qt::AlignLeft,
               caption);
    if (const QRect r = closeButton(); !r.isEmpty()) paintButton(p, r, kClose, true);
    if (const QRect r = maximizeButton(); !r.isEmpty())
        paintButton(p, r, kMaximize, (style & win32::WS_MAXIMIZEBOX) != 0);
    if (const QRect r = minimizeButton(); !r.isEmpty())
        paintButton(p, r, minimized ? kRestore : kMinimize,
                    minimized || (style & win32::WS_MINIMIZEBOX) != 0);
}

void FrameWidget::openSystemMenu(QPoint global) {
    if (!(style & win32::WS_SYSMENU) || systemMenu.empty()) return;
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to outlive this call and deletes itself when it
    // closes. As a child of the frame it goes with the frame at the latest, and so does the
    // callback that holds the frame's pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenu(menu, systemMenu, [this](uint32_t id) {
        if (actions_.systemCommand) actions_.systemCommand(id);
    });
    menu->popup(global);
}

void FrameWidget::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (!captionBar().contains(at)) return;
    // The right button is tested before the caption buttons, so it opens the menu anywhere on the
    // bar, over a button too.
    if (e->button() == Qt::RightButton) {
        openSystemMenu(e->globalPosition().toPoint());
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    if (closeButton().contains(at)) {
        if (actions_.close) actions_.close();
        return;
    }
    if (minimizeButton().contains(at)) {
        if (minimized && actions_.restore) actions_.restore();
        if (!minimized && (style & win32::WS_MINIMIZEBOX) && actions_.minimize) actions_.minimize();
        // The return covers the greyed box as well; otherwise a press on it would go on and start
        // a drag.
        return;
    }
    if (maximizeButton().contains(at)) return;
    if (iconArea().contains(at)) {
        openSystemMenu(mapToGlobal(QPoint(iconArea().left(), captionBar().bottom() + 1)));
        return;
    }
    if (minimized) return;
    pressed_ = true;
    // The grabbed point stays under the pointer: grabbed at (50, 10), with the pointer now at
    // (350, 210) on the screen, the frame goes to (300, 200).
    grab_ = at;
}

void FrameWidget::mouseMoveEvent(QMouseEvent* e) {
    if (!pressed_) return;
    const QPoint to = e->globalPosition().toPoint() - grab_;
    // A move event without a change of place is not yet a drag, so a plain click reports no move.
    // Once a drag has begun, coming back to the start still counts.
    if (!dragging_ && to == pos()) return;
    dragging_ = true;
    move(to);
}

void FrameWidget::mouseReleaseEvent(QMouseEvent*) {
    const bool moved = dragging_;
    // Both flags are cleared before the action runs, so whatever it causes finds the drag already
    // over.
    pressed_ = dragging_ = false;
    if (moved && actions_.moved) actions_.moved(pos());
}

void FrameWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // Qt sends the double click in place of the second press. The first press on a minimized
    // caption's free part starts no drag, which leaves the double click there to restore the
    // window.
    if (minimized && captionBar().contains(at) && !closeButton().contains(at) && actions_.restore)
        actions_.restore();
}

}  // namespace ui::qt
