/*
 * Measures control texts in a window snapshot twice: against the width Windows leaves them and
 * against the width the Qt style leaves them. `collect` walks the tree of controls, asks a room
 * function suited to the kind, and appends one `TextFit` per text; the public functions then
 * filter that list. The font and style come from QApplication, so one must exist before any of
 * this runs. A text that misses just the view's room fails the test, while one too long for
 * Windows' room is merely printed.
 */
#include "platform/ui/tests/text_fit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <iostream>

#include "platform/ui/codepage.h"
#include "platform/ui/qt/static_text.h"
#include "platform/ui/qt/view_style.h"

namespace uitest {

namespace {

using ui::SnapKind;
using ui::qt::StaticText;

// Pixels left for the text. A control narrower than its own edges gives a negative room, which no
// text fits, not even one of width 0.
struct Room {
    int windows = 0;  // width
    int view = 0;
};

// A single-line text's width against each room.
TextFit line(int id, const std::string& text, Room room) {
    // The shown text is measured, without its mnemonic marks: "&Sortieren" counts as "Sortieren".
    const QFontMetrics m(QApplication::font());
    const int width = m.horizontalAdvance(ui::qt::staticTextOf(text).shown);
    return TextFit{id, text, width <= room.windows, width <= room.view};
}

// A static's lines, wrapped as Windows wraps them, against its height.
bool staticFits(const StaticText& text, int width, int height) {
    const QFontMetrics m(QApplication::font());
    // Wrapping does not split a word that is wider than the control, so such a line fails on width
    // before the height is looked at. Otherwise the line count decides: 3 lines at a font height
    // of 13 need 39 pixels.
    const auto lines = ui::qt::layoutLines(text.shown, m, width);
    for (const ui::qt::TextLine& l : lines)
        if (l.width > width) return false;
    return static_cast<int>(lines.size()) * m.height() <= height;
}

// The Windows room comes from fixed measures, the view room from the style's own contents
// rectangle. A push button loses its edge on both sides, the other two kinds their indicator and
// its spacing once. Any kind that is neither push button nor check box is treated as a radio
// button.
Room buttonRoom(const ui::SnapWindow& c, int width, int height) {
    QStyle* style = QApplication::style();
    QStyleOptionButton option;
    option.rect = QRect(0, 0, width, height);
    option.fontMetrics = QFontMetrics(QApplication::font());
    if (c.kind == SnapKind::PushButton)
        return {width - 2 * ui::qt::kButtonEdge,
                style->subElementRect(QStyle::SE_PushButtonContents, &option).width()};
    const auto contents =
        c.kind == SnapKind::CheckBox ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
    return {width - ui::qt::kCheckIndicator - ui::qt::kCheckSpacing,
            style->subElementRect(contents, &option).width()};
}

Room groupRoom(const ui::SnapWindow& c, int width, int height) {
    QStyleOptionGroupBox option;
    option.rect = QRect(0, 0, width, height);
    option.fontMetrics = QFontMetrics(QApplication::font());
    option.text = ui::qt::staticTextOf(c.text).shown;
    option.subControls = QStyle::SC_GroupBoxLabel;
    const QRect label = QApplication::style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                              QStyle::SC_GroupBoxLabel);
    // The label's left offset is taken as the margin on both sides: at 9 in a box 120 wide, 102
    // remain.
    return {width - 2 * ui::qt::kGroupTitleInset, width - 2 * label.left()};
}

// Visits the children of `w`, not `w` itself, so the caption of the window passed in is not
// measured.
void collect(const ui::SnapWindow& w, std::vector<TextFit>& out) {
    for (const ui::SnapWindow& c : w.children) {
        const int width = c.rect.right - c.rect.left, height = c.rect.bottom - c.rect.top;
        // Skipping comes before the recursion, so everything inside a hidden or empty control is
        // left out with it.
        if (!c.visible || width <= 0 || height <= 0) continue;
        // Runs ahead of the switch so that containers of any kind are searched, including those
        // that fall to the default case.
        collect(c, out);
        switch (c.kind) {
            case SnapKind::Label: {
                // A label that carries a raster is not judged by its text.
                if (c.text.empty() || !c.raster.empty()) break;
                // A sunken static's edge takes a pixel on each side.
                const int inset = c.sunken ? 2 : 0;
                const bool fits =
                    staticFits(ui::qt::staticTextOf(c.text), width - inset, height - inset);
                // Labels are measured once and both flags get the result, so a label can be listed
                // as too long for its control but never as clipped by the view.
                out.push_back(TextFit{c.id, c.text, fits, fits});
                break;
            }
            case SnapKind::PushButton:
            case SnapKind::CheckBox:
            case SnapKind::RadioButton:
                if (!c.text.empty())
                    out.push_back(line(c.id, c.text, buttonRoom(c, width, height)));
                break;
            case SnapKind::GroupBox:
                if (!c.text.empty()) out.push_back(line(c.id, c.text, groupRoom(c, width, height)));
                break;
            case SnapKind::ListView: {
                const int margin = QApplication::style()->pixelMetric(QStyle::PM_HeaderMargin);
                // Each header is reported under the list view's id, so several entries may share
                // one id.
                for (const ui::SnapColumn& column : c.columns)
                    out.push_back(line(
                        c.id, column.title,
                        {column.width - 2 * ui::qt::kHeaderPadding, column.width - 2 * margin}));
                break;
            }
            default:
                break;
        }
    }
}

// Takes a plain function pointer, so the filters passed in cannot capture anything.
std::string listed(const std::vector<TextFit>& fits, bool (*pick)(const TextFit&)) {
    std::string out;
    for (const TextFit& f : fits)
        if (pick(f)) out += std::to_string(f.id) + ": " + ui::ansiToUtf8(f.text) + "\n";
    return out;
}

}  // namespace

std::vector<TextFit> textFitsOf(const ui::SnapWindow& window) {
    std::vector<TextFit> out;
    collect(window, out);
    return out;
}

std::string clippedByTheView(const std::vector<TextFit>& fits) {
    return listed(fits, [](const TextFit& f) { return f.fitsWindowsRoom && !f.fitsViewRoom; });
}

// The view's room plays no part here, and no text can appear both in this list and in that of
// `clippedByTheView`.
std::string tooLongForTheirControls(const std::vector<TextFit>& fits) {
    return listed(fits, [](const TextFit& f) { return !f.fitsWindowsRoom; });
}

void expectTextsFit(const ui::Snapshot& snapshot, win32::HWND window) {
    // Snapshots know windows by a 32-bit id, so the handle is narrowed the same way before the
    // search.
    const ui::SnapWindow* w =
        snapshot.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
    if (!w) {
        ADD_FAILURE() << "no such window";
        return;
    }
    const std::vector<TextFit> fits = textFitsOf(*w);
    // Comparing the list with an empty string puts the offending ids and texts into the failure
    // message.
    EXPECT_EQ(clippedByTheView(fits), "") << w->text;
    if (std::string own = tooLongForTheirControls(fits); !own.empty())
        std::cout << "Texts wider than their controls in \"" << ui::ansiToUtf8(w->text) << "\":\n"
                  << own;
}

}  // namespace uitest
