/*
 * Tests the preferences window, a single shared window that shows the rule for opening Illustrator
 * files and the read-size limit, and writes each change straight into the global preference
 * values. Each test opens the window through its instance accessor, then clicks, drags or types on
 * its controls. It checks the stored values, the captions and the layout, and that loading stores
 * nothing. The window deletes itself on close, so the fixture watches it through a QPointer and
 * flushes deferred deletes; a later request then builds a new window with the values in force at
 * that moment.
 */
#include "support/world/TestWorld.h"

#include "ui/moreinfo/PreferencesWindow.h"

#include "analysis/FileClass.h"
#include "catalogue/IllustratorApp.h"

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class PreferencesWindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The window deletes itself on close; make sure none outlives the test.
        if (window)
            window->close();
        // Posted deferred deletes run here, so a window closed in this test is gone before the
        // next test asks for the instance.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Opens the shared window and keeps it in the guarded pointer for TearDown.
    PreferencesWindow* open()
    {
        window = PreferencesWindow::instance();
        window->Show();
        return window;
    }

    TestWorld services;
    // Null once the window has deleted itself, so TearDown skips the close.
    QPointer<PreferencesWindow> window;
};

TEST_F(PreferencesWindowTest, OpensWithTheDefaultsShownAndItsLayout)
{
    PreferencesWindow* w = open();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vorn Ai - Preferences"));
    EXPECT_EQ(w->size(), QSize(606, 240));
    // Centred on the main screen's available area (0, 25, 1440, 875 in the fake screens).
    EXPECT_EQ(w->pos(), QPoint((1440 - 606) / 2, 25 + (875 - 240) / 2));
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "not resizable";
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    ASSERT_TRUE(services.fakes.windows.titleBars.contains(w));
    // The platform side receives a single close button.
    EXPECT_EQ(services.fakes.windows.titleBars.value(w), platform::TitleButtons(platform::TitleButton::Close));

    EXPECT_EQ(w->Label1()->text(), QStringLiteral("Conditions for opening an Illustrator file:"));
    EXPECT_TRUE(w->Label1()->font().bold());
    EXPECT_TRUE(w->conditionsRadioButton(0)->isChecked());
    EXPECT_FALSE(w->conditionsRadioButton(1)->isChecked());
    EXPECT_FALSE(w->conditionsRadioButton(2)->isChecked());
    EXPECT_EQ(w->conditionsRadioButton(2)->text(), QStringLiteral("Do not open the file. Always show the info window"));
    EXPECT_TRUE(w->CheckBoxSizeLimit()->isChecked());
    EXPECT_EQ(w->Slider1()->value(), 300);
    EXPECT_EQ(w->CheckBoxSizeLimit()->text(), QStringLiteral("Limiting Read Size: 300 MB"));

    struct Place {
        QWidget* control;
        QRect rect;
    };
    // The first radio button is 20 pixels wider than the other two.
    const Place places[] = {
        {w->Label1(), {26, 20, 566, 20}},
        {w->conditionsRadioButton(0), {40, 52, 566, 19}},
        {w->conditionsRadioButton(1), {40, 81, 546, 19}},
        {w->conditionsRadioButton(2), {40, 110, 546, 19}},
        {w->Separator1(), {26, 151, 560, 4}},
        {w->CheckBoxSizeLimit(), {26, 167, 560, 20}},
        {w->Slider1(), {26, 197, 360, 23}},
    };
    for (const Place& p : places)
        EXPECT_EQ(p.control->geometry(), p.rect) << p.control->objectName().toStdString();
    QSlider* s = w->Slider1();
    EXPECT_EQ(s->minimum(), 100);
    EXPECT_EQ(s->maximum(), 950);
    EXPECT_EQ(s->singleStep(), 10);
    EXPECT_EQ(s->pageStep(), 50);
    EXPECT_TRUE(s->hasTracking());
    EXPECT_EQ(s->tickPosition(), QSlider::TicksBelow);

    // Saves an image of the window to look at by hand; nothing is compared.
    w->grab().save(screenshotPath(QStringLiteral("preferences_en.png")));
}

TEST_F(PreferencesWindowTest, TwoRequestsGiveOneWindowAndAClosedOneIsMadeAnewWithCurrentValues)
{
    PreferencesWindow* first = open();
    // What the window shows while open is not reloaded by a second request.
    first->conditionsRadioButton(1)->click();
    forPlefs::pLimitSizeMB = 500;
    PreferencesWindow* second = PreferencesWindow::instance();
    second->Show();
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->Slider1()->value(), 300);
    // Counts top-level preference windows to show the second request made no second window.
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<PreferencesWindow*>(w))
            ++windows;
    EXPECT_EQ(windows, 1);

    QPointer<PreferencesWindow> closed(first);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(forPlefs::pConditionsForOpeningAiFile, 1) << "closing stores or undoes nothing";
    // A new window reads the current values: rule 1 from the click and 500 from the direct write.
    PreferencesWindow* third = open();
    EXPECT_TRUE(third->conditionsRadioButton(1)->isChecked());
    EXPECT_EQ(third->Slider1()->value(), 500);
    EXPECT_EQ(third->CheckBoxSizeLimit()->text(), QStringLiteral("Limiting Read Size: 500 MB"));
}

TEST_F(PreferencesWindowTest, EachRadioButtonStoresItsRuleAtOnce)
{
    PreferencesWindow* w = open();
    // The order 2, 1, 0, 2 moves each way and back; each click stores its rule at once and
    // unchecks the other two buttons.
    for (int rule : {2, 1, 0, 2}) {
        QTest::mouseClick(w->conditionsRadioButton(rule), Qt::LeftButton, {}, QPoint(8, 9));
        EXPECT_EQ(forPlefs::pConditionsForOpeningAiFile, rule);
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ(w->conditionsRadioButton(other)->isChecked(), other == rule);
    }
}

TEST_F(PreferencesWindowTest, DraggingTheSliderFrom300To450StoresEveryValueItPasses)
{
    PreferencesWindow* w = open();
    QSlider* slider = w->Slider1();
    QList<int> passed;
    // Runs after the window's own handler: every value must be stored and captioned as it passes.
    QObject::connect(slider, &QSlider::valueChanged, slider, [&](int v) {
        passed.append(v);
        EXPECT_EQ(forPlefs::pLimitSizeMB, v);
        EXPECT_EQ(w->CheckBoxSizeLimit()->text(), QStringLiteral("Limiting Read Size: %1 MB").arg(v));
    });

    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    // Pixels per unit is the groove length the handle can travel, divided by the 850 units from
    // 100 to 950; 150 units is the pixel distance from 300 to about 450.
    const double pixelsPerUnit = double(groove.width() - handle.width()) / (slider->maximum() - slider->minimum());
    const QPoint start = handle.center();
    const int distance = qRound(150 * pixelsPerUnit);

    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    EXPECT_TRUE(slider->isSliderDown());
    // Moving one pixel at a time makes valueChanged fire at many points during the drag, not only
    // at release.
    for (int dx = 1; dx <= distance; ++dx)
        QTest::mouseMove(slider, start + QPoint(dx, 0));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(distance, 0));

    ASSERT_GE(passed.size(), 10) << "the value follows the thumb during the drag";
    // Rounding pixels to units lets the end miss 450 by a few.
    EXPECT_NEAR(passed.last(), 450, 3);
    for (int i = 1; i < passed.size(); ++i)
        EXPECT_GT(passed[i], passed[i - 1]);
    EXPECT_EQ(forPlefs::pLimitSizeMB, slider->value());

    // Keyboard steps store too and end exactly on the value the slider shows.
    passed.clear();
    // Resetting from near 450 to 300 emits once; with 15 Right steps of 10 that makes 16 values,
    // ending on 450.
    slider->setValue(300);
    slider->setFocus();
    for (int i = 0; i < 15; ++i)
        QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(forPlefs::pLimitSizeMB, 450);
    EXPECT_EQ(passed.size(), 16);
}

TEST_F(PreferencesWindowTest, CheckBoxStoresAtOnceAndLeavesTheSliderUsable)
{
    PreferencesWindow* w = open();
    // Unchecking turns the limit off but keeps the slider enabled and its caption; a slider change
    // after that still stores the limit.
    QTest::mouseClick(w->CheckBoxSizeLimit(), Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_FALSE(forPlefs::pUseLimitSize);
    EXPECT_TRUE(w->Slider1()->isEnabled());
    EXPECT_EQ(w->CheckBoxSizeLimit()->text(), QStringLiteral("Limiting Read Size: 300 MB"));
    w->Slider1()->setValue(600);
    EXPECT_EQ(forPlefs::pLimitSizeMB, 600);
    EXPECT_FALSE(forPlefs::pUseLimitSize);
    QTest::mouseClick(w->CheckBoxSizeLimit(), Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_TRUE(forPlefs::pUseLimitSize);
}

TEST_F(PreferencesWindowTest, LoadingStoresNothingAndShowsWhatIsInForce)
{
    struct Case {
        qint64 rule;
        qint64 limit;
        bool use;
        int shownRule;
        int shownLimit;
    };
    // Out-of-range stored values are shown as the window acts on them: rules 7 and -1 show rule 0,
    // and limits of 2000 and 5 are clamped to the slider's 950 and 100. The stored values
    // themselves are left as they were.
    const Case cases[] = {
        {2, 450, false, 2, 450},
        {1, 100, true, 1, 100},
        {7, 2000, true, 0, 950}, // stored outside the ranges: shown as they act
        {-1, 5, false, 0, 100},
    };
    for (const Case& c : cases) {
        forPlefs::pConditionsForOpeningAiFile = c.rule;
        forPlefs::pLimitSizeMB = c.limit;
        forPlefs::pUseLimitSize = c.use;
        PreferencesWindow* w = open();
        EXPECT_TRUE(w->conditionsRadioButton(c.shownRule)->isChecked());
        EXPECT_EQ(w->CheckBoxSizeLimit()->isChecked(), c.use);
        EXPECT_EQ(w->Slider1()->value(), c.shownLimit);
        EXPECT_EQ(w->CheckBoxSizeLimit()->text(), QStringLiteral("Limiting Read Size: %1 MB").arg(c.shownLimit));
        EXPECT_EQ(forPlefs::pConditionsForOpeningAiFile, c.rule);
        EXPECT_EQ(forPlefs::pLimitSizeMB, c.limit);
        EXPECT_EQ(forPlefs::pUseLimitSize, c.use);
        w->close();
        // Flushed so this case's window is deleted and the next case gets a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PreferencesWindowTest, TheRuleChosenGovernsTheNextDocumentOfTheRun)
{
    const QByteArray bundle =
        services.root.addIllustrator(QStringLiteral("Adobe Illustrator 2020"), QStringLiteral("24.0.0"));
    services.catalogue.processes.run(bundle, "Adobe Illustrator");
    IllustratorApp::getAppALL();
    ASSERT_EQ(IllustratorApp::AppClassALL.size(), 1);
    const auto document = [] {
        auto r = std::make_shared<FileClass>();
        r->IsIllustratorFile = true;
        r->AppName = QStringLiteral("Illustrator");
        r->Determine_Created = QStringLiteral("24.0.0");
        r->Determine_Saved = QStringLiteral("24.0");
        return r;
    };
    // Under rule 0, with a running app matching the created version, the document opens directly.
    EXPECT_TRUE(IllustratorApp::openWithSameApp(document(), true)) << "rule 0 opens it directly";

    PreferencesWindow* w = open();
    QTest::mouseClick(w->conditionsRadioButton(2), Qt::LeftButton, {}, QPoint(8, 9));
    // The window is still open: nothing is saved or closed for the rule to apply.
    EXPECT_FALSE(IllustratorApp::openWithSameApp(document(), true)) << "rule 2: always the info window";
    EXPECT_TRUE(w->isVisible());
}

TEST_F(PreferencesWindowTest, JapaneseScreenshot)
{
    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("ja"));
    PreferencesWindow* w = open();
    // Only that some title is set is checked; the Japanese captions go to a screenshot.
    EXPECT_NE(w->windowTitle(), QString());
    w->grab().save(screenshotPath(QStringLiteral("preferences_ja.png")));
}

} // namespace
