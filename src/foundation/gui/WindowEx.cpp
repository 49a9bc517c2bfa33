/*
 * Fits windows into the usable area of their screen. The fitting works on the WindowPort
 * interface; WidgetPort adapts a QWidget to it, taking the screen index from the platform's
 * Screens service and turning frame-coordinate Bounds into Qt's inner geometry. AdjustWindow first
 * grows a resizable window to its minimum size, then corrects the top, left, right and bottom
 * edges in that order, reading the bounds afresh before each check. Values are qint64 throughout
 * and saturated to int only where they reach Qt.
 */
#include "foundation/gui/WindowEx.h"

#include "platform/Screens.h"
#include "platform/Services.h"

#include <QWidget>

#include <algorithm>
#include <limits>

namespace WindowEx {

namespace {

int toInt(qint64 value)
{
    // Out-of-range values saturate at the int limits instead of wrapping.
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Bounds are the outer frame; Qt places a window by its inside, so the frame's margins are taken off.
void setFrame(QWidget* window, const Bounds& b)
{
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    // Frame at (100,80) and inside at (105,110) with right and bottom margins of 5 turn Bounds
    // 100,80,400,300 into geometry 105,110,390,265.
    const qint64 marginLeft = inside.left() - frame.left();
    const qint64 marginTop = inside.top() - frame.top();
    const qint64 marginRight = frame.right() - inside.right();
    const qint64 marginBottom = frame.bottom() - inside.bottom();
    window->setGeometry(toInt(b.left + marginLeft), toInt(b.top + marginTop), toInt(b.width - marginLeft - marginRight),
                        toInt(b.height - marginTop - marginBottom));
}

class WidgetPort : public WindowPort {
public:
    explicit WidgetPort(QWidget* window) : window_(window) {}

    int screenIndex() const override
    {
        platform::Screens* screens = platform::services().screens;
        // Without a Screens service the window counts as on no screen.
        return screens ? screens->screenOf(window_) : -1;
    }
    // Equal minimum and maximum sizes mean a fixed-size window.
    bool resizable() const override { return window_->minimumSize() != window_->maximumSize(); }
    qint64 width() const override { return window_->width(); }
    qint64 height() const override { return window_->height(); }
    qint64 minimumWidth() const override { return window_->minimumWidth(); }
    qint64 minimumHeight() const override { return window_->minimumHeight(); }
    void setWidth(qint64 width) override { window_->resize(toInt(width), window_->height()); }
    void setHeight(qint64 height) override { window_->resize(window_->width(), toInt(height)); }
    Bounds bounds() const override
    {
        const QRect frame = window_->frameGeometry();
        return Bounds{frame.x(), frame.y(), frame.width(), frame.height()};
    }
    void setBounds(const Bounds& b) override { setFrame(window_, b); }

private:
    QWidget* window_;
};

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    if (platform::Screens* screens = platform::services().screens) {
        for (const platform::ScreenInfo& screen : screens->screens())
            areas.append(screen.available);
    }
    return areas;
}

} // namespace

int GetWindowScreen(const WindowPort& window)
{
    const int index = window.screenIndex();
    // No screen falls back to screen 0.
    return index < 0 ? 0 : index;
}

void AdjustWindow(WindowPort& window, const QList<QRect>& areas)
{
    const int s = GetWindowScreen(window);
    // Also covers an empty area list, when no screens are known.
    if (s >= areas.size())
        return; // no such screen

    if (window.resizable()) {
        if (window.width() < window.minimumWidth())
            window.setWidth(window.minimumWidth());
        if (window.height() < window.minimumHeight())
            window.setHeight(window.minimumHeight());
    }

    const QRect& area = areas.at(s);
    const qint64 aL = area.x(), aT = area.y(), aW = area.width(), aH = area.height();
    const qint64 aR = aL + aW, aB = aT + aH;

    // work accumulates the target bounds across the four checks, while now is re-read after each
    // setBounds so that every check sees where the window really ended up.
    Bounds work = window.bounds();

    Bounds now = window.bounds();
    if (now.top < aT) {
        work.top = aT;
        // A window also overflowing the bottom is cut to the area's height.
        if (now.bottom() > aB)
            work.height = aH;
        window.setBounds(work);
    }

    now = window.bounds();
    if (now.left < aL) {
        work.left = aL;
        if (now.right() > aR)
            work.width = aW;
        window.setBounds(work);
    }

    now = window.bounds();
    if (now.right() > aR) {
        // Area 0 to 1440 wide and a window at left 1200, width 400: right is 1600, so left moves
        // by 160 to 1040; a window wider than the area instead gets left 0 and width 1440.
        work.left -= now.right() - aR;
        if (work.left < aL) {
            work.left = aL;
            work.width = aW;
        }
        window.setBounds(work);
    }

    now = window.bounds();
    if (now.bottom() > aB) {
        // The same shift vertically; a window taller than the area is pinned to its top and cut to
        // its height.
        work.top -= now.bottom() - aB;
        if (work.top < aT) {
            work.top = aT;
            work.height = aH;
        }
        window.setBounds(work);
    }
}

int GetWindowScreen(QWidget* window)
{
    // A null window counts as on screen 0.
    if (!window)
        return 0;
    return GetWindowScreen(WidgetPort(window));
}

void AdjustWindow(QWidget* window)
{
    if (!window)
        return;
    WidgetPort port(window);
    // Screen areas come from the platform in its own order; with no Screens service the list is
    // empty and nothing moves.
    AdjustWindow(port, availableAreas());
}

void SetWindowBounds(QWidget* window, qint64 left, qint64 top, qint64 width, qint64 height)
{
    // A null window is ignored.
    if (window)
        setFrame(window, Bounds{left, top, width, height});
}

} // namespace WindowEx
