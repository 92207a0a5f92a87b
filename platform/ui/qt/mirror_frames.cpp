// The mirror's top-level windows: their frames, what the user does to them,
// their stacking and activation, and the focus mark.
#include <QApplication>
#include <QKeyEvent>

#include "platform/ui/qt/focus_mark.h"
#include "platform/ui/qt/frame.h"
#include "platform/ui/qt/keys.h"
#include "platform/ui/qt/mirror.h"

namespace ui::qt {

namespace {

// A minimized window's caption, as Windows lays them out without a taskbar.
constexpr int kMinimizedWidth = 160, kMinimizedHeight = 24;

}  // namespace

QWidget* Mirror::makeFrame(uint32_t handle) {
    const win32::HWND h = handleOf(handle);
    FrameActions a;
    a.activate = [this, h] { post([h](User& u) { u.clickCaption(h); }); };
    a.close = [this, h] { post([h](User& u) { u.close(h); }); };
    a.minimize = [this, h] { post([h](User& u) { u.minimize(h); }); };
    a.restore = [this, h] { post([h](User& u) { u.restore(h); }); };
    a.moved = [this, h](QPoint p) {
        post([h, x = p.x(), y = p.y()](User& u) { u.dragCaption(h, x, y); });
    };
    a.systemCommand = [this, h](uint32_t id) {
        post([h, id](User& u) { u.chooseSystemMenuItem(h, id); });
    };
    a.key = [this, h](QKeyEvent* e) {
        if (auto action = frameKey(h, *e)) post(std::move(action));
    };
    auto* frame = new FrameWidget(std::move(a));
    frame->followsKeyboard = static_cast<bool>(sink_);
    auto* client = new QWidget(frame);
    client->setObjectName("client");
    return frame;
}

QWidget* Mirror::widgetOf(uint32_t handle) const {
    auto it = entries_.find(handle);
    return it == entries_.end() ? nullptr : it->second.widget;
}

void Mirror::arrange(const Snapshot& snapshot) {
    restack(snapshot);
    placeMinimized(snapshot);
    followActive(snapshot);
    markFocus(snapshot);
}

void Mirror::restack(const Snapshot& snapshot) {
    // A menu or a drop-down list open stays above its window: the frames
    // are stacked once it closed.
    if (QApplication::activePopupWidget()) return;
    std::vector<uint32_t> order;
    for (const SnapWindow& w : snapshot.windows)
        if (QWidget* frame = widgetOf(w.handle); frame && frame->isVisible())
            order.push_back(w.handle);
    if (order == stacked_) return;
    stacked_ = order;
    for (uint32_t h : order) widgetOf(h)->raise();
}

void Mirror::placeMinimized(const Snapshot& snapshot) {
    int i = 0;
    for (const SnapWindow& w : snapshot.windows) {
        if (!w.minimized || !w.visible) continue;
        if (QWidget* frame = widgetOf(w.handle))
            frame->setGeometry(i * kMinimizedWidth, snapshot.screenHeight - kMinimizedHeight,
                               kMinimizedWidth, kMinimizedHeight);
        ++i;
    }
}

void Mirror::followActive(const Snapshot& snapshot) {
    for (const SnapWindow& w : snapshot.windows)
        if (auto* frame = static_cast<FrameWidget*>(widgetOf(w.handle))) {
            const bool active = w.handle == snapshot.active;
            if (frame->active != active) {
                frame->active = active;
                frame->update();
            }
        }
    if (snapshot.active == active_) return;
    active_ = snapshot.active;
    // The window the model activated takes the keyboard, as on Windows; a
    // menu the press opened stays above it.
    QWidget* frame = widgetOf(active_);
    if (frame && frame->isVisible() && !QApplication::activePopupWidget()) {
        frame->raise();
        frame->activateWindow();
    }
}

void Mirror::markFocus(const Snapshot& snapshot) {
    const SnapWindow* focused = snapshot.focus ? snapshot.find(snapshot.focus) : nullptr;
    auto it = focused ? entries_.find(focused->handle) : entries_.end();
    QWidget* control = it != entries_.end() && !it->second.top ? it->second.widget : nullptr;
    if (!control || !control->isVisibleTo(control->window())) {
        if (focusMark_) focusMark_->hide();
        return;
    }
    if (!focusMark_ || focusMark_->parentWidget() != control) {
        delete focusMark_;
        focusMark_ = new FocusMark(control);
        focusPlaced_.reset();
    }
    // Placing the mark repaints it: only a control that changed places it again.
    if (focusPlaced_ == *focused && focusMark_->isVisible()) return;
    static_cast<FocusMark*>(focusMark_.data())->place(*focused);
    focusPlaced_ = *focused;
}

}  // namespace ui::qt
