// The window itself: its controls, edge locks, sizes, the view of the document and the options panel.
#include "support/world/TestWorld.h"

#include "catalogue/IllustratorApp.h"
#include "foundation/Localized.h"
#include "foundation/MyGlobal.h"
#include "foundation/forPlefs.h"
#include "foundation/gui/GetIconImage.h"
#include "ui/widgets/myListBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Reads the WindowText colour from the named label's palette, which is how the label colours are
// set and checked.
QColor textColour(QWidget* window, const char* label)
{
    return control<QLabel>(window, label)->palette().color(QPalette::WindowText);
}

// A fresh window without a document must match the fixed design: every control's name and
// rectangle, the 450×273 size and minimum, title, modality, title-bar buttons and initial states.
TEST(InfoWindowLayout, EveryControlHasItsNameGeometryAndFirstState)
{
    TestWorld env;
    InfoWindow window(nullptr, TestWorld::quickTiming());
    struct Expected {
        const char* name;
        QRect geometry;
    };
    // Rectangles are x, y, width, height in window coordinates at the 450×273 size.
    const Expected table[] = {
        {"Listbox1", {20, 94, 410, 128}},      {"OpenButton", {290, 233, 140, 20}},
        {"CancelButton", {185, 234, 93, 20}},  {"Canvas1", {17, 13, 46, 46}},
        {"Canvas2", {14, 32, 32, 32}},         {"LabelFileName", {69, 8, 282, 20}},
        {"LabelCreated", {123, 38, 316, 20}},  {"Separator2", {67, 26, 288, 6}},
        {"Label1", {62, 40, 52, 20}},          {"MoreButton", {360, 12, 70, 20}},
        {"QuitButton", {20, 233, 136, 20}},    {"ProgressWheel1", {161, 237, 16, 16}},
        {"Separator1", {20, 275, 410, 4}},     {"CheckBox1", {20, 319, 410, 20}},
        {"CheckBox2", {20, 291, 410, 20}},     {"CheckBox3", {20, 347, 410, 20}},
        {"SettingTriangle", {3, 251, 18, 18}}, {"Label2", {62, 67, 52, 20}},
        {"LabelSaved", {123, 65, 316, 20}},
    };
    for (const Expected& e : table) {
        // The trace names the control in any failure, and the ASSERT stops the loop at the first
        // missing control.
        SCOPED_TRACE(e.name);
        QWidget* w = control<QWidget>(&window, e.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), e.geometry);
    }
    EXPECT_EQ(window.size(), QSize(450, 273));
    EXPECT_EQ(window.minimumSize(), QSize(450, 273));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vorn Ai - Notification"));
    EXPECT_TRUE(window.isModal());
    const Qt::WindowFlags flags = window.windowFlags();
    // No close, minimise or maximise hint may be set, but the title hint must be.
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    // The fake window service records each title-bar request. An empty TitleButtons means the
    // request asked for no buttons.
    ASSERT_TRUE(env.fakes.windows.titleBars.contains(&window)) << "the title bar is asked for, not left to the flags";
    EXPECT_EQ(env.fakes.windows.titleBars.value(&window), platform::TitleButtons()) << "no buttons";

    auto* open = control<QPushButton>(&window, "OpenButton");
    auto* quit = control<QPushButton>(&window, "QuitButton");
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(quit->isEnabled());
    EXPECT_EQ(open->text(), QStringLiteral("Open"));
    EXPECT_EQ(quit->text(), QStringLiteral("Quit"));
    EXPECT_EQ(control<QPushButton>(&window, "MoreButton")->text(), QStringLiteral("more info"));
    // No push button may start as default or autoDefault, so nothing marks a button before a
    // selection does.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
        EXPECT_FALSE(button->autoDefault()) << button->objectName().toStdString();
    }
    for (const char* label : {"LabelFileName", "LabelCreated", "LabelSaved"})
        EXPECT_EQ(control<QLabel>(&window, label)->text(), QString()) << label;
    EXPECT_EQ(control<QLabel>(&window, "Label1")->text(), QStringLiteral("Created:"));
    EXPECT_EQ(control<QLabel>(&window, "Label2")->text(), QStringLiteral("Save:"));
    // isVisibleTo is used because this window is never shown.
    EXPECT_FALSE(control<QWidget>(&window, "ProgressWheel1")->isVisibleTo(&window));
    EXPECT_EQ(listOf(&window)->ListCount(), 0);
}

// Growing from 450×273 to 600×400 adds 150 to the width and 127 to the height. Each control must
// stretch or move by exactly that, according to the edges it is locked to.
TEST(InfoWindowLayout, EdgeLocksStretchAndMoveTheControls)
{
    TestWorld env;
    InfoWindow window(nullptr, TestWorld::quickTiming());
    window.show();
    window.resize(600, 400);
    // The layout is applied through events, so the test waits until the list has taken the new
    // width.
    ASSERT_TRUE(waitFor([&] { return listOf(&window)->width() == 560; }));
    // Locked to all four edges: 410 + 150 = 560 wide, 128 + 127 = 255 high.
    EXPECT_EQ(listOf(&window)->geometry(), QRect(20, 94, 560, 255));
    // Locked right and bottom: 290 + 150 = 440 and 233 + 127 = 360. QuitButton keeps x = 20 and
    // moves only down.
    EXPECT_EQ(control<QWidget>(&window, "OpenButton")->pos(), QPoint(440, 360));
    EXPECT_EQ(control<QWidget>(&window, "CancelButton")->pos(), QPoint(335, 361));
    EXPECT_EQ(control<QWidget>(&window, "QuitButton")->pos(), QPoint(20, 360));
    EXPECT_EQ(control<QWidget>(&window, "ProgressWheel1")->pos(), QPoint(161, 364));
    EXPECT_EQ(control<QWidget>(&window, "SettingTriangle")->pos(), QPoint(3, 378));
    EXPECT_EQ(control<QWidget>(&window, "MoreButton")->pos(), QPoint(510, 12));
    // Locked left and right, so only the width grows: 316 + 150 = 466. Canvas1 stays at the top
    // left.
    EXPECT_EQ(control<QWidget>(&window, "LabelCreated")->width(), 466);
    EXPECT_EQ(control<QWidget>(&window, "Canvas1")->geometry(), QRect(17, 13, 46, 46));
    // The closed panel stays below the bottom edge, and hidden.
    EXPECT_GE(control<QWidget>(&window, "Separator1")->y(), 400);
    EXPECT_FALSE(control<QWidget>(&window, "CheckBox2")->isVisible());

    // A resize below the minimum is clamped back to 450×273.
    window.resize(300, 200);
    ASSERT_TRUE(waitFor([&] { return window.width() == 450; }));
    EXPECT_EQ(window.size(), QSize(450, 273)) << "never below the minimum";
}

// Up to four installed versions keep the height at 273. Five give 346, six 371 and eight 421, so
// each version past five adds 25. An open panel adds 114 (273 to 387, 371 to 485). A document that
// is not from Illustrator with six versions still gets 371.
TEST(InfoWindowLayout, HeightFollowsTheNumberOfInstalledIllustratorsAndThePanel)
{
    struct Case {
        int installed;
        bool panel;
        bool photoshop;
        int height;
    };
    const Case cases[] = {
        {0, false, false, 273}, {4, false, false, 273}, {5, false, false, 346}, {6, false, false, 371},
        {8, false, false, 421}, {0, true, false, 387},  {4, true, false, 387},  {5, true, false, 460},
        {6, true, false, 485},  {6, false, true, 371},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.installed << " installed, panel " << c.panel << ", photoshop "
                                        << c.photoshop);
        TestWorld env;
        for (int i = 0; i < c.installed; ++i)
            env.addIllustrator(QStringLiteral("%1.0.0").arg(17 + i));
        env.rescan();
        forPlefs::pIsShowOption = c.panel;
        // The window is not shown, so the height comes from SetView alone.
        auto window = env.open(
            c.photoshop ? env.photoshopDocument() : env.illustratorDocument(QStringLiteral("17.0.0")), true, false);
        EXPECT_EQ(window->height(), c.height);
        EXPECT_EQ(window->minimumHeight(), c.height);
        EXPECT_EQ(control<QToolButton>(window.get(), "SettingTriangle")->isChecked(), c.panel);
        EXPECT_EQ(control<QWidget>(window.get(), "CheckBox3")->isVisibleTo(window.get()), c.panel);
        if (c.panel) {
            // With the panel open, CheckBox3 ends 20 pixels above the bottom edge.
            EXPECT_EQ(control<QWidget>(window.get(), "CheckBox3")->geometry().bottom() + 1, c.height - 20);
            // OpenButton sits 154 pixels above the bottom: 387 − 154 = 233, the same place as in
            // the closed 273 window.
            EXPECT_EQ(control<QWidget>(window.get(), "OpenButton")->y(), c.height - 114 - 40);
        }
    }
}

// Stored widths below 450 rise to the minimum, and widths past the 1440-wide fake screen are cut
// to 1440.
TEST(InfoWindowLayout, WidthComesFromThePreferenceWithinTheScreen)
{
    struct Case {
        qint64 stored;
        int width;
    };
    // The fake main screen is 1440 wide.
    const Case cases[] = {{450, 450}, {620, 620}, {300, 450}, {5000, 1440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TestWorld env;
        forPlefs::pInfoWindowWidth = c.stored;
        auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0")), true, false);
        EXPECT_EQ(window->width(), c.width);
    }
}

// Each of the four ways of closing must store the window width, drop the attached bubble and open
// nothing. The next window must then open at the stored width.
TEST(InfoWindowLayout, TheWidthIsStoredHoweverTheWindowCloses)
{
    const std::function<void(InfoWindow&)> ways[] = {
        [](InfoWindow& w) { QTest::mouseClick(control<QPushButton>(&w, "CancelButton"), Qt::LeftButton); },
        [](InfoWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](InfoWindow& w) { w.close(); },
        [](InfoWindow& w) { w.reject(); },
    };
    int way = 0;
    for (const auto& close : ways) {
        SCOPED_TRACE(way++);
        TestWorld env;
        env.addIllustrator(QStringLiteral("24.0.0"));
        env.rescan();
        auto record = env.illustratorDocument(QStringLiteral("25.3.1"), QString(), 3);
        auto window = env.open(record);
        window->resize(620, window->height());
        ASSERT_TRUE(waitFor([&] { return window->width() == 620; }));
        // The selection is cleared first. The checks below confirm that closing queued no file and
        // logged nothing.
        listOf(window.get())->setListIndex(-1);
        close(*window);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(forPlefs::pInfoWindowWidth, 620);
        EXPECT_EQ(window->attachedWindow(), nullptr) << "the bubble goes with the window";
        EXPECT_TRUE(IllustratorApp::AppClassALL.first()->OpenFilePaths.isEmpty());
        EXPECT_TRUE(IllustratorApp::LogText.isEmpty());

        // A second window reads the width that the first one stored.
        auto next = env.open(env.illustratorDocument(QStringLiteral("24.0.0")), true, false);
        EXPECT_EQ(next->width(), 620) << "the next window opens at that width";
    }
}

// The open call runs SetView(false), and this second SetView(true) must not narrow the captions
// again.
TEST(InfoWindowLayout, JapaneseLayoutNarrowsTheCaptionsOnce)
{
    TestWorld env;
    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("ja"));
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0")), true, false);
    window->SetView(true);
    // The captions narrow from 52 to 32 pixels.
    EXPECT_EQ(control<QWidget>(window.get(), "Label1")->width(), 32);
    EXPECT_EQ(control<QWidget>(window.get(), "Label2")->width(), 32);
    // The value labels move left by the same 20 pixels, from 123 to 103, and keep their 316-pixel
    // width.
    EXPECT_EQ(control<QWidget>(window.get(), "LabelCreated")->x(), 103);
    EXPECT_EQ(control<QWidget>(window.get(), "LabelSaved")->x(), 103);
    EXPECT_EQ(control<QWidget>(window.get(), "LabelCreated")->width(), 316);
    EXPECT_EQ(window->windowTitle(), Localized::kNotificationWindowTitle());
    EXPECT_NE(window->windowTitle(), QStringLiteral("Vorn Ai - Notification")) << "the Japanese title";
}

// Each version label shows a name with the version in brackets, in black. A missing version shows
// the "refer" text in grey, and a saved-lower version shows it in red. A document from any other
// application shows its application name, or nothing.
TEST(InfoWindowView, VersionLabelsShowNamesInTheirColours)
{
    const QColor black(0, 0, 0), grey(108, 108, 108), red(255, 0, 0);
    const QString refer = QStringLiteral("Refer to the more info");
    struct Case {
        bool illustrator;
        const char* appName;
        QString created;
        QString saved;
        bool savedDown;
        QString createdText;
        QColor createdColour;
        QString savedText;
        QColor savedColour;
    };
    // When the saved version is empty and IsSavedLowerVersion is set, the red "refer" text is
    // still chosen over grey.
    const Case cases[] = {
        {true, "Illustrator", "22.0.0", "25.3.1", false, "Illustrator CC 2018 (22.0.0)", black,
         "Illustrator 2021 (25.3.1)", black},
        {true, "Illustrator", "", MyGlobal::kNotDetected(), false, refer, grey, refer, grey},
        {true, "Illustrator", "24.0.0", "", true, "Illustrator 2020 (24.0.0)", black, refer, red},
        {true, "Illustrator", "24.0.0", "17.0.0", true, "Illustrator 2020 (24.0.0)", black, "Illustrator CC (17.0.0)",
         red},
        {false, "Photoshop", "", "", false, "Photoshop", black, "", black},
        {false, "", "", "", false, "", black, "", black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.createdText.toStdString() + " / " + c.savedText.toStdString());
        TestWorld env;
        // Mode is fixed at 5, and the record's flags are overwritten after it is built.
        auto record = env.illustratorDocument(c.created, c.saved, 5);
        record->IsIllustratorFile = c.illustrator;
        record->AppName = QString::fromUtf8(c.appName);
        record->IsSavedLowerVersion = c.savedDown;
        auto window = env.open(record, true, false);
        EXPECT_EQ(control<QLabel>(window.get(), "LabelFileName")->text(), QStringLiteral("Poster.ai"));
        EXPECT_EQ(control<QLabel>(window.get(), "LabelCreated")->text(), c.createdText);
        EXPECT_EQ(control<QLabel>(window.get(), "LabelSaved")->text(), c.savedText);
        EXPECT_EQ(textColour(window.get(), "LabelCreated"), c.createdColour);
        EXPECT_EQ(textColour(window.get(), "LabelSaved"), c.savedColour);
        EXPECT_FALSE(control<QLabel>(window.get(), "Canvas1")->pixmap().isNull()) << "the document icon";
    }
}

// The first view shows a red saved label and a badge. After SetView(true) with a new record, the
// saved label turns black with the new text, but the badge stays.
TEST(InfoWindowView, ARefreshStartsFromBlackAndKeepsTheBadge)
{
    TestWorld env;
    auto record = env.illustratorDocument(QStringLiteral("24.0.0"), QStringLiteral("17.0.0"), 6);
    record->IsSavedLowerVersion = true;
    auto window = env.open(record, true, false);
    EXPECT_EQ(textColour(window.get(), "LabelSaved"), QColor(255, 0, 0));
    EXPECT_FALSE(control<QLabel>(window.get(), "Canvas2")->pixmap().isNull());

    auto redetected = env.illustratorDocument(QStringLiteral("24.0.0"), QStringLiteral("24.0.0"), 0);
    window->theFileClass = redetected;
    window->SetView(true);
    EXPECT_EQ(textColour(window.get(), "LabelSaved"), QColor(0, 0, 0));
    EXPECT_EQ(control<QLabel>(window.get(), "LabelSaved")->text(), QStringLiteral("Illustrator 2020 (24.0.0)"));
    EXPECT_FALSE(control<QLabel>(window.get(), "Canvas2")->pixmap().isNull()) << "a refresh never removes a badge";
}

// The badge depends on the created version and the mode, and nothing is shown when the window is
// opened with showAlert false, even for cases that would otherwise show Stop.
TEST(InfoWindowView, BadgeFollowsDefectVersionModeAndPermission)
{
    enum Badge { None, Stop, Caution };
    struct Case {
        const char* created;
        qint64 mode;
        bool allowed;
        Badge badge;
    };
    const Case cases[] = {
        {"22.0.0", 0, true, Stop}, {"25.3.1", 4, true, Stop}, {"21.0.2", 11, true, Stop},  {"24.0.0", 2, true, Caution},
        {"", 1, true, Caution},    {"24.0.0", 0, true, None}, {"22.0.0", 11, false, None}, {"24.0.0", 11, false, None},
    };
    const QImage stop = GetIconImage::GetAlertStopIcon(32).pixmap(QSize(32, 32), 1.0).toImage();
    const QImage caution = GetIconImage::GetAlertCautionIcon(32).pixmap(QSize(32, 32), 1.0).toImage();
    // The two reference icons must differ, or a Stop case could pass as Caution.
    ASSERT_NE(stop, caution);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.created << " mode " << c.mode << " allowed " << c.allowed);
        TestWorld env;
        auto window =
            env.open(env.illustratorDocument(QString::fromUtf8(c.created), QString(), c.mode), c.allowed, false);
        const QPixmap badge = control<QLabel>(window.get(), "Canvas2")->pixmap();
        switch (c.badge) {
        case None: EXPECT_TRUE(badge.isNull()); break;
        // Converting to the reference format keeps a format mismatch from failing an equal
        // picture.
        case Stop: EXPECT_EQ(badge.toImage().convertToFormat(stop.format()), stop); break;
        case Caution: EXPECT_EQ(badge.toImage().convertToFormat(caution.format()), caution); break;
        }
    }
}

// With an instant change and with a 30 ms animation, the same end states must be reached.
TEST(InfoWindowOptions, TheTriangleOpensAndClosesThePanelAndRemembersIt)
{
    for (int animationMs : {0, 30}) {
        SCOPED_TRACE(animationMs);
        TestWorld env;
        auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0")), true, true,
                               {.quitWaitStepMs = 1, .optionAnimationMs = animationMs});
        auto* triangle = control<QToolButton>(window.get(), "SettingTriangle");
        auto* box3 = control<QCheckBox>(window.get(), "CheckBox3");
        auto* list = listOf(window.get());
        // Taken before the click, to show the panel grows the window and not the list.
        const int listHeight = list->height();

        QTest::mouseClick(triangle, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !window->isAnimatingOption() && window->height() == 387; }));
        EXPECT_TRUE(forPlefs::pIsShowOption);
        EXPECT_EQ(window->minimumHeight(), 387);
        EXPECT_TRUE(box3->isVisible());
        EXPECT_EQ(box3->geometry().bottom() + 1, 387 - 20);
        EXPECT_EQ(list->height(), listHeight) << "the list keeps its height";
        EXPECT_EQ(control<QWidget>(window.get(), "OpenButton")->y(), 233);

        // With the locks back on, the panel follows the bottom edge.
        window->resize(450, 420);
        // With the edge locks restored, CheckBox3 follows the bottom edge: 420 − 20 = 400.
        ASSERT_TRUE(waitFor([&] { return box3->geometry().bottom() + 1 == 400; }));
        window->resize(450, 387);
        ASSERT_TRUE(waitFor([&] { return window->height() == 387; }));

        QTest::mouseClick(triangle, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !window->isAnimatingOption() && window->height() == 273; }));
        EXPECT_FALSE(forPlefs::pIsShowOption);
        EXPECT_EQ(window->minimumHeight(), 273);
        EXPECT_FALSE(box3->isVisible()) << "a closed panel cannot be reached, not even with the keyboard";
    }
}

// The triangle as the window shows it: dark pixels per row and per column, and the pixels away
// from the triangle (a button face, a frame) that differ from the window's background.
struct TrianglePicture {
    // Dark pixels per row of the grab, so the wide side and the point of a downward triangle show
    // as large, then small, counts.
    QList<int> darkPerRow;
    // Dark pixels per column, used the same way for a triangle pointing right.
    QList<int> darkPerColumn;
    // Light pixels away from the triangle that differ from the background, such as a button face
    // or frame.
    int otherPixels = 0;
};

// Pending events are processed so the grab shows the current state. A pixel is dark when its grey
// value is below 160.
TrianglePicture triangleOnScreen(InfoWindow* window, QToolButton* triangle)
{
    QApplication::processEvents();
    const QImage image = triangle->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor background = window->palette().color(QPalette::Window);
    TrianglePicture picture;
    picture.darkPerRow.fill(0, image.height());
    picture.darkPerColumn.fill(0, image.width());
    // Coordinates outside the image count as not dark, so the 3×3 neighbourhood check is safe at
    // the borders.
    const auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 160;
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (dark(x, y)) {
                ++picture.darkPerRow[y];
                ++picture.darkPerColumn[x];
                continue;
            }
            bool edge = false; // the smoothed rim of the triangle
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    edge = edge || dark(x + dx, y + dy);
            // A pixel with grey 200 on a background of grey 239, with no dark neighbour, differs
            // by more than 12 and is counted.
            if (!edge && qAbs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 12)
                ++picture.otherPixels;
        }
    }
    return picture;
}

// The first and last non-zero counts of a profile.
std::pair<int, int> ends(const QList<int>& counts)
{
    // Zero counts are skipped, so {0, 3, 9, 5, 1, 0} gives {3, 1}. An all-zero profile gives {0,
    // 0}.
    QList<int> used;
    for (int n : counts)
        if (n > 0)
            used.append(n);
    return used.isEmpty() ? std::pair{0, 0} : std::pair{used.first(), used.last()};
}

// The loop goes closed, open, closed, so both changes are drawn and checked. A click happens only
// when the checked state has to change.
TEST(InfoWindowOptions, TheTriangleIsAFlatTriangleRightWhenClosedDownWhenOpen)
{
    TestWorld env;
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0")));
    auto* triangle = control<QToolButton>(window.get(), "SettingTriangle");
    for (bool open : {false, true, false}) {
        SCOPED_TRACE(open);
        if (triangle->isChecked() != open)
            QTest::mouseClick(triangle, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !window->isAnimatingOption(); }));
        const TrianglePicture picture = triangleOnScreen(window.get(), triangle);
        EXPECT_EQ(picture.otherPixels, 0) << "no button face or frame around it";
        // Right: tall on the left, a point on the right. Down: wide at the top, a point below.
        const auto [firstColumn, lastColumn] = ends(picture.darkPerColumn);
        const auto [firstRow, lastRow] = ends(picture.darkPerRow);
        // Open points down: the first dark row is at least 7 wide and the last at most 2.
        if (open) {
            EXPECT_GE(firstRow, 7);
            EXPECT_LE(lastRow, 2);
        } else {
            EXPECT_GE(firstColumn, 7);
            EXPECT_LE(lastColumn, 2);
        }
    }
    // Held down it is still only the triangle.
    QTest::mousePress(triangle, Qt::LeftButton);
    EXPECT_EQ(triangleOnScreen(window.get(), triangle).otherPixels, 0);
    QTest::mouseRelease(triangle, Qt::LeftButton);
}

// Unchecking while the opening animation runs must leave the window fully closed, with the edge
// locks working again.
TEST(InfoWindowOptions, ClosingWhileTheOpeningAnimationRunsEndsClosed)
{
    TestWorld env;
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0")), true, true,
                           {.quitWaitStepMs = 1, .optionAnimationMs = 300});
    auto* triangle = control<QToolButton>(window.get(), "SettingTriangle");
    QTest::mouseClick(triangle, Qt::LeftButton);
    ASSERT_TRUE(window->isAnimatingOption());
    // setChecked changes the state without a click, in the middle of the 300 ms animation.
    triangle->setChecked(false);
    ASSERT_TRUE(waitFor([&] { return !window->isAnimatingOption(); }));
    EXPECT_EQ(window->height(), 273);
    EXPECT_EQ(window->minimumHeight(), 273);
    EXPECT_FALSE(control<QWidget>(window.get(), "CheckBox1")->isVisible());
    EXPECT_EQ(control<QWidget>(window.get(), "OpenButton")->y(), 233);
    // Adding 27 to the height moves OpenButton from 233 to 260, which shows it is locked to the
    // bottom again.
    window->resize(450, 300);
    ASSERT_TRUE(waitFor([&] { return control<QWidget>(window.get(), "OpenButton")->y() == 260; }))
        << "the locks are back on";
}

// CheckBox1 shows pAllowOpeningInHigherVersion, CheckBox2 shows pAllowedToOpenInLowerVersion
// (false at its initial value), and CheckBox3 shows pActivateTheQuitButton. A click on each must
// flip the preference it shows.
TEST(InfoWindowOptions, CheckBoxesShowAndStoreTheirPreferences)
{
    TestWorld env;
    forPlefs::pAllowOpeningInHigherVersion = true;
    forPlefs::pActivateTheQuitButton = true;
    forPlefs::pIsShowOption = true;
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0")));
    auto* box1 = control<QCheckBox>(window.get(), "CheckBox1");
    auto* box2 = control<QCheckBox>(window.get(), "CheckBox2");
    auto* box3 = control<QCheckBox>(window.get(), "CheckBox3");
    EXPECT_TRUE(box1->isChecked());
    EXPECT_FALSE(box2->isChecked());
    EXPECT_TRUE(box3->isChecked());
    EXPECT_EQ(box1->text(), QStringLiteral("Allow opening with higher version"));
    EXPECT_EQ(box2->text(), QStringLiteral("Allow opening with saved version"));
    EXPECT_EQ(box3->text(), QStringLiteral("Activate the Quit button"));

    // A check box answers clicks on its box and its caption.
    for (QCheckBox* box : {box1, box2, box3})
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    // Each click lands 8 pixels from the left edge, halfway down the box.
    EXPECT_FALSE(forPlefs::pAllowOpeningInHigherVersion);
    EXPECT_TRUE(forPlefs::pAllowedToOpenInLowerVersion);
    EXPECT_FALSE(forPlefs::pActivateTheQuitButton);
}

// The keyboard tests' versions: 25.3.1 and 26.0.1 installed; returns the bundle of 26.0.1.
QByteArray installTwoVersions(TestWorld& env)
{
    // 25.3.1 is added first and becomes row 0, and 26.0.1 becomes row 1.
    env.addIllustrator(QStringLiteral("25.3.1"));
    const QByteArray v26 = env.addIllustrator(QStringLiteral("26.0.1"));
    env.rescan();
    return v26;
}

// The window made the active one, as on a desktop. Headless, every window shown becomes the active
// one, the bubble too; on a desktop the bubble never takes the focus.
bool activate(QWidget* window)
{
    // Returns false when the window is never exposed or never becomes the active window before
    // waitFor gives up.
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QApplication::processEvents();
    window->activateWindow();
    return waitFor([&] { return QApplication::activeWindow() == window; });
}

// Only enabled, visible controls may be in the Tab order, and walking the order must never change
// the selected row.
TEST(InfoWindowKeyboard, TabLeavesTheListAndWalksTheControlsInOrderWithoutTouchingTheSelection)
{
    // Rows: 0 25.3.1 idle, which opens the document; 1 26.0.1 running, which opens it only when a
    // higher version is allowed.
    struct Case {
        const char* what;
        bool higher;
        bool panelOpen;
        int row;
        QStringList order; // from the list on, with Tab
    };
    const Case cases[] = {
        {"Open on, Quit off, options closed", false, false, 0, {"Listbox1", "OpenButton", "CancelButton", "MoreButton"}},
        {"Open off, Quit on, options open",
         false,
         true,
         1,
         {"Listbox1", "CancelButton", "MoreButton", "QuitButton", "CheckBox1", "CheckBox2", "CheckBox3"}},
        {"everything on",
         true,
         true,
         1,
         {"Listbox1", "OpenButton", "CancelButton", "MoreButton", "QuitButton", "CheckBox1", "CheckBox2",
          "CheckBox3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld env;
        env.setRunning(installTwoVersions(env), true);
        forPlefs::pAllowOpeningInHigherVersion = c.higher;
        forPlefs::pIsShowOption = c.panelOpen;
        auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1")));
        ASSERT_TRUE(activate(window.get()));
        myListBox* list = listOf(window.get());
        list->setListIndex(c.row);
        // QuitButton is enabled only for row 1, the running version.
        ASSERT_EQ(control<QPushButton>(window.get(), "QuitButton")->isEnabled(), c.row == 1);

        EXPECT_EQ(focusCycle(list, Qt::Key_Tab).join(' ').toStdString(), c.order.join(' ').toStdString());
        // The Shift+Tab order keeps the list first and reverses the rest. Listbox1 OpenButton
        // CancelButton MoreButton becomes Listbox1 MoreButton CancelButton OpenButton.
        QStringList backwards = c.order.mid(1);
        std::reverse(backwards.begin(), backwards.end());
        backwards.prepend(c.order.first());
        EXPECT_EQ(focusCycle(list, Qt::Key_Backtab).join(' ').toStdString(), backwards.join(' ').toStdString());
        EXPECT_EQ(list->listIndex(), c.row) << "walking the controls selects no other version";

        // In the list, the arrow keys still choose the version.
        list->setFocus(Qt::TabFocusReason);
        // Down from row 0 or Up from row 1 reaches the other row, so the index becomes 1 − row.
        QTest::keyClick(list, c.row == 0 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(list->listIndex(), 1 - c.row);
        EXPECT_EQ(QApplication::focusWidget(), list);
    }
}

// Qt takes the focus off the controls the wait disables; afterwards the keyboard is where it was,
// or in the list where that control can no longer take it.
TEST(InfoWindowKeyboard, TheFocusComesBackAfterTheWaitForAQuitVersion)
{
    // focusAfter is where the keyboard must be once the wait for the quit has ended.
    struct Case {
        const char* what;
        const char* focus; // where the keyboard is as Return quits the running version
        bool goes;         // the version stops running (the Quit button is disabled after)
        bool closePanel;   // the options panel is closed during the wait
        const char* focusAfter;
    };
    const Case cases[] = {
        {"on Quit, the version stays", "QuitButton", false, false, "QuitButton"},
        {"on Quit, the version goes", "QuitButton", true, false, "Listbox1"},
        {"on a check box", "CheckBox1", true, false, "CheckBox1"},
        {"on a check box hidden during the wait", "CheckBox1", true, true, "Listbox1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld env;
        const QByteArray v26 = installTwoVersions(env);
        env.setRunning(v26, true);
        // This decides whether asking the fake quitter to quit v26 really stops it.
        env.catalogue.quitter.stops = c.goes;
        forPlefs::pActivateTheQuitButton = true; // Quit is the default: Return from a check box quits
        forPlefs::pIsShowOption = true;
        // Its row is the one selected, before the wait and after it.
        auto window = env.open(env.illustratorDocument(QStringLiteral("26.0.1")));
        ASSERT_TRUE(activate(window.get()));
        control<QWidget>(window.get(), c.focus)->setFocus(Qt::TabFocusReason);

        // The key is sent to the window handle, as the keyboard would send it, so the focus widget
        // gets it first.
        QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        // Exactly one quit request, for the running 26.0.1 bundle.
        ASSERT_EQ(env.catalogue.quitter.calls, QList<QByteArray>{v26});
        ASSERT_TRUE(window->isWaitingForQuit());
        if (c.closePanel)
            QTest::mouseClick(control<QToolButton>(window.get(), "SettingTriangle"), Qt::LeftButton);
        // Any panel change is made while the wait is still running.
        ASSERT_TRUE(waitFor([&] { return !window->isWaitingForQuit(); }));

        const QWidget* focus = QApplication::focusWidget();
        // An empty name stands for no focus widget.
        EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string(), c.focusAfter);
        EXPECT_EQ(control<QWidget>(window.get(), "QuitButton")->isEnabled(), !c.goes);
    }
}

// The push buttons of the window that look like the default one.
QStringList markedDefault(QWidget* window)
{
    // Lists every push button whose isDefault is set. The tests expect at most one.
    QStringList marked;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isDefault())
            marked.append(button->objectName());
    return marked;
}

// Return and keypad Enter must press a focused push button. From any other control they must press
// the default chosen by the selection, and only when it is enabled. A disabled default does
// nothing.
TEST(InfoWindowKeyboard, ReturnPressesTheFocusedButtonAndTheDefaultOneOnlyFromElsewhere)
{
    // Rows: 0 25.3.1, which opens the document; 1 26.0.1, running when it is the row chosen, which
    // opens it only when a higher version is allowed. The third option makes Quit the default for
    // the running row.
    enum class Outcome { Queued, Cancelled, QuitAsked, MoreInfo, Nothing };
    struct Case {
        const char* what;
        int row;
        bool higher;
        bool quitOption;
        const char* rulesDefault; // what the selection makes the default
        const char* focus;
        Qt::Key key;
        Outcome outcome;
        // The focus moved while another window was active: no focus change was announced, and the
        // key arrives before the window is activated again.
        bool movedWhileInactive = false;
    };
    // In the "disabled" case, row 1 is running without the higher-version option, so OpenButton is
    // the default but disabled.
    const Case cases[] = {
        {"Open default, Cancel focused", 0, false, false, "OpenButton", "CancelButton", Qt::Key_Return,
         Outcome::Cancelled},
        {"Open default, more info focused", 0, false, false, "OpenButton", "MoreButton", Qt::Key_Return,
         Outcome::MoreInfo},
        {"Quit default, Cancel focused", 1, false, true, "QuitButton", "CancelButton", Qt::Key_Return,
         Outcome::Cancelled},
        {"Quit default, Open focused", 1, true, true, "QuitButton", "OpenButton", Qt::Key_Enter, Outcome::Queued},
        {"Open default, list focused", 0, false, false, "OpenButton", "Listbox1", Qt::Key_Return, Outcome::Queued},
        {"Quit default, list focused", 1, false, true, "QuitButton", "Listbox1", Qt::Key_Enter, Outcome::QuitAsked},
        {"Open default but disabled, list focused", 1, false, false, "OpenButton", "Listbox1", Qt::Key_Return,
         Outcome::Nothing},
        {"Open default, check box focused", 0, false, false, "OpenButton", "CheckBox1", Qt::Key_Return,
         Outcome::Queued},
        {"Open default, Cancel focused while inactive", 0, false, false, "OpenButton", "CancelButton", Qt::Key_Return,
         Outcome::Cancelled, true},
        {"Quit default, Open focused while inactive", 1, true, true, "QuitButton", "OpenButton", Qt::Key_Enter,
         Outcome::Queued, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld env;
        env.setRunning(installTwoVersions(env), c.row == 1);
        forPlefs::pAllowOpeningInHigherVersion = c.higher;
        forPlefs::pActivateTheQuitButton = c.quitOption;
        forPlefs::pIsShowOption = true;
        bool moreInfo = false;
        // The opener only records the call, so more info can be checked without opening anything.
        InfoWindow::setMoreInfoOpener([&](InfoWindow&) { moreInfo = true; });
        auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1")));
        ASSERT_TRUE(activate(window.get()));
        myListBox* list = listOf(window.get());
        list->setListIndex(c.row);

        // From the list the rules' default takes Return and looks it; a focused button takes both.
        list->setFocus(Qt::TabFocusReason);
        // With the list focused, the button the rules choose must be the only one marked default.
        EXPECT_EQ(markedDefault(window.get()), QStringList{c.rulesDefault});
        QWidget* focus = control<QWidget>(window.get(), c.focus);
        // Activating a separate top-level window lets the focus move while this window is
        // inactive.
        QWidget elsewhere;
        if (c.movedWhileInactive) {
            elsewhere.show();
            ASSERT_TRUE(activate(&elsewhere));
        }
        focus->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(window->focusWidget(), focus);
        // A focused push button takes the default mark; a focused list or check box leaves it with
        // the rules' choice.
        const bool onButton = qobject_cast<QPushButton*>(focus) != nullptr;
        if (!c.movedWhileInactive) {
            ASSERT_EQ(QApplication::focusWidget(), focus);
            EXPECT_EQ(markedDefault(window.get()), QStringList{onButton ? c.focus : c.rulesDefault});
        }
        // The selection decides the buttons again (as the third option does): the focus keeps its
        // mark. (Open is reset, disabled, on the way, so its focus moves on.)
        if (!c.movedWhileInactive && focus != control<QWidget>(window.get(), "OpenButton")) {
            // Setting the same index runs the rules again. A focused button must keep its mark.
            list->setListIndex(c.row);
            EXPECT_EQ(markedDefault(window.get()), QStringList{onButton ? c.focus : c.rulesDefault});
        }

        // As the keyboard sends it: to the window, which hands it to its focus widget.
        if (c.movedWhileInactive) {
            ASSERT_NE(QApplication::activeWindow(), window.get());
        }
        // Keypad Enter is sent with KeypadModifier, as a real keypad sends it.
        QTest::keyClick(window->windowHandle(), c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // A queued open shows up as a file path on the chosen row's application.
        const bool queued = !IllustratorApp::AppClassALL.at(c.row)->OpenFilePaths.isEmpty();
        EXPECT_EQ(queued, c.outcome == Outcome::Queued);
        EXPECT_EQ(env.catalogue.quitter.calls.isEmpty(), c.outcome != Outcome::QuitAsked);
        EXPECT_EQ(moreInfo, c.outcome == Outcome::MoreInfo);
        // Queued and Cancelled close the window. QuitAsked, MoreInfo and Nothing leave it open.
        const bool closes = c.outcome == Outcome::Queued || c.outcome == Outcome::Cancelled;
        EXPECT_EQ(window->isVisible(), !closes);
        if (c.outcome == Outcome::QuitAsked) {
            // The test waits for the quit wait to end before the window and world are destroyed.
            EXPECT_TRUE(waitFor([&] { return !window->isWaitingForQuit(); }));
        }
    }
}

} // namespace
