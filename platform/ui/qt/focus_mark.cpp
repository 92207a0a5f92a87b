/*
 * Turns a control's snapshot into a focus mark laid over the whole control. place() works out one
 * rectangle and whether it is a caret, and paintEvent() draws from these two alone, leaving the
 * mark out when the frame around it does not show as active. A change of text, size or chosen tab
 * therefore needs another place() call.
 */
#include "platform/ui/qt/focus_mark.h"

#include <QPainter>
#include <QTabBar>
#include <algorithm>

#include "platform/ui/qt/frame.h"
#include "platform/ui/qt/mirror.h"

namespace ui::qt {

namespace {

constexpr int kCheckBoxWidth = 13, kCheckGap = 4, kComboEditHeight = 21, kComboArrow = 17;

// The text as a button shows it: "&" marks the next letter.
QString shownText(const std::string& ansi) {
    QString t = fromAnsi(ansi);
    // Character 1 holds the place of "&&" while the single marks go, so "A && &B" comes out as "A
    // & B".
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove('&');
    t.replace(QChar(1), QChar('&'));
    return t;
}

}  // namespace

FocusMark::FocusMark(QWidget* control) : QWidget(control) {
    setObjectName(QStringLiteral("focus"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void FocusMark::place(const SnapWindow& s) {
    QWidget* control = parentWidget();
    setGeometry(control->rect());
    const QRect all = rect();
    const QFontMetrics fm(control->font());
    caret_ = false;
    switch (s.kind) {
        case SnapKind::PushButton:
            mark_ = all.adjusted(4, 4, -4, -4);
            break;
        case SnapKind::CheckBox:
        case SnapKind::RadioButton: {
            // The text starts at 13 + 4 = 17; the mark begins one pixel before it and ends one
            // after, cut at the control's right edge.
            const int x = kCheckBoxWidth + kCheckGap - 1;
            const int w = std::min(fm.horizontalAdvance(shownText(s.text)) + 2, all.width() - x);
            const int h = fm.height() + 2;
            mark_ = QRect(x, (all.height() - h) / 2, w, h);
            break;
        }
        case SnapKind::ComboBox: {
            // A control taller than 21 pixels still gets a mark 15 pixels high at its top.
            const int h = std::min(all.height(), kComboEditHeight);
            mark_ = QRect(3, 3, all.width() - 6 - kComboArrow, h - 6);
            break;
        }
        case SnapKind::Edit: {
            caret_ = true;
            const std::string& t = s.text;
            // Without a line break the search gives npos, and substr takes the whole text.
            const std::string firstLine = t.substr(0, t.find_first_of("\r\n"));
            const int x = std::min(3 + fm.horizontalAdvance(fromAnsi(firstLine)), all.width() - 3);
            mark_ = QRect(x, 3, 1, std::min(fm.height(), all.height() - 6));
            break;
        }
        case SnapKind::Tab:
            // Around the chosen tab's label.
            if (auto* bar = qobject_cast<QTabBar*>(control); bar && bar->currentIndex() >= 0) {
                mark_ = bar->tabRect(bar->currentIndex()).adjusted(3, 3, -3, -3);
                break;
            }
            mark_ = all.adjusted(2, 2, -2, -2);
            break;
        default:
            mark_ = all.adjusted(2, 2, -2, -2);
            break;
    }
    raise();
    show();
    update();
}

void FocusMark::paintEvent(QPaintEvent*) {
    // An inactive window shows no focus.
    if (auto* frame = dynamic_cast<FrameWidget*>(window()); frame && !frame->showsActive()) return;
    QPainter p(this);
    if (caret_) {
        p.fillRect(mark_, Qt::black);
        return;
    }
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    // drawRect with a thin pen reaches one pixel past the rectangle's width and height.
    p.drawRect(mark_.adjusted(0, 0, -1, -1));
}

}  // namespace ui::qt
