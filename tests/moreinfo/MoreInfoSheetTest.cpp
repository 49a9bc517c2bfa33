/*
 * Tests the more-info sheet that an info window opens over itself for one document record, using a
 * shared fixture that writes real documents into a temporary directory and shows the sheet for
 * them. Each test builds a record, opens the sheet and drives it as a user would: mouse clicks,
 * keys sent to the native window, and closes from the window system. It then checks the layout,
 * captions, the width preference, the mode handed back to the window on Close, and where focus and
 * the window's bubble go as the sheet leaves. Settings such as the width preference and the
 * language are globals, set before the sheet opens. Looping tests call TearDown after each case so
 * the next case gets a fresh window and sheet.
 */
#include "SheetFixtures.h"
#include "SheetTestSupport.h"

#include "foundation/MyGlobal.h"
#include "ui/infowindow/NotificationBubble.h"
#include "ui/moreinfo/SettingButton.h"
#include "ui/moreinfo/SmallCheckBox.h"

#include <QFrame>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSlider>
#include <QCloseEvent>
#include <QTimer>
#include <algorithm>

namespace {

// Adds to the shared sheet fixture records backed by a real file in the fixture's own temporary
// directory, so the sheet has a real file name and size to show.
class MoreInfoSheetTest : public SheetTestBase {
protected:
    // A hand-made record of a document that exists.
    FileClassPtr record(const QString& name = QStringLiteral("poster.ai"), const QByteArray& bytes = "x")
    {
        auto r = std::make_shared<FileClass>();
        // The file is written before the record is returned, so its size on disk is what the sheet
        // reads; an empty byte array gives a zero-byte document.
        r->File = SheetFixtures::writeDocument(dir, name, bytes);
        return r;
    }

    // Puts the same version in the PostScript creator field and in the determined created version,
    // so list row 7 and the Created label agree; an empty saved version is left empty.
    FileClassPtr illustratorRecord(const QString& created, const QString& saved = QString())
    {
        FileClassPtr r = record();
        r->Kind = QStringLiteral("Ai");
        r->IsIllustratorFile = true;
        r->AppName = QStringLiteral("Illustrator");
        r->AI8_CreatorVersion = created;
        r->Determine_Created = created;
        r->Determine_Saved = saved;
        return r;
    }

    // The temporary directory lives as long as the fixture and is removed with it, taking the
    // written documents along.
    QTemporaryDir dir;
};

TEST_F(MoreInfoSheetTest, OpensAsAWindowModalSheetWithItsControlsInPlace)
{
    MoreInfoSheet* sheet = showSheetFor(illustratorRecord(QStringLiteral("24.0.0"), QStringLiteral("24.0")));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->parentWidget(), window.get());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->windowType(), Qt::Sheet);
    // The flags ask for no title-bar buttons, and the fake window layer then shows the platform
    // side received an empty button set as well.
    EXPECT_FALSE(sheet->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(sheet->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(sheet->windowFlags() & Qt::WindowMaximizeButtonHint);
    ASSERT_TRUE(services.fakes.windows.titleBars.contains(sheet));
    EXPECT_EQ(services.fakes.windows.titleBars.value(sheet), platform::TitleButtons()) << "no buttons";
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Vorn Ai")) << "a title bar on Linux never says \"vornai\"";
    EXPECT_EQ(sheet->size(), QSize(550, 433));
    EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize()) << "not resizable by the user";
    EXPECT_EQ(sheet->iw, window.get());
    EXPECT_EQ(sheet->fc, window->theFileClass) << "the window's own record, shared";
    EXPECT_EQ(sheet->myItem, window->theFileClass->File);
    EXPECT_TRUE(sheet->pVornMode);

    struct Place {
        const char* name;
        QRect rect;
    };
    // Each control's object name with its rectangle at the 550-pixel width; a wider sheet moves or
    // stretches some of them, as the wider-sheet test shows.
    const Place places[] = {
        {"PushButton1", {450, 394, 80, 20}},
        {"Listbox1", {20, 34, 510, 220}},
        {"Label1", {417, 254, 109, 20}},
        {"IgnoreButton", {101, 261, 220, 18}},
        {"Separator1", {20, 349, 510, 4}},
        {"LabelFileSize", {330, 260, 151, 20}},
        {"Slider1", {20, 393, 360, 23}},
        {"ProgressWheel1", {504, 261, 20, 20}},
        {"LabelCreated", {74, 290, 450, 20}},
        {"LabelSaved", {74, 317, 450, 20}},
        {"Label5", {9, 293, 59, 18}},
        {"Label6", {9, 320, 59, 18}},
        {"CheckBoxSizeLimit", {20, 365, 319, 20}},
        {"CheckBoxVornMode", {20, 9, 495, 20}},
        {"DetectButton", {20, 261, 74, 18}},
        {"SettingButton1", {526, 9, 20, 20}},
    };
    for (const Place& p : places) {
        auto* control = sheet->findChild<QWidget*>(QLatin1String(p.name));
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(control->geometry(), p.rect) << p.name;
    }
    // Both timers are one-shot with a 1 ms interval and stay idle until a detect button is
    // pressed, which starts one of them.
    for (const char* timerName : {"Timer1", "Timer2"}) {
        auto* timer = sheet->findChild<QTimer*>(QLatin1String(timerName));
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_EQ(timer->interval(), 1);
        EXPECT_FALSE(timer->isActive());
    }

    // Buttons: Close is the default (Return), no button answers Escape.
    EXPECT_EQ(button(sheet, "PushButton1")->text(), QStringLiteral("Close"));
    EXPECT_TRUE(button(sheet, "PushButton1")->isDefault());
    for (const char* name : {"DetectButton", "IgnoreButton"}) {
        EXPECT_FALSE(button(sheet, name)->isDefault()) << name;
        EXPECT_FALSE(button(sheet, name)->autoDefault()) << name;
    }
    EXPECT_EQ(button(sheet, "DetectButton")->text(), QStringLiteral("Detect Info"));
    EXPECT_EQ(button(sheet, "IgnoreButton")->text(), QStringLiteral("Detect Info without Limiting Read Size"));
    EXPECT_FALSE(button(sheet, "IgnoreButton")->isEnabled()) << "nothing was cut off by the limit";
    EXPECT_FALSE(sheet->ProgressWheel1()->isVisible());
    EXPECT_EQ(sheet->SettingButton1()->focusPolicy(), Qt::NoFocus);

    // The two small check boxes and the read-size controls.
    auto* sizeLimit = sheet->findChild<SmallCheckBox*>(QStringLiteral("CheckBoxSizeLimit"));
    ASSERT_NE(sizeLimit, nullptr);
    EXPECT_TRUE(sizeLimit->isChecked());
    EXPECT_EQ(sizeLimit->text(), QStringLiteral("Limiting Read Size: 300 MB"));
    EXPECT_TRUE(sheet->CheckBoxVornMode()->isChecked());
    EXPECT_EQ(sheet->CheckBoxVornMode()->text(),
              QStringLiteral("Detect only necessary info for version determination"));
    QSlider* slider = sheet->Slider1();
    EXPECT_EQ(slider->minimum(), 100);
    EXPECT_EQ(slider->maximum(), 950);
    EXPECT_EQ(slider->value(), 300);
    EXPECT_EQ(slider->singleStep(), 10);
    EXPECT_EQ(slider->pageStep(), 50);
    EXPECT_TRUE(slider->hasTracking());
    EXPECT_EQ(slider->tickPosition(), QSlider::TicksBelow);

    // The list: heading, ten fixed captions, three columns, nothing sortable.
    myListBox* l = list(sheet);
    EXPECT_EQ(l->columnCount(), 3);
    // Fixed, star, fixed: columns 0 and 2 keep 180 and 82 pixels, and column 1 takes whatever
    // width is left.
    EXPECT_EQ(l->columnWidths(), QStringLiteral("180,*,82"));
    EXPECT_EQ(l->heading(0), QStringLiteral("Info"));
    EXPECT_EQ(l->heading(1), QStringLiteral("Value"));
    EXPECT_EQ(l->heading(2), QStringLiteral("Microsecond"));
    EXPECT_EQ(l->defaultRowHeight(), 19);
    EXPECT_TRUE(l->columnAlignment(2) & Qt::AlignRight);
    EXPECT_FALSE(l->horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(l->isSortingEnabled());
    EXPECT_EQ(l->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(l->selectionMode(), QAbstractItemView::ExtendedSelection);
    const QStringList captions = {"File Name",
                                  "Ai / EPS",
                                  "Finder Info: Creator",
                                  "Finder Info: File Type",
                                  "Resource Fork: Created",
                                  "Resource Fork: Saved",
                                  "XMP: CreatorTool",
                                  "PostScript: AI8_CreatorVersion",
                                  "PostScript: Creator (1)",
                                  "PostScript: Creator (2)"};
    // Ten rows in this fixed order; row 7, the PostScript AI8_CreatorVersion, shows the record's
    // field, here 24.0.0.
    ASSERT_EQ(l->ListCount(), 10);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(l->cell(row, 0), captions[row]);
        EXPECT_TRUE(l->cell(row, 2).isEmpty()) << "no time before a re-detection, row " << row;
    }
    EXPECT_EQ(l->cell(0, 1), QStringLiteral("poster.ai"));
    EXPECT_EQ(l->cell(7, 1), QStringLiteral("24.0.0"));
    EXPECT_EQ(sheet->Label5()->text(), QStringLiteral("Created:"));
    EXPECT_EQ(sheet->Label6()->text(), QStringLiteral("Saved:"));
    // The created 24.0.0 and the saved 24.0 both map to the same release name, with the exact
    // version in brackets.
    EXPECT_EQ(sheet->LabelCreated()->text(), QStringLiteral("Illustrator 2020 (24.0.0)"));
    EXPECT_EQ(sheet->LabelSaved()->text(), QStringLiteral("Illustrator 2020 (24.0)"));
    EXPECT_EQ(sheet->LabelCreated()->font().pixelSize(), 16);
}

TEST_F(MoreInfoSheetTest, WidthPreferenceIsRaisedToTheMinimumBoundedByTheScreenAndStoredOnClose)
{
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    struct Case {
        qint64 stored;
        int opened;
    };
    // A stored 450 is below the 550 minimum and opens at 550, and 700 opens as stored. 30000 is
    // cut to the screen's available width, unless that width is below 550, in which case 550 wins.
    const Case cases[] = {{450, 550}, {550, 550}, {700, 700}, {30000, qMax(550, screenWidth)}};
    for (const Case& c : cases) {
        forPlefs::pMoreInfoSheetWidth = c.stored;
        MoreInfoSheet* sheet = showSheetFor(illustratorRecord(QStringLiteral("24.0.0")));
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->width(), c.opened) << c.stored;
        EXPECT_EQ(sheet->height(), 433);
        // The preference is raised to at least 550 as the sheet opens, but it is not bounded by
        // the screen, so 30000 stays 30000 until close.
        EXPECT_EQ(forPlefs::pMoreInfoSheetWidth, qMax<qint64>(c.stored, 550)) << "raised before use";
        QTest::mouseClick(button(sheet, "PushButton1"), Qt::LeftButton);
        // Closing writes back the width the sheet really had, so a stored 30000 becomes the
        // screen-bounded width.
        EXPECT_EQ(forPlefs::pMoreInfoSheetWidth, c.opened) << "stored again on close";
        // Ends this case's window and sheet so the next case starts fresh.
        TearDown();
    }
}

TEST_F(MoreInfoSheetTest, AWiderSheetKeepsTheRightLockedControlsAtTheirDistance)
{
    forPlefs::pMoreInfoSheetWidth = 700;
    MoreInfoSheet* sheet = showSheetFor(illustratorRecord(QStringLiteral("24.0.0")));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->width(), 700);
    // The sheet is 150 pixels wider than 550. Controls locked to the right edge move 150 right:
    // 450 to 600, 417 to 567, 504 to 654 and 526 to 676. The list and separator stretch from 510
    // to 660.
    EXPECT_EQ(sheet->PushButton1()->geometry(), QRect(600, 394, 80, 20));
    EXPECT_EQ(sheet->Label1()->geometry(), QRect(567, 254, 109, 20));
    EXPECT_EQ(sheet->ProgressWheel1()->geometry(), QRect(654, 261, 20, 20));
    EXPECT_EQ(sheet->SettingButton1()->geometry(), QRect(676, 9, 20, 20));
    EXPECT_EQ(list(sheet)->geometry(), QRect(20, 34, 660, 220));
    EXPECT_EQ(sheet->Separator1()->geometry(), QRect(20, 349, 660, 4));
    EXPECT_EQ(sheet->LabelCreated()->geometry(), QRect(74, 290, 450, 20)) << "locked left only";
    // The middle column takes the extra width.
    EXPECT_EQ(list(sheet)->columnWidth(0), 180);
    EXPECT_EQ(list(sheet)->columnWidth(2), 82);
    // Out of 660 pixels, column 1 gets what 180 and 82 leave, which is well over 300.
    EXPECT_GT(list(sheet)->columnWidth(1), 300);
}

TEST_F(MoreInfoSheetTest, ShowsTheAnalysisTimeAndFileSizeOfTheRecord)
{
    struct Case {
        double time;
        qint64 bytes;
        QString timeText;
        QString sizeText;
    };
    // Time is in microseconds, shown with three decimals, no leading zero and no grouping: 250000
    // reads .250, 999600 rounds to 1.000, and 1234567000 reads 1234.567. For sizes, 1500000 bytes
    // reads 1.50 MB, 500 reads .50 KB, 10 reads .01 KB and 1 rounds to .00 KB; only zero reads 0
    // byte.
    const Case cases[] = {
        {250000, 0, ".250 seconds", "File Size: 0 byte"},
        {12345600, 1500000, "12.346 seconds", "File Size: 1.50 MB"},
        {999600, 500, "1.000 seconds", "File Size: .50 KB"},
        {0, 1, ".000 seconds", "File Size: .00 KB"},
        {1234567000, 10, "1234.567 seconds", "File Size: .01 KB"},
    };
    for (const Case& c : cases) {
        // The file holds exactly the case's byte count, so the size comes from disk; Time is set
        // by hand because no detection runs here.
        FileClassPtr r = record(QStringLiteral("size.ai"), QByteArray(int(c.bytes), 'a'));
        r->Time = c.time;
        MoreInfoSheet* sheet = showSheetFor(r);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->Label1()->text(), c.timeText);
        EXPECT_EQ(sheet->LabelFileSize()->text(), c.sizeText);
        TearDown();
    }
}

TEST_F(MoreInfoSheetTest, JapaneseLayoutShiftsTheLabelsAndNarrowsTheButton)
{
    // The language is switched before the sheet opens, so the sheet is built with the Japanese
    // layout.
    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("ja"));
    forPlefs::pMoreInfoSheetWidth = 620;
    MoreInfoSheet* sheet = showSheetFor(illustratorRecord(QStringLiteral("24.0.0")));
    ASSERT_NE(sheet, nullptr);
    // Compared with English, the two caption labels narrow from 59 to 46 and the value labels move
    // 18 left, from 74 to 56. The Ignore button loses 24 pixels, 220 to 196, and the file-size
    // label moves 24 left with it, 330 to 306, at any sheet width.
    EXPECT_EQ(sheet->Label5()->width(), 46);
    EXPECT_EQ(sheet->Label6()->width(), 46);
    EXPECT_EQ(sheet->LabelCreated()->geometry(), QRect(56, 290, 450, 20));
    EXPECT_EQ(sheet->LabelSaved()->geometry(), QRect(56, 317, 450, 20));
    EXPECT_EQ(button(sheet, "IgnoreButton")->geometry(), QRect(101, 261, 196, 18));
    EXPECT_EQ(sheet->LabelFileSize()->geometry(), QRect(306, 260, 151, 20));
    EXPECT_NE(sheet->PushButton1()->text(), QStringLiteral("Close")) << "Japanese captions";
}

TEST_F(MoreInfoSheetTest, CloseDecidesTheModeAfreshAndHandsTheRecordBack)
{
    struct Case {
        const char* what;
        std::function<void(FileClass&)> edit;
        qint64 modeBefore;
        qint64 modeAfter;
    };
    // Close replaces the window's mode with one worked out from the record, here with no app
    // installed. Creator1 or XMP reading not detected gives 11, in any letter case. The versions
    // named defect keep their mode, saved down gives 6, no created version gives 5 and a
    // non-Illustrator document gives 10. Version 22.0.1 falls to the opening rule, 1.
    const Case cases[] = {
        {"Creator1 alone not detected, in other letter case",
         [](FileClass& r) { r.Creator1 = MyGlobal::kNotDetected().toLower(); }, 0, 11},
        {"XMP not detected wins over a defect version",
         [](FileClass& r) {
             r.XMP_CreatorTool = MyGlobal::kNotDetected();
             r.Determine_Created = QStringLiteral("22.0.0");
         },
         4, 11},
        {"defect created version keeps its mode", [](FileClass& r) { r.Determine_Created = QStringLiteral("22.0.0"); },
         4, 4},
        {"defect 25.3.1 keeps mode 0", [](FileClass& r) { r.Determine_Created = QStringLiteral("25.3.1"); }, 0, 0},
        {"other version: the opening rule decides (no Illustrator installed)",
         [](FileClass& r) { r.Determine_Created = QStringLiteral("22.0.1"); }, 4, 1},
        {"saved down",
         [](FileClass& r) {
             r.Determine_Created = QStringLiteral("24.0.0");
             r.IsSavedLowerVersion = true;
         },
         0, 6},
        {"Illustrator without a created version", [](FileClass& r) { r.Determine_Created.clear(); }, 0, 5},
        {"not an Illustrator document",
         [](FileClass& r) {
             r.IsIllustratorFile = false;
             r.Determine_Created = QStringLiteral("22.0.1");
         },
         0, 10},
    };
    for (const Case& c : cases) {
        FileClassPtr r = illustratorRecord(QStringLiteral("24.0.0"));
        c.edit(*r);
        r->InfoWindowMode = c.modeBefore;
        MoreInfoSheet* sheet = showSheetFor(r);
        ASSERT_NE(sheet, nullptr) << c.what;
        // The guarded pointer turns null once the sheet is deleted, which the deferred deletes
        // flushed next bring about.
        QPointer<MoreInfoSheet> alive(sheet);
        QTest::mouseClick(button(sheet, "PushButton1"), Qt::LeftButton);
        flushDeletes();
        EXPECT_TRUE(alive.isNull()) << c.what << ": the sheet is gone after Close";
        // The window still holds the very same shared record, with its mode changed in place.
        EXPECT_EQ(window->theFileClass, r) << c.what;
        EXPECT_EQ(r->InfoWindowMode, c.modeAfter) << c.what;
        TearDown();
    }
    // LogText stays empty across every case, so Close queues no document for opening.
    EXPECT_TRUE(IllustratorApp::LogText.isEmpty()) << "Close never queues";
}

TEST_F(MoreInfoSheetTest, CloseForARunningMatchingIllustratorSetsModeZeroAndQueuesNothing)
{
    // An app bundle for 24.0.0 is installed and running, and the catalogue is scanned so that
    // exactly one app is known.
    const QByteArray bundle =
        services.root.addIllustrator(QStringLiteral("Adobe Illustrator 2020"), QStringLiteral("24.0.0"));
    services.catalogue.processes.run(bundle, "Adobe Illustrator");
    IllustratorApp::getAppALL();
    ASSERT_EQ(IllustratorApp::AppClassALL.size(), 1);

    FileClassPtr r = illustratorRecord(QStringLiteral("24.0.0"));
    r->InfoWindowMode = 2;
    MoreInfoSheet* sheet = showSheetFor(r);
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(button(sheet, "PushButton1"), Qt::LeftButton);
    // Mode 2 becomes 0 because the running app matches the created version, yet Close neither
    // queues the file on that app nor calls the launcher.
    EXPECT_EQ(r->InfoWindowMode, 0);
    EXPECT_TRUE(IllustratorApp::AppClassALL.first()->OpenFilePaths.isEmpty());
    EXPECT_TRUE(services.catalogue.launcher.calls.isEmpty());
}

TEST_F(MoreInfoSheetTest, EscapeDoesNothingAndReturnPressesTheFocusedButtonElseClose)
{
    struct Case {
        const char* focus;
        const char* pressed;
    };
    // With focus on the list, the slider or a check box, Close stays the default; with focus on a
    // detect button, that button becomes the default for Return.
    const Case cases[] = {
        {"Listbox1", "PushButton1"},     {"Slider1", "PushButton1"},     {"CheckBoxVornMode", "PushButton1"},
        {"PushButton1", "PushButton1"}, {"DetectButton", "DetectButton"}, {"IgnoreButton", "IgnoreButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        FileClassPtr r = illustratorRecord(QStringLiteral("22.0.1"));
        MoreInfoSheet* sheet = showSheetFor(r);
        ASSERT_NE(sheet, nullptr);
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        button(sheet, "IgnoreButton")->setEnabled(true); // as after a detection cut off by the limit

        // Keys as the keyboard sends them: to the window, which hands them to its focus widget.
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(sheet->isVisible());
        // Escape leaves the sheet open and makes no decision, so the mode keeps its opening 0.
        EXPECT_EQ(r->InfoWindowMode, 0);

        QWidget* focus = sheet->findChild<QWidget*>(QLatin1String(c.focus));
        ASSERT_NE(focus, nullptr);
        focus->setFocus(Qt::TabFocusReason);
        for (const char* name : {"PushButton1", "DetectButton", "IgnoreButton"})
            EXPECT_EQ(button(sheet, name)->isDefault(), qstrcmp(name, c.pressed) == 0) << name << " looks default";

        // Return presses whichever button currently looks default.
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
        if (qstrcmp(c.pressed, "PushButton1") == 0) {
            EXPECT_EQ(currentSheet(), nullptr);
            // A 22.0.1 record with no app installed falls to the opening rule, mode 1.
            EXPECT_EQ(r->InfoWindowMode, 1) << "closed through the Close button's decision";
            continue;
        }
        EXPECT_EQ(currentSheet(), sheet);
        EXPECT_TRUE(sheet->isDetecting());
        const bool withoutLimit = qstrcmp(c.pressed, "IgnoreButton") == 0;
        // Detect starts Timer1 and the Ignore button starts Timer2; detection only begins when
        // that timer fires, one pass of the event loop later.
        EXPECT_TRUE((withoutLimit ? sheet->Timer2() : sheet->Timer1())->isActive());
        // Waits for detection to end before this case is torn down.
        ASSERT_TRUE(waitUntil([sheet] { return !sheet->isDetecting(); }));
        TearDown();
    }
}

TEST_F(MoreInfoSheetTest, TabWalksTheControlsInTheirKeyboardOrderAndLeavesTheList)
{
    for (const bool ignoreEnabled : {false, true}) {
        SCOPED_TRACE(ignoreEnabled ? "after a cut-off detection" : "as it opens");
        MoreInfoSheet* sheet = showSheetFor(illustratorRecord(QStringLiteral("24.0.0")));
        ASSERT_NE(sheet, nullptr);
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        button(sheet, "IgnoreButton")->setEnabled(ignoreEnabled);
        myListBox* l = list(sheet);
        // Row 2 is selected so the test can see that Tab leaves the list instead of moving its
        // selection.
        l->setListIndex(2);

        // A disabled Ignore button is skipped, and once enabled it comes right after the list;
        // SettingButton1 never appears because it takes no focus.
        QStringList order{"Listbox1", "Slider1", "CheckBoxSizeLimit", "CheckBoxVornMode", "DetectButton",
                          "PushButton1"};
        if (ignoreEnabled)
            order.insert(1, QStringLiteral("IgnoreButton"));
        EXPECT_EQ(focusCycle(l, Qt::Key_Tab).join(' '), order.join(' '));
        // Backtab from the list visits the same controls in reverse: for list, slider, check box
        // the expected order is list, check box, slider.
        QStringList backwards = order.mid(1);
        std::reverse(backwards.begin(), backwards.end());
        backwards.prepend(order.first());
        EXPECT_EQ(focusCycle(l, Qt::Key_Backtab).join(' '), backwards.join(' '));
        EXPECT_EQ(l->listIndex(), 2) << "no other row selected on the way";
        // No arrow keys were sent, so the slider and the check box keep their opening values.
        EXPECT_EQ(sheet->Slider1()->value(), 300);
        EXPECT_TRUE(sheet->CheckBoxVornMode()->isChecked());
        // done(0) ends the sheet without the Close button; flushing deferred deletes leaves no
        // sheet behind for the next pass.
        sheet->done(0);
        flushDeletes();
    }
}

TEST_F(MoreInfoSheetTest, ClosingAnyOtherWayStoresTheWidthAndBringsTheBubbleBackWithoutAHandBack)
{
    FileClassPtr r = illustratorRecord(QStringLiteral("22.0.1"));
    r->InfoWindowMode = 3;
    MoreInfoSheet* sheet = showSheetFor(r);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(window->attachedWindow(), nullptr) << "the bubble is closed while the sheet is open";
    // The preference is zeroed so that the write on close can be seen: it becomes the sheet's
    // width, 550.
    forPlefs::pMoreInfoSheetWidth = 0;
    sheet->close();
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(forPlefs::pMoreInfoSheetWidth, 550);
    EXPECT_EQ(r->InfoWindowMode, 3) << "no decision without the Close button";
    EXPECT_NE(window->attachedWindow(), nullptr) << "the window's bubble is shown again";
}

// The sheet has no close button, but a window manager may show one all the same: it does what the
// sheet's Close button does.
TEST_F(MoreInfoSheetTest, ACloseFromTheWindowManagerActsAsTheCloseButton)
{
    FileClassPtr r = illustratorRecord(QStringLiteral("22.0.1"));
    r->InfoWindowMode = 3;
    MoreInfoSheet* sheet = showSheetFor(r);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->windowHandle(), nullptr);
    QPointer<MoreInfoSheet> alive(sheet);
    // As the window system's close arrives: at the native window, which hands it on to the sheet.
    QCloseEvent close;
    QCoreApplication::sendEvent(sheet->windowHandle(), &close);
    flushDeletes();
    // The sheet may be deleted or only hidden; either way it is no longer the current sheet.
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_EQ(currentSheet(), nullptr);
    EXPECT_EQ(window->theFileClass, r);
    EXPECT_EQ(r->InfoWindowMode, 1) << "decided afresh, as the Close button decides";
}

TEST_F(MoreInfoSheetTest, IsNoTaskBarEntryOfItsOwn)
{
    MoreInfoSheet* sheet = showSheetFor(illustratorRecord(QStringLiteral("24.0.0")));
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(services.fakes.windows.keptOffTaskBar(sheet)) << "mapped with the skip states";
    EXPECT_FALSE(services.fakes.windows.keptOffTaskBar(window.get())) << "the window it is part of has its entry";
}

// A task switcher, a click or a pager may activate the window under the sheet: the sheet takes the
// activation, with the keyboard where it was in the sheet.
TEST_F(MoreInfoSheetTest, ActivatingTheWindowUnderTheSheetHandsTheKeyboardToTheSheet)
{
    MoreInfoSheet* sheet = showSheetFor(illustratorRecord(QStringLiteral("24.0.0")));
    ASSERT_NE(sheet, nullptr);
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    sheet->Slider1()->setFocus(Qt::TabFocusReason);

    // Activating the window below passes activation back to the sheet, which can take a few passes
    // of the event loop, hence the wait of up to two seconds.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == sheet; }, 2000));
    EXPECT_EQ(QApplication::focusWidget(), sheet->Slider1());
    // Down on the slider steps down by its single step of 10, from 300 to 290.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Down);
    EXPECT_EQ(sheet->Slider1()->value(), 290) << "the keys reach the sheet";
}

// Each bubble shown while it watches, with whether the sheet was on screen at that moment; and, as
// the sheet goes, the window manager hands the focus to none of our windows.
class SheetLeaving : public QObject {
public:
    // The filter is installed on the application, so it sees events for every object; the
    // destructor removes it again.
    explicit SheetLeaving(MoreInfoSheet* sheet) : sheet_(sheet) { qApp->installEventFilter(this); }
    ~SheetLeaving() override { qApp->removeEventFilter(this); }

    QList<bool> bubbleShownOverSheet;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // At each show of an object named InfoBubble, records whether the sheet was still visible;
        // a deleted sheet counts as not visible through the guarded pointer.
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("InfoBubble"))
            bubbleShownOverSheet.append(sheet_ && sheet_->isVisible());
        // When the sheet hides, no window is left active, as under a window manager that gives the
        // focus to none of our windows.
        if (event->type() == QEvent::Hide && watched == sheet_)
            QApplication::setActiveWindow(nullptr);
        // Returning false passes every event on to its target unchanged.
        return false;
    }

private:
    QPointer<MoreInfoSheet> sheet_;
};

TEST_F(MoreInfoSheetTest, AfterTheSheetTheWindowHoldsTheFocusAndItsBubbleCameOnlyAfterTheSheet)
{
    for (const bool byCloseButton : {true, false}) {
        SCOPED_TRACE(byCloseButton ? "Close button" : "closed otherwise");
        // The window is shown and exposed before the sheet opens over it, so there is a bubble for
        // the sheet to close.
        showWindow(illustratorRecord(QStringLiteral("22.0.0")));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        MoreInfoSheet* sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(window->attachedWindow(), nullptr);
        {
            // The watcher lives only in this block, so its filter is removed before the focus
            // checks below.
            SheetLeaving leaving(sheet);
            if (byCloseButton)
                QTest::mouseClick(button(sheet, "PushButton1"), Qt::LeftButton);
            else
                sheet->close();
            ASSERT_EQ(currentSheet(), nullptr);
            // A window mapped over the sheet may get the focus when the sheet goes.
            EXPECT_EQ(leaving.bubbleShownOverSheet, QList<bool>{false}) << "one bubble, shown after the sheet";
        }
        ASSERT_NE(window->attachedWindow(), nullptr);
        EXPECT_TRUE(window->attachedWindow()->isVisible());
        EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }, 1000))
            << "the info window takes the focus back";
        // Escape goes to the focused widget, or to the window itself if nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << "Escape cancels the window";
    }
}

} // namespace
