#pragma once

#include <QFont>
#include <QString>

class QPushButton;
class QSlider;
class QWidget;

// Small pieces the sheet and the preferences window share: their fonts and number formats.
namespace MoreInfoUi {

// The platform's system font at its standard size, at a given size, and at its small size (11 px,
// as in the info window). Sizes are in pixels so that the texts fit the control heights, which are
// given in points = pixels.
QFont systemFont();
QFont systemFont(int pixelSize);
QFont smallSystemFont();

// Makes the button's font smaller, down to minPixelSize, until its caption fits its width (the
// compact buttons are narrow for some translations).
void fitButtonText(QPushButton* button, int minPixelSize = 9);

// The read-size slider both windows show (100 to 950 MB in steps of 10, pages of 50, reporting
// while the thumb is dragged), and the caption of the read-size check box beside it.
QSlider* makeReadSizeSlider(QWidget* parent);
QString readSizeCaption(int megabytes);

// A step time in whole microseconds with thousands grouped ("12,345"). A step that ran always gets
// a number, "0" for one under half a microsecond: an empty cell means the step did not run.
QString microsecondsText(double microseconds);
// Seconds with three decimals and no digit before the point under one second (".250", "12.346").
QString secondsText(double seconds);

} // namespace MoreInfoUi
