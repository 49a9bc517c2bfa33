// The list of installed versions: rows, the rows allowed to open, the pre-selection and the buttons.
#include "support/world/TestWorld.h"

#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "ui/widgets/myListBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Column 1's tag holds, for each row, whether the row may open the document; the result lists
// those flags in row order.
QList<bool> openableRows(myListBox* list)
{
    QList<bool> rows;
    for (int r = 0; r < list->ListCount(); ++r)
        rows.append(list->cellTag(r, 1).toBool());
    return rows;
}

// Whether the list draws the row's text grey.
bool drawnGrey(myListBox* list, int row)
{
    // The 4×4 image is only there to give the painter a target. runCellTextPaint writes the text
    // colour into the colour argument, and grey is exactly (153, 153, 153).
    QImage scratch(4, 4, QImage::Format_ARGB32);
    QPainter g(&scratch);
    QColor colour(Qt::black);
    list->runCellTextPaint(g, QSize(4, 4), row, 0, 0, 0, colour);
    return colour == QColor(153, 153, 153);
}

TEST(VersionList, RowsShowFolderVersionStatusIconAndRecord)
{
    TestWorld env;
    const QByteArray v24 = env.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.4.1"));
    env.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.3.1"));
    const QByteArray v26 = env.addIllustrator(QStringLiteral("2022"), QStringLiteral("26.0.1"));
    env.rescan();
    // The first registered version is marked to start, which gives row 0 the "will boot" status.
    IllustratorApp::willBootAppClass.append(IllustratorApp::AppClassALL.at(0));
    env.setRunning(v26, true);

    auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1")));
    myListBox* list = listOf(window.get());
    // Rows appear in the order the versions were added.
    EXPECT_EQ(rowsOf(list), (QList<QStringList>{{"Adobe Illustrator 2020", "24.4.1", "will boot"},
                                                {"Adobe Illustrator 2021", "25.3.1", ""},
                                                {"Adobe Illustrator 2022", "26.0.1", "booted"}}));
    // Column 0's tag carries the application entry that the row stands for.
    EXPECT_EQ(list->cellTag(2, 0).value<IllustratorApp::AppClassPtr>(), IllustratorApp::AppClassALL.at(2));
    EXPECT_TRUE(IllustratorApp::AppClassALL.at(2)->isbooted) << "the fill refreshed the running state";
    EXPECT_FALSE(list->rowPicture(0).isNull());
    EXPECT_EQ(list->columnAlignment(1), Qt::AlignCenter);
    EXPECT_EQ(list->columnAlignment(2), Qt::AlignCenter);
    // The row whose version equals the document's created version, 25.3.1, is pre-selected.
    EXPECT_EQ(list->listIndex(), 1);
    // Rows that may not open the document are drawn grey; the selected row is not.
    EXPECT_TRUE(drawnGrey(list, 0));
    EXPECT_FALSE(drawnGrey(list, 1));
    EXPECT_TRUE(drawnGrey(list, 2));

    // A click on a row that may not open the document; it is no longer grey while selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 0)).center());
    EXPECT_EQ(list->listIndex(), 0);
    EXPECT_FALSE(drawnGrey(list, 0));
    EXPECT_TRUE(drawnGrey(list, 2));
    // Open stays disabled because row 0 may not open a document created in 25.3.1.
    EXPECT_FALSE(control<QPushButton>(window.get(), "OpenButton")->isEnabled());

    // Running and marked to start: "booted" wins.
    env.setRunning(v24, true);
    // The list is refilled for the same created version so that the new running state is read.
    window->setListAppALLIllustrator(QStringLiteral("25.3.1"));
    EXPECT_EQ(list->cell(0, 2), QStringLiteral("booted"));
}

// Each case installs the listed versions, sets the higher and lower options, and checks which rows
// may open the document and which row is pre-selected. For example, with majors 21 to 25, created
// 24.1.0, saved 22.0.0 and lower allowed, the rows for 22, 23 and 24 may open; allowing higher
// adds 25. In these cases a row is pre-selected only when an installed version equals the created
// one, the later one when two are equal, and never for 22.0.0.
TEST(VersionList, RowsAllowedToOpenFollowTheOptions)
{
    struct Case {
        const char* what;
        QStringList installed;
        QString created;
        QString saved;
        bool higher;
        bool lower;
        QList<bool> openable;
        int selected;
    };
    const QStringList threeVersions{"24.4.1", "25.3.1", "26.0.1"};
    const QStringList fiveMajors{"21.0.0", "22.0.0", "23.0.0", "24.0.0", "25.0.0"};
    const Case cases[] = {
        {"matching major only", threeVersions, "25.3.1", "", false, false, {false, true, false}, 1},
        {"higher allowed", threeVersions, "25.3.1", "", true, false, {false, true, true}, 1},
        {"saved version allowed", fiveMajors, "24.1.0", "22.0.0", false, true, {false, true, true, true, false}, -1},
        {"saved and higher", fiveMajors, "24.1.0", "22.0.0", true, true, {false, true, true, true, true}, -1},
        {"no saved version", fiveMajors, "24.1.0", "", false, true, {false, false, false, true, false}, -1},
        {"created below every installed", {"17.0.0", "18.0.0"}, "16.0.0", "", false, false, {true, true}, -1},
        {"no created version", {"17.0.0", "18.0.0"}, "", "", false, false, {true, true}, -1},
        {"22.0.0 is never selected", {"21.0.0", "22.0.0"}, "22.0.0", "", false, false, {false, true}, -1},
        {"25.3.1 is selected", {"25.3.1"}, "25.3.1", "", false, false, {true}, 0},
        {"the later of two equal versions", {"25.3.1", "25.3.1"}, "25.3.1", "", false, false, {true, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld env;
        int n = 0;
        for (const QString& version : c.installed)
            env.addIllustrator(QString::number(n++), version);
        env.rescan();
        forPlefs::pAllowOpeningInHigherVersion = c.higher;
        forPlefs::pAllowedToOpenInLowerVersion = c.lower;
        auto window = env.open(env.illustratorDocument(c.created, c.saved), true, false);
        myListBox* list = listOf(window.get());
        EXPECT_EQ(openableRows(list), c.openable);
        EXPECT_EQ(list->listIndex(), c.selected);
        for (int r = 0; r < list->ListCount(); ++r) {
            // The selected row is skipped because selection removes the grey, whatever the row's
            // openable flag.
            if (r != c.selected) {
                EXPECT_EQ(drawnGrey(list, r), !c.openable.at(r)) << "row " << r;
            }
        }
        // With nothing selected, Open is disabled and keeps its plain label.
        if (c.selected == -1) {
            EXPECT_FALSE(control<QPushButton>(window.get(), "OpenButton")->isEnabled());
            EXPECT_EQ(control<QPushButton>(window.get(), "OpenButton")->text(), QStringLiteral("Open"));
        }
    }
}

// With no Illustrator installed the list is empty and nothing is selected; for a document of kind
// 10 the list is empty even with an Illustrator installed, and both buttons are disabled.
TEST(VersionList, NoListWithoutAnInstalledIllustratorOrForAnotherKindOfDocument)
{
    TestWorld env;
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0"), QString(), 1), true, false);
    EXPECT_EQ(listOf(window.get())->ListCount(), 0);
    EXPECT_EQ(listOf(window.get())->listIndex(), -1);

    env.addIllustrator(QStringLiteral("24.0.0"));
    env.rescan();
    auto other = env.open(env.otherDocument(10), true, false);
    EXPECT_EQ(listOf(other.get())->ListCount(), 0);
    EXPECT_FALSE(control<QPushButton>(other.get(), "OpenButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(other.get(), "QuitButton")->isEnabled());
}

TEST(VersionList, ButtonStatesFollowTheSelectedRowInBothLanguages)
{
    // Rows: 0 24.4.1 marked to start, 1 25.3.1 idle, 2 26.0.1 running, 3 27.0.0 running and marked.
    struct Case {
        const char* lang;
        int row;
        bool higher;
        bool activateQuit;
        bool openEnabled;
        QString openText;
        bool openSmall;
        bool quitEnabled;
        QString quitText;
        bool quitSmall;
        bool quitDefault;
    };
    const QString open = QStringLiteral("Open"), quit = QStringLiteral("Quit");
    const QString jaOpen = QStringLiteral("@open"), jaQuit = QStringLiteral("@quit"),
                  jaCancelBoot = QStringLiteral("@cb");
    // In the cases, 25.3.1, 26.0.1 and 27.0.0 are labelled 2021, 2022 and 2023 on the buttons. A
    // small font, pixel size 12, is expected on the English "Open with" label and on the Japanese
    // cancel-boot label.
    const Case cases[] = {
        {"en", -1, false, false, false, open, false, false, quit, false, false},
        {"en", 1, false, false, true, "Open with 2021", true, false, quit, false, false},
        {"en", 0, false, false, false, open, false, true, "Cancel Boot", false, false},
        {"en", 2, false, false, false, open, false, true, "Quit 2022", false, false},
        {"en", 2, true, false, true, "Open with 2022", true, true, "Quit 2022", false, false},
        {"en", 3, true, false, true, "Open with 2023", true, true, "Quit 2023", false, false},
        {"en", 2, false, true, false, open, false, true, "Quit 2022", false, true},
        {"en", 1, false, true, true, "Open with 2021", true, false, quit, false, false},
        {"ja", 1, false, false, true, "2021 で開く", false, false, jaQuit, false, false},
        {"ja", 0, false, false, false, jaOpen, false, true, jaCancelBoot, true, false},
        {"ja", 2, true, false, true, "2022 で開く", false, true, "2022 を終了", false, false},
        {"ja", 2, false, true, false, jaOpen, false, true, "2022 を終了", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lang << " row " << c.row << " higher " << c.higher << " quit active "
                                        << c.activateQuit);
        TestWorld env;
        LocalizedCatalogue::setCurrentLanguage(QString::fromUtf8(c.lang));
        env.addIllustrator(QStringLiteral("24.4.1"));
        env.addIllustrator(QStringLiteral("25.3.1"));
        const QByteArray v26 = env.addIllustrator(QStringLiteral("26.0.1"));
        const QByteArray v27 = env.addIllustrator(QStringLiteral("27.0.0"));
        env.rescan();
        // The assignment replaces the whole to-start list with rows 0 and 3.
        IllustratorApp::willBootAppClass = {IllustratorApp::AppClassALL.at(0), IllustratorApp::AppClassALL.at(3)};
        env.setRunning(v26, true);
        env.setRunning(v27, true);
        forPlefs::pAllowOpeningInHigherVersion = c.higher;
        forPlefs::pActivateTheQuitButton = c.activateQuit;
        auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1")), true, false);
        // The selection is set directly, with -1 clearing it, instead of clicking.
        listOf(window.get())->setListIndex(c.row);

        // Placeholders stand for texts that come from the catalogue, so those cases compare
        // against the current language's strings.
        const auto expand = [](const QString& text) {
            if (text == QLatin1String("@open"))
                return Localized::kOpen();
            if (text == QLatin1String("@quit"))
                return LocalizedMenu::kQuit();
            if (text == QLatin1String("@cb"))
                return Localized::kCancelBoot();
            return text;
        };
        auto* openButton = control<QPushButton>(window.get(), "OpenButton");
        auto* quitButton = control<QPushButton>(window.get(), "QuitButton");
        EXPECT_EQ(openButton->isEnabled(), c.openEnabled);
        EXPECT_EQ(openButton->text(), expand(c.openText));
        EXPECT_EQ(openButton->font().pixelSize() == 12, c.openSmall);
        EXPECT_EQ(quitButton->isEnabled(), c.quitEnabled);
        EXPECT_EQ(quitButton->text(), expand(c.quitText));
        EXPECT_EQ(quitButton->font().pixelSize() == 12, c.quitSmall);
        EXPECT_EQ(quitButton->isDefault(), c.quitDefault);
        // Exactly one of the two buttons is the default in every case.
        EXPECT_EQ(openButton->isDefault(), !c.quitDefault);
    }
}

TEST(VersionList, ReturnPressesTheDefaultButton)
{
    TestWorld env;
    const QByteArray v26 = env.addIllustrator(QStringLiteral("26.0.1"));
    env.rescan();
    env.setRunning(v26, true);
    // With the option set and the running 26.0.1 pre-selected, Quit becomes the default button.
    forPlefs::pActivateTheQuitButton = true;
    auto window = env.open(env.illustratorDocument(QStringLiteral("26.0.1")));
    auto* quitButton = control<QPushButton>(window.get(), "QuitButton");
    ASSERT_TRUE(quitButton->isDefault());
    // Return pressed in the list goes to the default button, so the quitter should record the
    // running version's id.
    QTest::keyClick(listOf(window.get()), Qt::Key_Return);
    EXPECT_EQ(env.catalogue.quitter.calls, QList<QByteArray>{v26}) << "Return quit the running version";
    // After the quit wait ends, the window is expected to stay open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isWaitingForQuit(); }, 2000));
    EXPECT_TRUE(window->isVisible());
}

// Every Photoshop row may open the document, and of the two running ones the later row, index 1,
// is pre-selected; its button labels use 2021.
TEST(VersionList, PhotoshopRowsAreAllOpenableAndTheLastRunningOneIsSelected)
{
    TestWorld env;
    const QByteArray ps1 = env.addPhotoshop(QStringLiteral("Adobe Photoshop 2020"), QStringLiteral("21.0.0"));
    const QByteArray ps2 = env.addPhotoshop(QStringLiteral("Adobe Photoshop 2021"), QStringLiteral("22.0.0"));
    env.addPhotoshop(QStringLiteral("Adobe Photoshop 2022"), QStringLiteral("23.0.0"));
    env.addIllustrator(QStringLiteral("25.3.1"));
    env.rescan();
    env.setRunning(ps1, true);
    env.setRunning(ps2, true);

    auto window = env.open(env.photoshopDocument(), true, false);
    myListBox* list = listOf(window.get());
    ASSERT_EQ(list->ListCount(), 3);
    EXPECT_EQ(rowsOf(list).at(1), (QStringList{"Adobe Photoshop 2021", "22.0.0", "booted"}));
    EXPECT_EQ(openableRows(list), (QList<bool>{true, true, true}));
    EXPECT_EQ(list->listIndex(), 1);
    auto* openButton = control<QPushButton>(window.get(), "OpenButton");
    EXPECT_EQ(openButton->text(), QStringLiteral("Open with 2021"));
    EXPECT_EQ(control<QPushButton>(window.get(), "QuitButton")->text(), QStringLiteral("Quit 2021"));
    for (int r : {0, 2})
        EXPECT_FALSE(drawnGrey(list, r));

    // Either opening option rebuilds the Photoshop list, the last running row selected again.
    list->setListIndex(2);
    auto* box1 = control<QCheckBox>(window.get(), "CheckBox1");
    box1->setChecked(true);
    EXPECT_EQ(list->listIndex(), 1);
    EXPECT_TRUE(forPlefs::pAllowOpeningInHigherVersion);

    env.setRunning(ps1, false);
    env.setRunning(ps2, false);
    window->setListAppALLPhotoshop();
    // Once nothing is running, the rebuilt list has no pre-selection.
    EXPECT_EQ(list->listIndex(), -1);
}

TEST(VersionList, OptionsTakeEffectAtOnce)
{
    TestWorld env;
    env.addIllustrator(QStringLiteral("24.4.1"));
    env.addIllustrator(QStringLiteral("25.3.1"));
    const QByteArray v26 = env.addIllustrator(QStringLiteral("26.0.1"));
    env.rescan();
    env.setRunning(v26, true);
    auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1")));
    myListBox* list = listOf(window.get());
    // Only the matching major is openable before any option is ticked.
    ASSERT_EQ(openableRows(list), (QList<bool>{false, true, false}));

    control<QCheckBox>(window.get(), "CheckBox1")->setChecked(true);
    EXPECT_EQ(openableRows(list), (QList<bool>{false, true, true}));
    EXPECT_TRUE(forPlefs::pAllowOpeningInHigherVersion);

    // The third option changes the default button without refilling the list.
    list->setListIndex(2);
    auto* quitButton = control<QPushButton>(window.get(), "QuitButton");
    EXPECT_FALSE(quitButton->isDefault());
    // The process-read count is taken so that an unchanged count afterwards shows the list was not
    // refilled.
    const int reads = env.catalogue.processes.calls;
    control<QCheckBox>(window.get(), "CheckBox3")->setChecked(true);
    EXPECT_TRUE(quitButton->isDefault());
    EXPECT_TRUE(forPlefs::pActivateTheQuitButton);
    EXPECT_EQ(env.catalogue.processes.calls, reads) << "not refilled";
    // The selection survives because the list was not rebuilt.
    EXPECT_EQ(list->listIndex(), 2);
    control<QCheckBox>(window.get(), "CheckBox3")->setChecked(false);
    EXPECT_FALSE(quitButton->isDefault());
    EXPECT_TRUE(control<QPushButton>(window.get(), "OpenButton")->isDefault());
}

TEST(VersionList, SavedVersionOptionTakesEffectAtOnce)
{
    TestWorld env;
    for (const char* version : {"21.0.0", "22.0.0", "23.0.0", "24.0.0"})
        env.addIllustrator(QString::fromUtf8(version));
    env.rescan();
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0"), QStringLiteral("22.0.0")));
    myListBox* list = listOf(window.get());
    // With created 24.0.0 and the lower option off, only the 24 row may open.
    ASSERT_EQ(openableRows(list), (QList<bool>{false, false, false, true}));

    control<QCheckBox>(window.get(), "CheckBox2")->setChecked(true);
    EXPECT_TRUE(forPlefs::pAllowedToOpenInLowerVersion);
    // Allowing the saved version opens rows 22 to 24, and row 1 stops being grey at once.
    EXPECT_EQ(openableRows(list), (QList<bool>{false, true, true, true}));
    EXPECT_FALSE(drawnGrey(list, 1));

    control<QCheckBox>(window.get(), "CheckBox2")->setChecked(false);
    EXPECT_FALSE(forPlefs::pAllowedToOpenInLowerVersion);
    // Unticking the option restores the single openable row.
    EXPECT_EQ(openableRows(list), (QList<bool>{false, false, false, true}));
}

} // namespace
