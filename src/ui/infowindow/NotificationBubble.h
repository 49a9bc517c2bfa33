#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QString>
#include <QWidget>

// The notification bubble: a borderless tool window over its info window with a rounded body and
// an arrow at the bottom, white bold text on the given colour. It stands above the anchor point of
// its window (content coordinates) with the arrow's tip one pixel above it, and follows the window
// when place() is called. It stays within the usable area of its screen: pushed aside, its arrow
// moves along the bottom edge to keep pointing at the anchor; pushed down, it overlaps the icon. It is
// part of its window: no task bar or pager lists it.
class NotificationBubble : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QColor colour READ colour CONSTANT)

public:
    static constexpr int kLabelHeight = 36; // the text's box
    static constexpr int kViewHeight = 38;  // the box around it
    static constexpr int kMargin = 4;       // around that box
    static constexpr int kArrowHeight = 8;
    static constexpr int kArrowBase = 8;
    static constexpr int kCornerRadius = 4;
    static constexpr int kDistance = 1; // between the arrow's tip and the anchor point

    // textWidth: the content width, the widest line plus 20.
    NotificationBubble(QWidget* window, const QString& text, const QColor& colour, int textWidth, const QPoint& anchor);

    QString text() const { return text_; }
    QColor colour() const { return colour_; }
    int contentWidth() const { return contentWidth_; }
    // Where the arrow's tip points, in global coordinates: one pixel above the anchor, taken from
    // where the window system has the window now.
    QPoint tipGlobal() const;
    // The horizontal centre of the arrow inside the bubble (its width / 2 unless pushed aside).
    qreal arrowCentre() const { return arrowCentre_; }
    // Moves the bubble so its arrow points at the anchor of the window where it is now, within the
    // usable area of the screen there.
    void place();
    // The bold system font of the bubble's text.
    static QFont textFont();

    // The bubble as it paints itself, in device pixels; the window system shows it wherever the
    // bubble has not painted yet, from the first frame on screen.
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPainterPath shape() const;
    void paint(QPainter& painter) const;
    void handPictureToWindowSystem();
    void setArrowCentre(qreal centre);

    QWidget* window_;
    QString text_;
    QColor colour_;
    int contentWidth_;
    QPoint anchor_;
    qreal arrowCentre_ = 0;
};
