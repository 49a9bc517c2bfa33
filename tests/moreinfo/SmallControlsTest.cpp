#include "TestServices.h"

#include "ui/moreinfo/SettingButton.h"
#include "ui/moreinfo/SmallCheckBox.h"

#include <QCheckBox>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SmallControlsTest : public ::testing::Test {
protected:
    MoreInfoServices services;
};

TEST_F(SmallControlsTest, PressRaisesActionAtOnceAndCommandPressRaisesTheOther)
{
    struct Case {
        bool command;
        Qt::KeyboardModifiers eventModifiers;
        int actions;
        int commandActions;
    };
    // Only the Command key as held now decides, never the modifiers the event carries.
    const Case cases[] = {
        {false, Qt::NoModifier, 1, 0},
        {true, Qt::NoModifier, 0, 1},
        {false, Qt::AltModifier, 1, 0},
        {false, Qt::ShiftModifier, 1, 0},
        {false, Qt::ControlModifier, 1, 0},
    };
    for (const Case& c : cases) {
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
        SettingButton fallback(bytes);
        EXPECT_FALSE(fallback.hasPicture());
        EXPECT_GT(darkPixels(fallback), 10);
    }
}

TEST_F(SmallControlsTest, SmallCheckBoxKeepsTheSmallFontWhateverTheLayoutGaveIt)
{
    QWidget window;
    QCheckBox plain(QStringLiteral("plain"), &window);
    auto* small = new SmallCheckBox(QStringLiteral("small"), &window);
    QFont large = small->font();
    large.setPixelSize(20);
    small->setFont(large);
    QSignalSpy opened(small, &SmallCheckBox::Open);
    window.show();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(small->font().pixelSize(), 11);
    EXPECT_LT(QFontInfo(small->font()).pixelSize(), QFontInfo(plain.font()).pixelSize());
    EXPECT_TRUE(small->testAttribute(Qt::WA_MacSmallSize));
    window.hide();
    window.show();
    EXPECT_EQ(opened.count(), 1) << "opened once only";
}

} // namespace
