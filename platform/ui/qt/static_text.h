// A static control's text laid out as Windows draws it (DrawText with word
// breaks, expanded tabs and mnemonics): "&x" underlines x and "&&" shows
// "&"; CR LF, LF or CR ends a line; a tab moves to the next stop of eight
// average character widths; a line wider than the control breaks after its
// last space that fits, and a word wider than the control keeps a line of
// its own, clipped.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QFontMetrics;
class QPainter;
class QRect;

namespace ui::qt {

struct StaticText {
    QString shown;      // without the mnemonic marks
    int mnemonic = -1;  // the underlined character's index in shown, or -1
};
StaticText staticTextOf(const std::string& ansi);

struct TextLine {
    int start = 0;   // into StaticText::shown
    int length = 0;  // without the spaces it broke at
    int width = 0;   // in pixels, tabs expanded
};
std::vector<TextLine> layoutLines(const QString& shown, const QFontMetrics& metrics, int width);

// The width of one line with its tabs expanded.
int lineWidth(QStringView line, const QFontMetrics& metrics);

// Draws the text in the rectangle: each line aligned left, centred or right
// (Qt::AlignLeft, AlignHCenter, AlignRight), clipped at the rectangle.
void drawStaticText(QPainter& painter, const StaticText& text, const QRect& rect, int alignment);

}  // namespace ui::qt
