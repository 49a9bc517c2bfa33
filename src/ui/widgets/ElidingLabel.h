#pragma once

#include <QLabel>

// A one-line label that cuts a text too long for it in the middle with an ellipsis instead of
// clipping it; text() keeps the whole text.
class ElidingLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;
};
