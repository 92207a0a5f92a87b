// The view's font and control metrics, chosen so that a text fits on screen
// exactly where it fits in the model's layout: the font's measured dialog
// base units are the model's, and check boxes, radio buttons and push
// buttons leave their text the room Windows leaves it.
#pragma once

#include <QFont>
#include <QSize>

class QFontMetrics;
class QString;

namespace ui::qt {

// DejaVu Sans Condensed at 11 pixels: 6 x 13 base units, as the model's.
QFont viewFont();
// A font's dialog base units as Windows measures them: the average width of
// the 52 Latin letters, rounded, and the font's height.
QSize baseUnitsOf(const QFont& font);
int averageWidthOf(const QFontMetrics& metrics);
// The tab stops in a static's text: every eight average character widths,
// the average measured as for the base units (6 pixels: 48), where the
// status texts' columns line up.
int tabStopOf(const QFontMetrics& metrics);

// What a control of each kind leaves its text, in pixels from its width.
inline constexpr int kCheckIndicator = 13;  // the box or circle
inline constexpr int kCheckSpacing = 4;     // between it and the text
inline constexpr int kButtonEdge = 3;       // a push button's border and focus inset, per side
inline constexpr int kGroupTitleInset = 8;  // a group box's title from each side
inline constexpr int kHeaderPadding = 6;    // a header item's text from each side

// Gives the application the view's font and metrics. Idempotent.
void useViewStyle();

}  // namespace ui::qt
