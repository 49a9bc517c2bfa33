/*
 * Records each control's geometry and its gaps to the container's right and bottom edges, then on
 * apply() rebuilds every geometry from those records for the container's present size. Left and
 * top distances are not stored apart: they come from the recorded position itself.
 */
#include "ui/widgets/EdgeLocks.h"

void EdgeLocks::add(QWidget* control, int locks)
{
    if (!control)
        return;
    // Adding a control twice replaces its locks and retakes its distances instead of making a
    // second entry.
    if (Entry* existing = find(control)) {
        existing->locks = locks;
        capture(*existing);
        return;
    }
    Entry entry;
    entry.control = control;
    entry.locks = locks;
    capture(entry);
    entries_.append(entry);
}

int EdgeLocks::locks(const QWidget* control) const
{
    for (const Entry& entry : entries_) {
        if (entry.control == control)
            return entry.locks;
    }
    return 0;
}

void EdgeLocks::setLock(QWidget* control, Lock edge, bool on)
{
    Entry* entry = find(control);
    if (!entry)
        return;
    entry->locks = on ? (entry->locks | edge) : (entry->locks & ~edge);
    capture(*entry);
}

void EdgeLocks::recapture(QWidget* control)
{
    if (Entry* entry = find(control))
        capture(*entry);
}

void EdgeLocks::apply()
{
    const int width = container_->width();
    const int height = container_->height();
    for (const Entry& entry : entries_) {
        // A deleted control leaves its entry in the list, where it is skipped.
        if (!entry.control)
            continue;
        QRect r = entry.base;
        const bool left = entry.locks & Left;
        const bool right = entry.locks & Right;
        const bool top = entry.locks & Top;
        const bool bottom = entry.locks & Bottom;
        if (left && right) {
            // For example, in a container 400 wide, a control at x 20 and 300 wide has a right gap
            // of 80; at a width of 500 it becomes 400 wide.
            r.setWidth(qMax(0, width - entry.base.x() - entry.right));
        } else if (right) {
            r.moveLeft(width - entry.right - entry.base.width());
        }
        if (top && bottom) {
            r.setHeight(qMax(0, height - entry.base.y() - entry.bottom));
        } else if (bottom) {
            r.moveTop(height - entry.bottom - entry.base.height());
        }
        if (entry.control->geometry() != r)
            entry.control->setGeometry(r);
    }
}

EdgeLocks::Entry* EdgeLocks::find(const QWidget* control)
{
    for (Entry& entry : entries_) {
        if (entry.control == control)
            return &entry;
    }
    return nullptr;
}

void EdgeLocks::capture(Entry& entry)
{
    // Gaps are measured against the container's size at this moment, so the container should
    // already have the size the layout was made for.
    entry.base = entry.control->geometry();
    entry.right = container_->width() - (entry.base.x() + entry.base.width());
    entry.bottom = container_->height() - (entry.base.y() + entry.base.height());
}
