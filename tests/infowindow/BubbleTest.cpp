// The notification bubble: its text and colour per document, and the window that carries it.
#include "support/world/TestWorld.h"

#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "ui/infowindow/NotificationBubble.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor kRed(178, 0, 2);
const QColor kGrey(65, 65, 65);

TEST(Bubble, TheWindowShowsOneBubbleAboveTheIconThatFollowsAndCloses)
{
    TestWorld env;
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0"), QString(), 3), true, false);
    NotificationBubble* bubble = window->attachedWindow();
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->isVisible()) << "not before the window is shown";
    EXPECT_EQ(bubble->colour(), kGrey);

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_TRUE(bubble->isWindow());
    EXPECT_TRUE(bubble->windowFlags() & Qt::FramelessWindowHint);

    // Sizes: 20 wider than the widest line, a 38 high box in a margin of 4, an arrow of 8.
    const int widest = int(Globals::textWidth(bubble->text(), NotificationBubble::textFont()) + 20);
    EXPECT_EQ(widest, int(QFontMetricsF(NotificationBubble::textFont())
                              .horizontalAdvance(QStringLiteral("with major version matches"))
                          + 20))
        << "the wider of the two lines";
    EXPECT_EQ(bubble->contentWidth(), widest);
    EXPECT_EQ(bubble->size(), QSize(widest + 8, 38 + 8 + 8));
    // The arrow's tip one pixel above the icon's top edge, at its centre.
    EXPECT_EQ(bubble->tipGlobal(), window->mapToGlobal(QPoint(40, 12)));
    EXPECT_EQ(bubble->geometry().bottom() + 1, bubble->tipGlobal().y());
    EXPECT_EQ(bubble->geometry().center().x(), bubble->tipGlobal().x());

    // The bubble stays where the arrow points when the window moves.
    const QPoint before = bubble->pos();
    window->move(window->pos() + QPoint(100, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bubble->pos() == before + QPoint(100, 50); }, 2000));

    // Showing again leaves exactly one bubble.
    window->runAttachedWindow();
    window->runAttachedWindow();
    QApplication::processEvents();
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += (w->objectName() == QLatin1String("InfoBubble") && w->isVisible()) ? 1 : 0;
    EXPECT_EQ(shown, 1);

    window->closeAttachedWindow();
    EXPECT_EQ(window->attachedWindow(), nullptr);
    window->closeAttachedWindow(); // nothing to close: nothing happens

    window->runAttachedWindow();
    ASSERT_NE(window->attachedWindow(), nullptr);
    window->reject();
    EXPECT_EQ(window->attachedWindow(), nullptr) << "gone when the window closes";
}

// Records whether the info window was on screen each time the bubble was shown.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(QWidget* window) : window_(window) {}
    QList<bool> windowExposedAtShow;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            windowExposedAtShow.append(window_->windowHandle() && window_->windowHandle()->isExposed());
        return false;
    }

private:
    QWidget* window_;
};

TEST(Bubble, AppearsOnlyOnceItsWindowIsOnScreenAndAtOnceWhenTheWindowIsUp)
{
    TestWorld env;
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0"), QString(), 3), true, false);
    NotificationBubble* first = window->attachedWindow();
    ASSERT_NE(first, nullptr);
    ShowWatch watch(window.get());
    first->installEventFilter(&watch);

    // A window manager without a compositor covers a bubble mapped before its window.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }, 2000));
    EXPECT_EQ(watch.windowExposedAtShow, QList<bool>{true});
    EXPECT_EQ(first->tipGlobal(), window->mapToGlobal(QPoint(40, 12)));
    EXPECT_EQ(first->geometry().bottom() + 1, first->tipGlobal().y());

    // Hidden with its window and back with it, again only once the window is on screen.
    window->hide();
    EXPECT_FALSE(first->isVisible());
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }, 2000));
    EXPECT_EQ(watch.windowExposedAtShow, (QList<bool>{true, true}));

    // Made while the window is up: shown at once.
    window->closeAttachedWindow();
    window->runAttachedWindow();
    ASSERT_NE(window->attachedWindow(), nullptr);
    EXPECT_TRUE(window->attachedWindow()->isVisible());
}

// The bubble's frame in global coordinates and the pixel its arrow's tip is in.
struct Placed {
    QRect frame;
    QPoint arrowTip;
};

Placed placed(const NotificationBubble* bubble)
{
    return {bubble->geometry(), bubble->pos() + QPoint(int(std::floor(bubble->arrowCentre())), bubble->height())};
}

TEST(Bubble, StaysWithinTheUsableAreaOfItsScreenPointingAtTheIcon)
{
    TestWorld env;
    // Two screens side by side, each with a panel at its top.
    env.fakes.screens.list = {{QRect(0, 0, 1280, 800), QRect(0, 30, 1280, 770)},
                              {QRect(1280, 0, 1024, 768), QRect(1280, 24, 1024, 744)}};
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0"), QString(), 3));
    NotificationBubble* bubble = window->attachedWindow();
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bubble->isVisible(); }, 2000));
    const int corner = NotificationBubble::kCornerRadius + NotificationBubble::kArrowBase / 2;

    struct Case {
        const char* what;
        QPoint windowAt;  // where the window's contents go
        QRect area;       // the usable area the bubble must keep within
        bool arrowOnIcon; // whether the arrow can still stand above the icon's centre
    };
    const Case cases[] = {
        {"free on the first screen", {400, 300}, QRect(0, 30, 1280, 770), true},
        {"at the top, as a maximized window", {0, 30}, QRect(0, 30, 1280, 770), true},
        {"half off the left edge", {-60, 200}, QRect(0, 30, 1280, 770), false},
        {"icon just inside the left edge", {-20, 200}, QRect(0, 30, 1280, 770), true},
        {"at the top of the second screen", {1700, 24}, QRect(1280, 24, 1024, 744), true},
        {"icon near the second screen's right edge", {2200, 300}, QRect(1280, 24, 1024, 744), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->move(c.windowAt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->pos() == c.windowAt; }, 2000));
        QApplication::processEvents();
        const Placed now = placed(bubble);
        EXPECT_TRUE(c.area.contains(now.frame)) << "within the usable area";
        const QPoint tip = bubble->tipGlobal();
        EXPECT_EQ(tip, window->mapToGlobal(QPoint(40, 12)));
        if (c.arrowOnIcon)
            EXPECT_EQ(now.arrowTip.x(), tip.x()) << "the arrow stands above the icon's centre";
        else
            EXPECT_EQ(now.arrowTip.x(), now.frame.left() + corner) << "as near the icon as the body allows";
        if (tip.y() >= c.area.top() + bubble->height())
            EXPECT_EQ(now.arrowTip.y(), tip.y()) << "above the icon where there is room";
        else
            EXPECT_EQ(now.frame.top(), c.area.top()) << "pushed down over the icon only as far as needed";
        // What the window system shows before the first paint is the bubble as it looks now.
        ASSERT_FALSE(env.fakes.backdrops.calls.isEmpty());
        EXPECT_EQ(env.fakes.backdrops.calls.last().picture, bubble->picture());
    }
}

TEST(Bubble, IsPaintedForTheWindowSystemBeforeItIsMapped)
{
    TestWorld env;
    auto window = env.open(env.illustratorDocument(QStringLiteral("22.0.0"), QString(), 0), true, false);
    NotificationBubble* bubble = window->attachedWindow();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(env.fakes.backdrops.calls.isEmpty()) << "nothing before it is shown";

    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bubble->isVisible(); }, 2000));
    ASSERT_EQ(env.fakes.backdrops.calls.size(), 1);
    const fakes::FakeWindowBackdrop::Call& call = env.fakes.backdrops.calls.first();
    EXPECT_EQ(call.window, bubble);
    EXPECT_FALSE(call.windowWasShown) << "handed over before the window system shows the bubble";
    const QImage& picture = call.picture;
    ASSERT_EQ(picture.size(), bubble->size() * bubble->devicePixelRatio());
    // The red body with white text, transparent corners.
    const qreal ratio = picture.devicePixelRatio();
    EXPECT_EQ(picture.pixelColor(QPointF(6, 6).toPoint() * ratio), QColor(178, 0, 2));
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    int white = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            white += picture.pixelColor(x, y) == QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(white, 50) << "the text is in it";
    // As it paints itself.
    QImage painted(picture.size(), QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(ratio);
    painted.fill(Qt::transparent);
    bubble->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(painted, picture);
}

TEST(Bubble, HiddenWhileItsWindowIsMinimizedAndBackWithItWithoutBeingIconic)
{
    TestWorld env;
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0"), QString(), 4));
    NotificationBubble* bubble = window->attachedWindow();
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bubble->isVisible(); }, 2000));
    const QString text = bubble->text();

    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 2000));
    QApplication::processEvents();
    EXPECT_FALSE(bubble->isVisible()) << "hidden with its window";
    // A window manager iconifies a tool window with the window it belongs to.
    bubble->setWindowState(bubble->windowState() | Qt::WindowMinimized);

    window->showNormal();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->attachedWindow() && window->attachedWindow()->isVisible(); }, 2000));
    NotificationBubble* back = window->attachedWindow();
    EXPECT_FALSE(back->windowState() & Qt::WindowMinimized)
        << "a bubble mapped iconic would take its window down with it again";
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(back->text(), text);
    EXPECT_EQ(back->tipGlobal(), window->mapToGlobal(QPoint(40, 12)));
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        shown += (w->objectName() == QLatin1String("InfoBubble") && w->isVisible()) ? 1 : 0;
    EXPECT_EQ(shown, 1);

    // Escape still cancels the window.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->attachedWindow(), nullptr);
}

TEST(Bubble, IsNoTaskBarEntryAndStandsOnTheIconWhereTheWindowManagerHasTheWindow)
{
    TestWorld env;
    // A window manager that put the window's contents 5 px right of and below where the toolkit
    // believes they are, as a frame border does until the window first moves.
    const QPoint frameOffset(5, 5);
    env.fakes.windows.frameOffset = frameOffset;
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0"), QString(), 4));
    // As the window manager has it: no task-bar entry of its own.
    const auto keptOff = [&](const NotificationBubble* bubble) { return env.fakes.windows.keptOffTaskBar(bubble); };
    const auto onTheIcon = [&](const NotificationBubble* bubble) {
        const QPoint tip = window->mapToGlobal(QPoint(40, 12)) + frameOffset;
        EXPECT_EQ(bubble->tipGlobal(), tip);
        EXPECT_EQ(placed(bubble).arrowTip, tip) << "the arrow points at the icon as it is on screen";
    };

    NotificationBubble* first = window->attachedWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }, 2000));
    {
        SCOPED_TRACE("first shown");
        EXPECT_TRUE(keptOff(first));
        onTheIcon(first);
    }

    // Shown again with its window: kept off again, though the window manager forgot it at the hide.
    window->hide();
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->isVisible(); }, 2000));
    {
        SCOPED_TRACE("shown again");
        EXPECT_TRUE(keptOff(first));
        onTheIcon(first);
    }

    // Restored after the window manager iconified it with its window: the new bubble too.
    window->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }, 2000));
    first->setWindowState(first->windowState() | Qt::WindowMinimized);
    window->showNormal();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const NotificationBubble* now = window->attachedWindow();
            return now && now != first && now->isVisible();
        },
        2000));
    {
        SCOPED_TRACE("restored");
        EXPECT_TRUE(keptOff(window->attachedWindow()));
        onTheIcon(window->attachedWindow());
    }
}

TEST(Bubble, NoBubbleForModeZeroAndAnExistingOneStays)
{
    TestWorld env;
    auto record = env.illustratorDocument(QStringLiteral("24.0.0"), QString(), 0);
    auto window = env.open(record);
    EXPECT_EQ(window->attachedWindow(), nullptr);

    record->InfoWindowMode = 5;
    window->runAttachedWindow();
    NotificationBubble* bubble = window->attachedWindow();
    ASSERT_NE(bubble, nullptr);
    record->InfoWindowMode = 0;
    window->runAttachedWindow();
    EXPECT_EQ(window->attachedWindow(), bubble) << "mode 0 changes nothing";
}

TEST(Bubble, DefectVersionIsRedWhateverTheModeAndInJapanese)
{
    TestWorld env;
    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("ja"));
    auto window = env.open(env.illustratorDocument(QStringLiteral("22.0.0"), QString(), 11), false);
    ASSERT_NE(window->attachedWindow(), nullptr);
    EXPECT_EQ(window->attachedWindow()->colour(), kRed);
    EXPECT_TRUE(window->attachedWindow()->text().startsWith(QStringLiteral("このファイルは CC 2018")));
}

} // namespace
