#pragma once

#include <QToolButton>

// The options panel's disclosure triangle: a checkable button drawn as a flat triangle only,
// pointing right while closed and down while open, with no button face in any state.
class DisclosureTriangle : public QToolButton {
    Q_OBJECT

public:
    explicit DisclosureTriangle(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
