/*
 * Turns a Qt key press into an action on the model, trying Alt+F4, then a virtual key, then typed
 * text. The actions capture copies, so they stay valid after the event is gone.
 */
#include "platform/ui/qt/keys.h"

#include <QKeyEvent>
#include <string>

#include "platform/ui/codepage.h"
#include "platform/ui/messages.h"

namespace ui::qt {

using namespace win32;

WPARAM virtualKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_F1:
            return VK_F1;
        case Qt::Key_F4:
            return VK_F4;
        default:
            return 0;
    }
}

std::function<void(User&)> frameKey(HWND top, const QKeyEvent& e) {
    // Alt+F4 is the system menu's Close.
    if (e.key() == Qt::Key_F4 && (e.modifiers() & Qt::AltModifier))
        return [top](User& u) { u.close(top); };
    // Qt may report Shift+Tab as Backtab, which virtualKey folds into VK_TAB, so the direction
    // survives only in this flag.
    const bool shift = (e.modifiers() & Qt::ShiftModifier) || e.key() == Qt::Key_Backtab;
    // Looked up before the text, since Enter, Tab and Backspace would otherwise end as control
    // characters and be dropped below.
    if (const WPARAM vk = virtualKey(e.key()))
        return [top, vk, shift](User& u) { u.keyIn(top, vk, shift); };
    if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return {};
    const std::string text = utf8ToAnsi(e.text().toStdString()).value_or("");
    // Text that fails to convert is empty here. Without the cast, a byte such as 0xE9 would be
    // negative where char is signed, and be dropped.
    if (text.empty() || static_cast<unsigned char>(text[0]) < 0x20) return {};
    return [top, text](User& u) { u.typeIn(top, text); };
}

}  // namespace ui::qt
