/*
 * Tests WindowEx::AdjustWindow, which moves and sizes a window so that it stays inside the usable
 * area of its screen. Most cases use FakeWindow, a WindowPort that records its bounds, together
 * with an explicit list of screen areas. The last test drives a real QWidget through the fake
 * screens from ScopedFakes, and also checks GetWindowScreen and SetWindowBounds.
 */
#include "foundation/gui/WindowEx.h"
#include "support/Fakes.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

using WindowEx::Bounds;

// A window that records what the fitting does to it.
class FakeWindow : public WindowEx::WindowPort {
public:
    // setWidth and setHeight change the size without counting, while each setBounds call adds to
    // setCount, so the tests can check how many bound changes the fitting made.
    explicit FakeWindow(Bounds start) : b(start) {}

    int screenIndex() const override { return screen; }
    bool resizable() const override { return canResize; }
    qint64 width() const override { return b.width; }
    qint64 height() const override { return b.height; }
    qint64 minimumWidth() const override { return minWidth; }
    qint64 minimumHeight() const override { return minHeight; }
    void setWidth(qint64 w) override { b.width = w; }
    void setHeight(qint64 h) override { b.height = h; }
    Bounds bounds() const override { return b; }
    void setBounds(const Bounds& bounds) override
    {
        b = bounds;
        ++setCount;
    }

    Bounds b;
    int screen = 0;
    bool canResize = true;
    qint64 minWidth = 0;
    qint64 minHeight = 0;
    int setCount = 0;
};

const QList<QRect> kMainScreen{QRect(0, 25, 1440, 875)}; // aR 1440, aB 900

// Trace of the first two rows. In the first, left -50 moves to 0 and top 10 moves to 25, the
// area's top, which takes 2 steps. In the second, right 1700 is past 1440, so left becomes 1040,
// and bottom 1100 is past 900, so top becomes 600.
TEST(AdjustWindow, WorkedExamples)
{
    const struct {
        Bounds before;
        int steps;
        Bounds after;
    } rows[] = {
        {{-50, 10, 300, 200}, 2, {0, 25, 300, 200}},   {{1300, 800, 400, 300}, 2, {1040, 600, 400, 300}},
        {{-10, 30, 2000, 300}, 1, {0, 30, 1440, 300}}, {{100, 30, 2000, 300}, 1, {0, 30, 1440, 300}},
        {{0, 0, 300, 1000}, 1, {0, 25, 300, 875}},     {{0, 0, 300, 890}, 2, {0, 25, 300, 875}},
    };
    for (const auto& row : rows) {
        FakeWindow window(row.before);
        WindowEx::AdjustWindow(window, kMainScreen);
        EXPECT_EQ(window.b, row.after) << row.before.left << "," << row.before.top;
        EXPECT_EQ(window.setCount, row.steps) << row.before.left << "," << row.before.top;
    }
}

TEST(AdjustWindow, AWindowInsideOrOnTheEdgeIsLeftAlone)
{
    // The second case touches the right and bottom edges exactly (1140+300=1440, 700+200=900), and
    // the third fills the area; none of them is set.
    for (const Bounds& inside : {Bounds{100, 100, 300, 200}, Bounds{1140, 700, 300, 200}, Bounds{0, 25, 1440, 875}}) {
        FakeWindow window(inside);
        WindowEx::AdjustWindow(window, kMainScreen);
        EXPECT_EQ(window.setCount, 0);
        EXPECT_EQ(window.b, inside);
    }
}

TEST(AdjustWindow, UsesTheAreaOfTheWindowsOwnScreen)
{
    const QList<QRect> two{QRect(0, 25, 1440, 875), QRect(1440, 0, 1920, 1080)};
    FakeWindow window({3300, 100, 200, 200});
    window.screen = 1;
    // On screen 1 the right edge of 3500 is past 3360, so left becomes 3160; the top of 100 lies
    // inside that screen, so it stays.
    WindowEx::AdjustWindow(window, two);
    EXPECT_EQ(window.b, (Bounds{3160, 100, 200, 200}));

    FakeWindow nowhere({-50, 10, 300, 200});
    // GetWindowScreen maps "on no screen" to index 0, so the first area in the list is used.
    nowhere.screen = -1; // on no screen: the main screen's area
    EXPECT_EQ(WindowEx::GetWindowScreen(nowhere), 0);
    WindowEx::AdjustWindow(nowhere, two);
    EXPECT_EQ(nowhere.b, (Bounds{0, 25, 300, 200}));
}

TEST(AdjustWindow, WithoutAnyScreenNothingChanges)
{
    FakeWindow window({-50, 10, 10, 10});
    window.minWidth = 100;
    // With no screen areas, nothing is fitted, not even the minimum width.
    WindowEx::AdjustWindow(window, {});
    EXPECT_EQ(window.b, (Bounds{-50, 10, 10, 10}));
}

// A resizable window is first grown to 450 by 80. Its right edge of 1750 is then past 1440, so
// left becomes 990.
TEST(AdjustWindow, AResizableWindowIsGrownToItsMinimumFirst)
{
    FakeWindow window({1300, 100, 100, 50});
    window.minWidth = 450;
    window.minHeight = 80;
    WindowEx::AdjustWindow(window, kMainScreen);
    EXPECT_EQ(window.b, (Bounds{990, 100, 450, 80}));

    FakeWindow fixed({1300, 100, 100, 50});
    fixed.canResize = false;
    fixed.minWidth = 450;
    fixed.minHeight = 80;
    WindowEx::AdjustWindow(fixed, kMainScreen);
    // A non-resizable window is not grown, and at 1300+100 it already fits.
    EXPECT_EQ(fixed.b, (Bounds{1300, 100, 100, 50}));

    // Not grown, but still narrowed to the area.
    FakeWindow wide({-10, 30, 2000, 300});
    wide.canResize = false;
    WindowEx::AdjustWindow(wide, kMainScreen);
    EXPECT_EQ(wide.b, (Bounds{0, 30, 1440, 300}));
}

TEST(AdjustWindow, ARealWindowIsMovedOntoItsScreen)
{
    fakes::ScopedFakes fakes;
    QWidget window;
    window.setGeometry(-200, -100, 400, 300);
    WindowEx::AdjustWindow(&window);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(0, 25));
    EXPECT_EQ(window.size(), QSize(400, 300));

    // Each fake screen is given as a pair of rectangles, and windowScreens places this window on
    // screen 1.
    fakes.screens.list.append({QRect(1440, 0, 1000, 800), QRect(1440, 0, 1000, 800)});
    fakes.screens.windowScreens[&window] = 1;
    EXPECT_EQ(WindowEx::GetWindowScreen(&window), 1);
    WindowEx::AdjustWindow(&window);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(1440, 25));

    // The bounds are applied to the frame geometry, not to the client area.
    WindowEx::SetWindowBounds(&window, 10, 20, 500, 400);
    EXPECT_EQ(window.frameGeometry(), QRect(10, 20, 500, 400));
}

} // namespace
