#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

// Keeps controls at their distance from the edges of their window as the window is resized: a
// control locked to two opposite edges stretches, one locked to the right or bottom edge only moves,
// one locked to neither keeps its place. Distances are taken from the control's geometry when it is
// added, and again whenever a lock changes or recapture() is called.
class EdgeLocks {
public:
    enum Lock { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    explicit EdgeLocks(QWidget* container) : container_(container) {}

    void add(QWidget* control, int locks);
    int locks(const QWidget* control) const;
    // Turns one lock on or off; the control keeps its present place either way.
    void setLock(QWidget* control, Lock edge, bool on);
    // The control was moved or resized by code: its distances are taken afresh.
    void recapture(QWidget* control);
    // Places every control for the container's present size.
    void apply();

private:
    struct Entry {
        QPointer<QWidget> control;
        int locks = 0;
        QRect base;     // geometry when the distances were taken
        int right = 0;  // distance from the container's right edge then
        int bottom = 0; // distance from the container's bottom edge then
    };
    Entry* find(const QWidget* control);
    void capture(Entry& entry);

    QWidget* container_;
    QList<Entry> entries_;
};
