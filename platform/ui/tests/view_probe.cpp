/*
 * Mirrors the model's windows into Qt widgets and sends mouse events to those widgets. What the
 * widgets report comes back as actions posted to the scheduler, so the model changes only when
 * settle() lets it run, and click() ends with settle() for that reason. Widget and model window
 * are matched through a 32-bit handle kept as a widget property.
 */
#include "platform/ui/tests/view_probe.h"

#include <strings.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWidget>
#include <functional>
#include <set>

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/user.h"
#include "platform/ui/user32.h"

namespace uitest {

namespace {

uint32_t tokenOf(win32::HWND h) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

uint32_t handleProperty(const QWidget* w) {
    return w->property(ui::qt::kHandleProperty).toUInt();
}

}  // namespace

std::string notificationOf(win32::UINT message, win32::WPARAM wp, win32::LPARAM lp) {
    using namespace win32;
    if (message == WM_COMMAND) return std::to_string(LOWORD(wp)) + "/" + std::to_string(HIWORD(wp));
    if (message == WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        // Notification codes are unsigned but defined as negative numbers; the cast prints
        // 4294967294 as -2.
        return std::to_string(hdr->idFrom) + "/" + std::to_string(static_cast<int>(hdr->code));
    }
    if (message == WM_VSCROLL || message == WM_HSCROLL)
        return std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(lp))) + "/scroll";
    return "";
}

ViewProbe::ViewProbe(sched::Scheduler& cpu, ui::Desktop& desk)
    : cpu_(cpu), desk_(desk), mirror_([this](std::function<void(ui::User&)> action) {
          // The action is moved into the task because it runs later, when this call has returned.
          cpu_.post([action = std::move(action)] {
              ui::User user;
              action(user);
          });
      }) {}

void ViewProbe::settle() {
    // Mirroring can itself cause events, so the next round passes them on; three rounds give the
    // model 60 ms.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        cpu_.runFor(sched::ms(20));
        const ui::Snapshot s = desk_.snapshot();
        std::set<uint32_t> alive;
        std::function<void(const ui::SnapWindow&)> collect = [&](const ui::SnapWindow& w) {
            alive.insert(w.handle);
            for (const ui::SnapWindow& c : w.children) collect(c);
        };
        for (const ui::SnapWindow& w : s.windows) collect(w);
        mirror_.prune(alive);
        for (const ui::SnapWindow& w : s.windows) mirror_.sync(w);
    }
}

QWidget* ViewProbe::frameOf(win32::HWND top) const {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (handleProperty(w) == tokenOf(top) && w->isVisible()) return w;
    return nullptr;
}

uint32_t ViewProbe::windowAt(win32::HWND top, QPoint screen) const {
    QWidget* frame = frameOf(top);
    if (!frame) return 0;
    // Climbs from the innermost child to the first widget with a handle. On the bare frame
    // childAt() is null, which gives 0 and not the frame's own handle.
    for (QWidget* w = frame->childAt(screen - frame->geometry().topLeft()); w;
         w = w->parentWidget())
        if (w->property(ui::qt::kHandleProperty).isValid()) return handleProperty(w);
    return 0;
}

void ViewProbe::click(win32::HWND top, QPoint screen, bool twice) {
    QWidget* frame = frameOf(top);
    if (!frame || !frame->windowHandle()) return;
    const QPoint at = screen - frame->geometry().topLeft();
    if (twice)
        QTest::mouseDClick(frame->windowHandle(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, at);
    // The click may have dropped the list, and an open popup would take the input that follows.
    for (QWidget* w = frame->childAt(at); w; w = w->parentWidget())
        if (auto* combo = qobject_cast<QComboBox*>(w)) combo->hidePopup();
    settle();
}

QPoint ViewProbe::centreOf(win32::HWND control) {
    win32::RECT r{};
    win32::GetWindowRect(control, &r);
    char name[32] = {};
    win32::GetClassName(control, name, sizeof name);
    const bool combo = strcasecmp(name, win32::WC_COMBOBOX) == 0;
    // A combo box from 100 to 200 counts as 21 high, so the point lies at y = 110 and not 150.
    const int height = combo ? std::min<int>(r.bottom - r.top, 21) : r.bottom - r.top;
    return QPoint((r.left + r.right) / 2, r.top + height / 2);
}

}  // namespace uitest
