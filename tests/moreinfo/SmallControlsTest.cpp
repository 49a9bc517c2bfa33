/*
 * Tests the sheet's small controls. It checks which signal SettingButton raises on a press, given
 * the faked Command key, and what it draws. It checks the evidence list's tooltip for a value cut
 * off by its column, and that SmallCheckBox keeps its font. SmallControlsTest holds only a
 * TestWorld, whose key fake the button reads. EvidenceToolTipTest builds on SheetTestBase to show
 * a real info window and open its sheet. The picture checks grab the button at 20 by 20 and count
 * a pixel as dark when it has alpha and gray below 160.
 */
#include "SheetFixtures.h"
#include "SheetTestSupport.h"
#include "support/world/TestWorld.h"

#include "foundation/MyGlobal.h"

#include "ui/moreinfo/SettingButton.h"
#include "ui/moreinfo/SmallCheckBox.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <QtMath>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SmallControlsTest : public ::testing::Test {
protected:
    TestWorld services;
};

TEST_F(SmallControlsTest, PressRaisesActionAtOnceAndCommandPressRaisesTheOther)
{
    // One row per press: the faked Command state, the modifiers put on the event, and how many of
    // each signal must follow.
    struct Case {
        bool command;
        Qt::KeyboardModifiers eventModifiers;
        int actions;
        int commandActions;
    };
    // Only the Command key as held now decides, never the modifiers the event carries.
    const Case cases[] = {
        {false, Qt::NoModifier, 1, 0},    {true, Qt::NoModifier, 0, 1},       {false, Qt::AltModifier, 1, 0},
        {false, Qt::ShiftModifier, 1, 0}, {false, Qt::ControlModifier, 1, 0},
    };
    for (const Case& c : cases) {
        // A fresh window, button and pair of spies for each case, so counts from earlier cases
        // never add up.
        QWidget window;
        auto* button = new SettingButton(&window);
        button->setGeometry(10, 10, 20, 20);
        window.show();
        services.keys.command = c.command;
        QSignalSpy action(button, &SettingButton::Action);
        QSignalSpy commandAction(button, &SettingButton::CommandkeyAction);
        QTest::mousePress(button, Qt::LeftButton, c.eventModifiers, QPoint(5, 7));
        // Counted before any release.
        EXPECT_EQ(action.count(), c.actions);
        EXPECT_EQ(commandAction.count(), c.commandActions);
        // In every case exactly one of the two counts is 1, so this picks that spy; its first two
        // arguments must be the press point 5,7.
        const QSignalSpy& fired = c.actions ? action : commandAction;
        ASSERT_EQ(fired.count(), 1);
        EXPECT_EQ(fired.at(0).at(0).toInt(), 5);
        EXPECT_EQ(fired.at(0).at(1).toInt(), 7);
        QTest::mouseRelease(button, Qt::LeftButton, c.eventModifiers, QPoint(5, 7));
        EXPECT_EQ(action.count() + commandAction.count(), 1) << "a release raises nothing";
    }
}

// Dark pixels drawn on the button's 20 by 20 area.
int darkPixels(SettingButton& button)
{
    // Resized first so the grab covers 400 pixels; transparent pixels are never counted, whatever
    // their gray.
    button.resize(20, 20);
    const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0 && qGray(image.pixel(x, y)) < 160)
                ++painted;
    return painted;
}

TEST_F(SmallControlsTest, SettingButtonTakesNoFocusAndShowsAPictureOrAVisibleFallback)
{
    SettingButton button;
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(button.hasPicture()) << "the application's picture is readable";
    EXPECT_GT(darkPixels(button), 10);
    // Without a readable picture the button must still be found.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("%PDF-1.4 not an svg")}) {
        // An empty picture and bytes that are not SVG both give no picture, yet more than 10 dark
        // pixels must still be drawn.
        SettingButton fallback(bytes);
        EXPECT_FALSE(fallback.hasPicture());
        EXPECT_GT(darkPixels(fallback), 10);
    }
}

TEST_F(SmallControlsTest, TheSettingsPictureIsACogWithTeethAndAHole)
{
    SettingButton button;
    button.resize(20, 20);
    const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const auto dark = [&](double x, double y) {
        // Positions are rounded and clamped to 0..19, so samples on the rim never leave the image.
        const QRgb p = image.pixel(qBound(0, qRound(x), 19), qBound(0, qRound(y), 19));
        return qAlpha(p) > 128 && qGray(p) < 160;
    };
    // 9.5 is the middle of pixels 0 to 19.
    const double c = 9.5;
    EXPECT_FALSE(dark(c, c)) << "a hole in the middle";
    // Around the rim, teeth and gaps take turns; a ring (a radio button) has none.
    int changes = 0;
    int toothSamples = 0;
    const int samples = 360;
    // The rim is read at radius 7.6 at 360 angles. Each switch between dark and light counts once,
    // so six teeth give 12 changes. Dark samples must lie between 90 and 270, so teeth and gaps
    // each take a fair share.
    bool previous = dark(c + 7.6, c);
    for (int i = 1; i <= samples; ++i) {
        const double a = 2 * M_PI * i / samples;
        const bool now = dark(c + 7.6 * qCos(a), c + 7.6 * qSin(a));
        changes += now != previous ? 1 : 0;
        toothSamples += now ? 1 : 0;
        previous = now;
    }
    EXPECT_GE(changes, 12) << "at least six teeth";
    EXPECT_GT(toothSamples, samples / 4);
    EXPECT_LT(toothSamples, samples * 3 / 4);
    // Between the rim and the hole the wheel is solid.
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * M_PI * i / 8;
        // Eight points 45 degrees apart at radius 4.5, inside the teeth and outside the hole.
        EXPECT_TRUE(dark(c + 4.5 * qCos(a), c + 4.5 * qSin(a))) << i;
    }
}

class EvidenceToolTipTest : public SheetTestBase {};

// The tooltip the list shows where the mouse rests on a cell, empty when it shows none.
QString toolTipAt(myListBox* list, int row, int column)
{
    // The wait of up to 3000 ms keeps a tooltip from an earlier call from counting as shown by
    // this one.
    QToolTip::hideText(); // Qt lets a tooltip fade out
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
    const QPoint at = list->visualRect(list->model()->index(row, column)).center();
    // A tooltip help event at the cell's centre, in viewport coordinates, with its global
    // position.
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(EvidenceToolTipTest, AValueTooLongForItsColumnShowsItsWholeTextAsTooltip)
{
    // The language and the sheet width are set before the sheet is shown, so its list is laid out
    // with them.
    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("ja"));
    forPlefs::pMoreInfoSheetWidth = 550;
    QTemporaryDir dir;
    auto record = std::make_shared<FileClass>();
    record->File = SheetFixtures::writeDocument(dir, QStringLiteral("poster.ai"), "x");
    record->Kind = QStringLiteral("Ai");
    record->IsIllustratorFile = true;
    record->AppName = QStringLiteral("Illustrator");
    // Puts the not-detected text in a row of the evidence list.
    record->XMP_CreatorTool = MyGlobal::kNotDetected();
    MoreInfoSheet* sheet = showSheetFor(record);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->width(), 550);
    myListBox* evidence = list(sheet);
    const QString notDetected = MyGlobal::kNotDetected();
    ASSERT_TRUE(notDetected.contains(QStringLiteral("検出")));

    int cut = -1;
    int shortRow = -1;
    // Finds the row whose value is the not-detected text and the row whose value is the kind "Ai".
    for (int r = 0; r < evidence->ListCount(); ++r) {
        if (evidence->cell(r, 1) == notDetected)
            cut = r;
        else if (evidence->cell(r, 1) == QStringLiteral("Ai"))
            shortRow = r;
    }
    ASSERT_NE(cut, -1);
    ASSERT_NE(shortRow, -1);
    EXPECT_EQ(toolTipAt(evidence, cut, 1), notDetected);
    EXPECT_EQ(toolTipAt(evidence, shortRow, 1), QString()) << "a value that fits has no tooltip";
    EXPECT_EQ(toolTipAt(evidence, cut, 0), QString()) << "nor has its label";

    // A sheet wide enough for the whole text shows none.
    evidence->setColumnWidths(QStringLiteral("180,*,0"));
    // The same cell now fits its column, so the tooltip must not appear.
    evidence->resize(1400, evidence->height());
    EXPECT_EQ(toolTipAt(evidence, cut, 1), QString());
    // So that no tooltip is left over for the next test.
    QToolTip::hideText();
}

TEST_F(SmallControlsTest, SmallCheckBoxKeepsTheSmallFontWhateverTheLayoutGaveIt)
{
    QWidget window;
    QCheckBox plain(QStringLiteral("plain"), &window);
    auto* small = new SmallCheckBox(QStringLiteral("small"), &window);
    QFont large = small->font();
    large.setPixelSize(20);
    // A 20 pixel font is given before the first show.
    small->setFont(large);
    QSignalSpy opened(small, &SmallCheckBox::Open);
    window.show();
    // Open is raised on the first show, and the font is 11 pixels from then on.
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(small->font().pixelSize(), 11);
    EXPECT_LT(QFontInfo(small->font()).pixelSize(), QFontInfo(plain.font()).pixelSize());
    EXPECT_TRUE(small->testAttribute(Qt::WA_MacSmallSize));
    window.hide();
    window.show();
    EXPECT_EQ(opened.count(), 1) << "opened once only";
}

} // namespace
