// Message boxes and the file dialogs: real dialogs of the model (so the view
// shows them and a user can answer them), recorded, and answered by the
// desktop's responders in tests.
#include <algorithm>
#include <cstring>

#include "platform/ui/commdlg.h"
#include "platform/ui/model.h"
#include "platform/ui/trace.h"

namespace ui {

namespace {

// The text points at a string literal from buttonsFor, so copies of a Button can be kept without
// owning it.
struct Button {
    int id;
    const char* text;
};

// The order of the list is both the left-to-right order on screen and the index that MB_DEFMASK
// selects in MessageBox. A type without a case of its own gets a single OK.
std::vector<Button> buttonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{IDOK, "OK"}, {IDCANCEL, "Abbrechen"}};
        case MB_ABORTRETRYIGNORE:
            // "Abbrechen" returns IDABORT here, not IDCANCEL, so an IDCANCEL command matches no
            // button of this box and boxProc ignores it.
            return {{IDABORT, "&Abbrechen"}, {IDRETRY, "&Wiederholen"}, {IDIGNORE, "&Ignorieren"}};
        case MB_YESNOCANCEL:
            return {{IDYES, "&Ja"}, {IDNO, "&Nein"}, {IDCANCEL, "Abbrechen"}};
        case MB_YESNO:
            return {{IDYES, "&Ja"}, {IDNO, "&Nein"}};
        case MB_RETRYCANCEL:
            return {{IDRETRY, "&Wiederholen"}, {IDCANCEL, "Abbrechen"}};
        default:
            return {{IDOK, "OK"}};
    }
}

// Zero stands for no icon. MessageBox lays out the text by that answer and boxProc sets the image
// by it, so both must ask this function.
WORD iconFor(UINT style) {
    switch (style & MB_ICONMASK) {
        case MB_ICONHAND:
            return 32513;
        case MB_ICONQUESTION:
            return 32514;
        case MB_ICONEXCLAMATION:
            return 32515;
        case MB_ICONASTERISK:
            return 32516;
        default:
            return 0;
    }
}

// Lives on MessageBox's stack for as long as the modal call runs; its address reaches boxProc as
// the init parameter. The record is kept as an index, because a box opened meanwhile appends to
// the model's list and could move its elements.
struct BoxState {
    size_t record = 0;
    UINT style = 0;
    std::vector<Button> buttons;
};

// A scripted press: a click on the button when the box has it, else the
// command itself (Escape's IDCANCEL on a box without Cancel).
void pressLater(sched::Nanos after, HWND box, int id) {
    // The reply runs after pressLater has returned, so the handle and the id are captured by
    // value.
    model().scheduleReply(after, [box, id] {
        // The box may have been answered some other way before the reply is due.
        if (!IsWindow(box)) return;
        if (HWND b = GetDlgItem(box, id)) {
            // Button down and up go to the button itself, so a scripted answer comes in as mouse
            // input, like a user's.
            model().post(MSG{b, WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, {}}, true);
            model().post(MSG{b, WM_LBUTTONUP, 0, 0, 0, {}}, true);
        } else {
            PostMessage(box, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
        }
    });
}

INT_PTR boxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto& m = model();
    // Null until WM_INITDIALOG has stored the pointer, hence the test in WM_COMMAND.
    auto* st = reinterpret_cast<BoxState*>(GetWindowLongPtr(h, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            st = reinterpret_cast<BoxState*>(lp);
            SetWindowLongPtr(h, DWLP_USER, lp);
            if (WORD icon = iconFor(st->style))
                SendDlgItemMessage(h, 20, STM_SETICON, reinterpret_cast<WPARAM>(systemIcon(icon)),
                                   0);
            // The handle goes into the record before the responder is called, so the responder can
            // already reach the open box.
            m.boxes[st->record].box = h;
            if (st->style & MB_SETFOREGROUND) SetForegroundWindow(h);
            if (m.boxResponder) {
                // The dialog is still initialising here, so a press is scheduled rather than
                // carried out. A reply of another kind leaves the box open.
                const Reply r = m.boxResponder(m.boxes[st->record]);
                if (r.kind == Reply::Kind::Press) pressLater(r.after, h, r.button);
            }
            return TRUE;
        }
        case WM_COMMAND: {
            if (!st) return FALSE;
            int id = LOWORD(wp);
            const bool known = std::any_of(st->buttons.begin(), st->buttons.end(),
                                           [id](const Button& b) { return b.id == id; });
            // Escape sends IDCANCEL. A box with only OK takes it as IDOK, so the caller gets an
            // answer it knows. With MB_YESNO the command is swallowed and the box stays up until
            // Ja or Nein is chosen.
            if (!known && id == IDCANCEL && (st->style & MB_TYPEMASK) == MB_OK)
                id = IDOK;
            else if (!known)
                return TRUE;
            EndDialog(h, id);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// Counts line breaks plus one: an empty text has one line, "a\nb" has two, and a trailing newline
// adds an empty last line.
size_t lineCount(const std::string& s) {
    return 1 + static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

// Width in characters, with a tab counted as four and a carriage return as nothing. "ab\tc\r\nxyz"
// gives 2 + 4 + 1 = 7 for the first line and 3 for the second, so 7.
size_t longestLine(const std::string& s) {
    size_t best = 0, cur = 0;
    for (char c : s) {
        if (c == '\n') {
            best = std::max(best, cur);
            cur = 0;
        } else if (c != '\r') {
            cur += c == '\t' ? 4 : 1;
        }
    }
    // The last line ends without a newline, so it is compared here.
    return std::max(best, cur);
}

// The counterpart of BoxState: initial carries the name into the dialog, and chosen carries the
// accepted one back to fileDialog.
struct FileState {
    size_t record = 0;
    std::string initial;
    std::string chosen;
};

constexpr WORD kFileNameEdit = 0x480;

INT_PTR fileProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto& m = model();
    auto* st = reinterpret_cast<FileState*>(GetWindowLongPtr(h, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG: {
            st = reinterpret_cast<FileState*>(lp);
            SetWindowLongPtr(h, DWLP_USER, lp);
            SetDlgItemText(h, kFileNameEdit, st->initial.c_str());
            if (m.fileResponder) {
                // With hold set nothing is scheduled, and the dialog waits for someone to answer
                // it.
                const FileReply r = m.fileResponder(m.files[st->record]);
                if (!r.hold) {
                    const std::optional<std::string> path = r.path;
                    m.scheduleReply(r.after, [h, path] {
                        if (!IsWindow(h)) return;
                        // A scripted path is typed into the edit and confirmed with OK, so it
                        // passes the same test as a typed name. No path means a click on Cancel.
                        if (path) SetDlgItemText(h, kFileNameEdit, path->c_str());
                        HWND b = GetDlgItem(h, path ? IDOK : IDCANCEL);
                        model().post(MSG{b, WM_LBUTTONDOWN, MK_LBUTTON, 0, 0, {}}, true);
                        model().post(MSG{b, WM_LBUTTONUP, 0, 0, 0, {}}, true);
                    });
                }
            }
            return TRUE;
        }
        case WM_COMMAND:
            if (!st) return FALSE;
            if (LOWORD(wp) == IDOK) {
                char text[1024];
                GetDlgItemText(h, kFileNameEdit, text, sizeof text);
                if (!*text || std::strpbrk(text, "*?")) return TRUE;  // not a file yet
                st->chosen = text;
                EndDialog(h, IDOK);
            } else if (LOWORD(wp) == IDCANCEL) {
                EndDialog(h, IDCANCEL);
            }
            return TRUE;
        default:
            return FALSE;
    }
}

// Reset at the start of each file dialog. After a FALSE result, zero therefore means the user
// cancelled and another value means a failure.
DWORD gCommDlgError = 0;

BOOL fileDialog(OPENFILENAMEA* ofn, bool save) {
    gCommDlgError = 0;
    if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
        gCommDlgError = 0x0002;  // CDERR_INITIALIZATION
        return FALSE;
    }
    auto& m = model();
    FileDialogRecord rec;
    rec.save = save;
    rec.owner = ofn->hwndOwner;
    rec.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    // The filter is a run of terminated strings closed by an empty one. "Text\0*.txt\0\0" gives
    // two entries, and the step of length plus one lands on the next string.
    for (const char* f = ofn->lpstrFilter; f && *f; f += std::strlen(f) + 1)
        rec.filter.emplace_back(f);
    rec.defaultExtension = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    // The caller's buffer is both input and output; the length is bounded in case it holds no
    // terminator.
    rec.initialName.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    rec.flags = ofn->Flags;
    m.files.push_back(rec);
    FileState st;
    st.record = m.files.size() - 1;
    st.initial = rec.initialName;

    // The literal is split after \xD6 because a hex escape takes in the hex digits that follow,
    // and f is one.
    const std::string caption = !rec.title.empty() ? rec.title
                                : save             ? "Speichern unter"
                                                   : "\xD6"
                                                     "ffnen";
    const DialogControl controls[] = {
        {WC_STATIC, "Datei&name:", 0xFFFF, SS_LEFT, 0, 7, 9, 50, 8},
        {WC_EDIT, "", kFileNameEdit, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 0, 60, 7, 160, 12},
        {WC_BUTTON,
         save ? "&Speichern"
              : "\xD6"
                "&ffnen",
         IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 116, 26, 50, 14},
        {WC_BUTTON, "Abbrechen", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 170, 26, 50, 14},
    };
    const DialogTemplate t =
        dialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 228, 47,
                       caption.c_str(), controls);
    const INT_PTR r = DialogBoxIndirectParam(nullptr, &t, ofn->hwndOwner, fileProc,
                                             reinterpret_cast<LPARAM>(&st));
    if (r != IDOK) return FALSE;
    std::string path = st.chosen;
    // A dot counts as an extension only behind the last separator. In "C:\a.b\file" the dot is at
    // 4 and the separator at 6, so the default extension is appended.
    const size_t slash = path.find_last_of("\\/:");
    const size_t dot = path.find_last_of('.');
    if (!rec.defaultExtension.empty() &&
        (dot == std::string::npos || (slash != std::string::npos && dot < slash)))
        path += "." + rec.defaultExtension;
    // The terminator needs room too: 260 characters do not fit an nMaxFile of 260. The caller's
    // buffer is left as it was.
    if (path.size() + 1 > ofn->nMaxFile) {
        gCommDlgError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    // Both offsets are taken from the final path, with the extension added. "C:\a.b\file.txt"
    // gives a name offset of 7 and an extension offset of 12.
    const size_t name = path.find_last_of("\\/:");
    ofn->nFileOffset = static_cast<WORD>(name == std::string::npos ? 0 : name + 1);
    const size_t ext = path.find_last_of('.');
    ofn->nFileExtension =
        static_cast<WORD>(ext == std::string::npos || ext < ofn->nFileOffset ? 0 : ext + 1);
    m.files[st.record].chosen = path;
    return TRUE;
}

}  // namespace

}  // namespace ui

namespace win32 {

using ui::model;

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    auto& m = model();
    ui::MessageBoxRecord rec;
    rec.owner = owner;
    rec.text = text ? text : "";
    // A null caption gets the default title; an empty one stays empty.
    rec.caption = caption ? caption : "Fehler";
    rec.style = style;
    // Recorded before the dialog opens, because boxProc and the responder look the record up while
    // it is starting.
    m.boxes.push_back(rec);
    ui::traceMessageBox(style, rec.caption, rec.text);
    ui::BoxState st;
    st.record = m.boxes.size() - 1;
    st.style = style;
    st.buttons = ui::buttonsFor(style);

    // Layout in dialog units: icon, text, then the buttons centred below.
    const bool icon = ui::iconFor(style) != 0;
    const int textX = icon ? 40 : 10;
    // Four dialog units per character plus 8, and at least 60: a text of 5 characters needs 28 and
    // gets 60.
    const int textW = std::max<int>(static_cast<int>(ui::longestLine(rec.text)) * 4 + 8, 60);
    // A line of the view's font takes a little more than 8 dialog units.
    const int textH = static_cast<int>(ui::lineCount(rec.text)) * 9;
    // Buttons are 50 wide and start 54 apart, and the last has no gap behind it: three take 3 * 54
    // - 4 = 158.
    const int buttonsW = static_cast<int>(st.buttons.size()) * 54 - 4;
    const int width = std::max(textX + textW + 10, buttonsW + 20);
    const int buttonsY = std::max(textH, icon ? 20 : 0) + 20;
    std::vector<win32::DialogControl> controls;
    // The id 20 must match the one boxProc sends STM_SETICON to.
    if (icon) controls.push_back({WC_STATIC, "", 20, SS_ICON, 0, 10, 10, 21, 20});
    controls.push_back({WC_STATIC, rec.text.c_str(), 0xFFFF, SS_LEFT | SS_NOTIFY, 0,
                        static_cast<SHORT>(textX), 12, static_cast<SHORT>(textW),
                        static_cast<SHORT>(textH)});
    int x = (width - buttonsW) / 2;
    for (size_t i = 0; i < st.buttons.size(); ++i) {
        // The default button is a zero-based number in the second byte: MB_DEFBUTTON2 is 0x100 and
        // gives index 1.
        const bool def = static_cast<int>(i) == static_cast<int>((style & MB_DEFMASK) >> 8);
        controls.push_back({WC_BUTTON, st.buttons[i].text, static_cast<WORD>(st.buttons[i].id),
                            (def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | WS_TABSTOP, 0,
                            static_cast<SHORT>(x), static_cast<SHORT>(buttonsY), 50, 14});
        x += 54;
    }
    const DialogTemplate t =
        dialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0,
                       static_cast<SHORT>(width), static_cast<SHORT>(buttonsY + 21),
                       rec.caption.c_str(), controls);
    const INT_PTR r =
        DialogBoxIndirectParam(nullptr, &t, owner, ui::boxProc, reinterpret_cast<LPARAM>(&st));
    // The dialog is over, so the handle is cleared. The record is reached by index again, since
    // boxes may have been added during the call.
    m.boxes[st.record].box = nullptr;
    m.boxes[st.record].answer = static_cast<int>(r);
    return static_cast<int>(r);
}

BOOL GetSaveFileName(OPENFILENAMEA* ofn) {
    return ui::fileDialog(ofn, true);
}
BOOL GetOpenFileName(OPENFILENAMEA* ofn) {
    return ui::fileDialog(ofn, false);
}
DWORD CommDlgExtendedError() {
    return ui::gCommDlgError;
}

}  // namespace win32
