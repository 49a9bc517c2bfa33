/*
 * Builds the fonts, read-size slider, captions and number texts that the sheet and the preferences
 * window share, so both show the same sizes, ranges and formats.
 */
#include "ui/moreinfo/MoreInfoUi.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QPushButton>
#include <QSlider>

#include "foundation/Localized.h"
#include "ui/widgets/WidgetHelpers.h"
#include <cmath>

namespace MoreInfoUi {

QFont systemFont()
{
    // Starts from the application font and strips bold, italic and underline, so such a style set
    // on the application does not carry into these labels.
    QFont font = QApplication::font();
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    return font;
}

QFont systemFont(int pixelSize)
{
    return WidgetHelpers::pixelFont(pixelSize);
}

QFont smallSystemFont()
{
    return systemFont(11);
}

QSlider* makeReadSizeSlider(QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QStringLiteral("Slider1"));
    slider->setRange(100, 950);
    slider->setValue(300);
    slider->setSingleStep(10);
    slider->setPageStep(50);
    slider->setTracking(true);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(50);
    return slider;
}

QString readSizeCaption(int megabytes)
{
    return Localized::kLabel_LimitingReadSize() + QString::number(megabytes) + QStringLiteral(" MB");
}

void fitButtonText(QPushButton* button, int minPixelSize)
{
    // The caption's room: the width less the style's margins, taken from the size the button
    // would want for no text.
    QFont font = button->font();
    const QString text = button->text();
    const int padding = 12;
    // A font given in points has no pixel size (-1), so the size actually in effect is read from
    // QFontInfo and the shrinking goes on from there.
    int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    // Shrinks one pixel at a time and stops at minPixelSize even when the caption still overflows.
    while (size > minPixelSize && QFontMetrics(font).horizontalAdvance(text) + padding > button->width()) {
        --size;
        font.setPixelSize(size);
    }
    button->setFont(font);
}

QString microsecondsText(double microseconds)
{
    // Negative times become zero and the rest are rounded half away from zero, so 0.4 gives "0"
    // and 12345.6 gives "12,346" in an English locale.
    const qint64 whole = std::llround(microseconds < 0 ? 0.0 : microseconds);
    return QLocale().toString(whole);
}

QString secondsText(double seconds)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(seconds, 'f', 3);
    // Group separators are off, and after three-decimal formatting a leading zero digit is
    // dropped, also after a minus sign: 0.25 gives ".250" and -0.25 gives "-.250".
    const QString zeroPoint = QString(locale.zeroDigit()) + locale.decimalPoint();
    if (text.startsWith(zeroPoint))
        text.remove(0, locale.zeroDigit().size());
    else if (text.startsWith(locale.negativeSign() + zeroPoint))
        text.remove(locale.negativeSign().size(), locale.zeroDigit().size());
    return text;
}

} // namespace MoreInfoUi
