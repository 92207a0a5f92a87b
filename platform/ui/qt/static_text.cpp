/*
 * Parses a static control's text, breaks it into lines and paints them. The mnemonic marks go
 * first, so that every later index counts characters of the shown text. Layout splits that text at
 * line breaks, then wraps each paragraph at spaces. Drawing repeats the same tab arithmetic piece
 * by piece, so the widths measured for wrapping and alignment must be computed with the same font
 * and tab stop.
 */
#include "platform/ui/qt/static_text.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/ui/qt/mirror.h"
#include "platform/ui/qt/view_style.h"

namespace ui::qt {

// "A&&B &C" becomes "A&B C" with mnemonic 4. A later mark replaces an earlier one, and a lone "&"
// at the very end is shown as it is.
StaticText staticTextOf(const std::string& ansi) {
    const QString all = fromAnsi(ansi);
    StaticText out;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i] == '&' && i + 1 < all.size()) {
            ++i;
            if (all[i] != '&') out.mnemonic = static_cast<int>(out.shown.size());
        }
        out.shown += all[i];
    }
    return out;
}

namespace {

// The tab stops' distance: measured once per layout, as it takes the width
// of the whole alphabet.
int stopOf(const QFontMetrics& metrics) {
    // At least 1, since the tab arithmetic divides by it.
    return std::max(1, tabStopOf(metrics));
}

int widthWithStops(QStringView line, const QFontMetrics& metrics, int stop) {
    int x = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != '\t') continue;
        x += metrics.horizontalAdvance(line.mid(from, i - from).toString());
        // A tab always advances: with stops 48 apart, x = 50 moves to 96, and so does x = 48.
        if (i < line.size()) x = (x / stop + 1) * stop;
        from = i + 1;
    }
    return x;
}

// One paragraph (no line breaks in it) broken at spaces to the width.
void wrapParagraph(const QString& shown, int start, int end, const QFontMetrics& metrics, int stop,
                   int width, std::vector<TextLine>& out) {
    int begin = start;
    // Runs at least once, so an empty paragraph still yields an empty line.
    do {
        int fit = -1;  // the end of the longest part that fits, at a space
        int next = end;
        for (int i = begin; i <= end; ++i) {
            if (i < end && shown[i] != ' ') continue;
            int trimmed = i;
            while (trimmed > begin && shown[trimmed - 1] == ' ') --trimmed;
            // The first candidate is taken even when too wide, which keeps an overlong word whole
            // and the loop moving. In a fixed-width font with room for five characters, "aa bb cc"
            // accepts ends 2 and 5, rejects 8, and starts the next line at 6.
            if (widthWithStops(QStringView(shown).mid(begin, trimmed - begin), metrics, stop) >
                    width &&
                fit >= 0)
                break;
            fit = trimmed;
            next = i;
            while (next < end && shown[next] == ' ') ++next;
        }
        const QStringView line = QStringView(shown).mid(begin, fit - begin);
        out.push_back(TextLine{begin, fit - begin, widthWithStops(line, metrics, stop)});
        begin = next;
    } while (begin < end);
}

std::vector<TextLine> linesWithStops(const QString& shown, const QFontMetrics& metrics, int stop,
                                     int width) {
    std::vector<TextLine> out;
    int start = 0;
    const int size = static_cast<int>(shown.size());
    while (start <= size) {
        int end = start;
        while (end < size && shown[end] != '\n' && shown[end] != '\r') ++end;
        wrapParagraph(shown, start, end, metrics, stop, width, out);
        if (end >= size) break;
        // CR LF counts as one break: in "a\r\nb" the next paragraph starts at 3.
        start = end + ((shown[end] == '\r' && end + 1 < size && shown[end + 1] == '\n') ? 2 : 1);
        if (start == size) break;  // a final line break adds no empty line
    }
    return out;
}

}  // namespace

int lineWidth(QStringView line, const QFontMetrics& metrics) {
    return widthWithStops(line, metrics, stopOf(metrics));
}

std::vector<TextLine> layoutLines(const QString& shown, const QFontMetrics& metrics, int width) {
    return linesWithStops(shown, metrics, stopOf(metrics), width);
}

void drawStaticText(QPainter& painter, const StaticText& text, const QRect& rect, int alignment) {
    const QFontMetrics metrics(painter.font());
    const int stop = stopOf(metrics);
    painter.save();
    painter.setClipRect(rect);
    int y = rect.top();
    for (const TextLine& line : linesWithStops(text.shown, metrics, stop, rect.width())) {
        int x = rect.left();
        if (alignment & Qt::AlignHCenter) x += (rect.width() - line.width) / 2;
        if (alignment & Qt::AlignRight) x += rect.width() - line.width;
        const int origin = x;
        int from = line.start;
        const int end = line.start + line.length;
        // The pass at i == end draws the piece after the last tab.
        for (int i = line.start; i <= end; ++i) {
            if (i < end && text.shown[i] != '\t') continue;
            const QString piece = text.shown.mid(from, i - from);
            painter.drawText(x, y + metrics.ascent(), piece);
            if (text.mnemonic >= from && text.mnemonic < i) {
                const int ux = x + metrics.horizontalAdvance(piece.left(text.mnemonic - from));
                const int uw = metrics.horizontalAdvance(text.shown[text.mnemonic]);
                painter.drawLine(ux, y + metrics.ascent() + 1, ux + uw - 1,
                                 y + metrics.ascent() + 1);
            }
            x += metrics.horizontalAdvance(piece);
            // Stops count from the line's own aligned start, not the rectangle's edge, to match
            // the width it was aligned by.
            if (i < end) x = origin + ((x - origin) / stop + 1) * stop;
            from = i + 1;
        }
        y += metrics.height();
        // QRect's bottom() is the last row inside: for top 0 and height 20 it is 19, and drawing
        // ends once y reaches 20.
        if (y >= rect.bottom() + 1) break;
    }
    painter.restore();
}

}  // namespace ui::qt
