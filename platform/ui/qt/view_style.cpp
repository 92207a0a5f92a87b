/*
 * Puts an 11-pixel font and a style with fixed check box and radio button metrics on the
 * application, and measures fonts in average character widths. Base units and tab stops both go
 * through averageWidthOf, so columns and layout share one rounding. useViewStyle works on the
 * QApplication's style and font, so the application object must exist first.
 */
#include "platform/ui/qt/view_style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QProxyStyle>

namespace ui::qt {

namespace {

// The application's style with Windows' check box and radio button sizes.
class WindowsMetrics : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_IndicatorWidth:
            case PM_IndicatorHeight:
            case PM_ExclusiveIndicatorWidth:
            case PM_ExclusiveIndicatorHeight:
                return kCheckIndicator;
            case PM_CheckBoxLabelSpacing:
            case PM_RadioButtonLabelSpacing:
                return kCheckSpacing;
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

}  // namespace

QFont viewFont() {
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(11);
    return font;
}

QSize baseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    return QSize(averageWidthOf(metrics), metrics.height());
}

int averageWidthOf(const QFontMetrics& metrics) {
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average, and adding 1 before halving rounds it: a sum of 299
    // gives 11, then 6.
    return (letters / 26 + 1) / 2;
}

int tabStopOf(const QFontMetrics& metrics) {
    return 8 * averageWidthOf(metrics);
}

void useViewStyle() {
    // Finding the style already installed keeps repeated calls from replacing it.
    if (!dynamic_cast<WindowsMetrics*>(QApplication::style()))
        QApplication::setStyle(new WindowsMetrics);
    QApplication::setFont(viewFont());
}

}  // namespace ui::qt
