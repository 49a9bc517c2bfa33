/*
 * Tests the sheet's settings menu and the two things its items do with the shown record's info
 * list: Export, which asks a save panel for a name and writes the list there, and Copy To
 * Clipboard. The ExportTest fixture writes a small document into a temporary folder and shows a
 * hand-made record for it. It opens the menu by pressing the settings button and triggers an item
 * by its data tag. Most tests set services.savePanel.answer before choosing Export, then check the
 * requests recorded there, the file, the alerts in services.alerts and what standard error got.
 * Other tests install the toolkit's real file dialog or message boxes and answer them when they
 * appear.
 */
#include "SheetFixtures.h"
#include "SheetTestSupport.h"

#include "platform/linux/FileDialogSavePanel.h"
#include "support/AnsweredMessageBoxes.h"
#include "support/PermissionsObeyed.h"
#include "support/WhenShown.h"
#include "ui/moreinfo/SettingButton.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QWindow>

#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The system's own save panel, the toolkit's file dialog, for the life of the object.
struct DialogSavePanel {
    // The real file-dialog panel; it is declared before installed, so it exists when installed
    // takes its address.
    platform::FileDialogSavePanel panel;
    // Members are destroyed in reverse order, so the replaced services are put back before the
    // panel they point to is destroyed.
    platform::ScopedServices installed = replacedServices([this](platform::Services& set) { set.savePanel = &panel; });
};

// The fixture for every test below; each sheet shows a record for a document written into dir.
class ExportTest : public SheetTestBase {
protected:
    // A hand-made record shown in the sheet.
    MoreInfoSheet* sheetFor(const QString& name, const std::function<void(FileClass&)>& edit = {})
    {
        // The record starts as an Illustrator 22.0 file; the Decision lines in the first test come
        // from these fields.
        auto r = std::make_shared<FileClass>();
        // Tests later compare the document with exactly this header, to prove that an export never
        // wrote over it.
        r->File = SheetFixtures::writeDocument(dir, name, "%!PS-Adobe-3.0\n");
        r->Kind = QStringLiteral("Ai");
        r->IsIllustratorFile = true;
        r->AppName = QStringLiteral("Illustrator");
        r->XMP_CreatorTool = QStringLiteral("Adobe Illustrator CC 22.0 (Macintosh)");
        r->AI8_CreatorVersion = QStringLiteral("22.0.0");
        r->Creator1 = QStringLiteral("Adobe Illustrator(R) 22.0");
        r->Determine_Created = QStringLiteral("22.0.0");
        r->Determine_Saved = QStringLiteral("22.0");
        // The edit runs after the defaults, so a case can clear or override any of them.
        if (edit)
            edit(*r);
        return showSheetFor(r);
    }

    // Opens the settings menu with a plain click and lets `act` work on it while it is shown.
    // Answers whether a menu appeared. The menu runs its own loop inside the press, so the press
    // comes back only once the menu, and whatever its item started, is done.
    bool withSettingsMenu(MoreInfoSheet* sheet, const std::function<void(QMenu&)>& act)
    {
        // WhenShown runs the callback once the menu pops up, inside the menu's own loop. If act
        // leaves the menu open, it is closed here so that the press below can return.
        const WhenShown inMenu(popupWindow<QMenu>, [&](QMenu& menu) {
            act(menu);
            if (menu.isVisible())
                menu.close();
        });
        // Press and release land at (10, 10), inside the button; the press alone opens the menu
        // and runs its loop.
        QTest::mousePress(sheet->SettingButton1(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(sheet->SettingButton1(), Qt::LeftButton, {}, QPoint(10, 10));
        // acted() is false when no menu popped up, for example under a Command-click.
        return inMenu.acted();
    }

    // Finds a menu item by its data tag (1 is Export..., 2 is Copy To Clipboard) and answers null
    // when no item has the tag.
    static QAction* item(QMenu& menu, int tag)
    {
        for (QAction* a : menu.actions())
            if (a->data().toInt() == tag)
                return a;
        return nullptr;
    }

    // A failed ASSERT inside the callback returns from the callback only; withSettingsMenu then
    // closes the menu, so the test fails instead of hanging.
    void choose(MoreInfoSheet* sheet, int tag)
    {
        EXPECT_TRUE(withSettingsMenu(sheet, [tag](QMenu& menu) {
            QAction* a = item(menu, tag);
            ASSERT_NE(a, nullptr);
            ASSERT_TRUE(a->isEnabled());
            // Triggered after the menu's own loop has ended, as a click would.
            menu.setActiveAction(a);
            // Return triggers the active action and closes the menu, so the item's work runs as it
            // would after a click.
            QTest::keyClick(&menu, Qt::Key_Return);
        }));
    }

    // A failed open answers a marker instead of empty bytes, so a missing file never equals an
    // empty expectation.
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }

    // The two ways an export fails: the chosen name is the document's own, or the file cannot be
    // written (a regular file stands where its folder should be: tests run as root, so a read-only
    // folder would not stop the write).
    enum class Failure { OverTheDocument, WriteFails };

    // Makes the failure happen to the export chosen next; the name the save panel answers.
    QString failing(MoreInfoSheet* sheet, Failure failure)
    {
        // Choosing the document's own path is the first kind of failure; no file needs to be
        // prepared.
        if (failure == Failure::OverTheDocument)
            return services.savePanel.answer = sheet->myItem.path();
        const QString notAFolder = dir.filePath(QStringLiteral("plain"));
        QFile f(notAFolder);
        // One byte makes "plain" a regular file, so no path below it can be created.
        if (!f.open(QIODevice::WriteOnly) || f.write("x") != 1)
            ADD_FAILURE() << "cannot write " << notAFolder.toStdString();
        // The target path runs through the regular file, so the write fails whether or not the
        // test runs as root.
        return services.savePanel.answer = notAFolder + QStringLiteral("/list.txt");
    }

    // What the failure's alert says on standard error, up to the system's reason for a failed write.
    static QString saidOfFailure(Failure failure, const QString& target)
    {
        // Both texts end in the target's name and a full stop. For a refused overwrite the whole
        // line is known in advance.
        if (failure == Failure::OverTheDocument)
            return QStringLiteral("vornai: The list cannot be saved over the document itself. Choose another name. ")
                   + target + QStringLiteral(".");
        // For a failed write this is only the start of the line, because the system's reason
        // follows the trailing space.
        return QStringLiteral("vornai: The list could not be exported. ") + target + QStringLiteral(". ");
    }

    // Each test gets a fresh folder; sheetFor writes its document here and the tests create their
    // targets beside it.
    QTemporaryDir dir;
};

// The lines of this program's own words in what standard error got.
QStringList ownLines(const std::string& captured)
{
    // Splitting on '\n' alone keeps each line whole. Lines without the program's prefix come from
    // elsewhere and are dropped.
    QStringList lines = QString::fromStdString(captured).split(u'\n');
    lines.removeIf([](const QString& line) { return !line.startsWith(QStringLiteral("vornai: ")); });
    return lines;
}

// Three records differ only in their last value and their labels; each must give the exact list
// bytes.
TEST_F(ExportTest, TheTextIsTheListAndTheDecisionByteForByte)
{
    struct Case {
        const char* what;
        std::function<void(FileClass&)> edit;
        QByteArray expected;
    };
    // The ten lines common to all cases, each ending in a newline. Empty values still keep their
    // TAB, because more lines follow them.
    const QByteArray head = "Info\tValue\n"
                            "File Name\tposter.ai\n"
                            "Ai / EPS\tAi\n"
                            "Finder Info: Creator\t\n"
                            "Finder Info: File Type\t\n"
                            "Resource Fork: Created\t\n"
                            "Resource Fork: Saved\t\n"
                            "XMP: CreatorTool\tAdobe Illustrator CC 22.0 (Macintosh)\n"
                            "PostScript: AI8_CreatorVersion\t22.0.0\n"
                            "PostScript: Creator (1)\tAdobe Illustrator(R) 22.0\n";
    // Each case names what it shows, edits the default record and gives the full expected text.
    const Case cases[] = {
        {"last value empty: no TAB after its caption",
         {},
         head
             + "PostScript: Creator (2)\n\n----- Decision -----\n"
               "Created:\tIllustrator CC 2018 (22.0.0)\nSaved:\tIllustrator CC 2018 (22.0)"},
        {"last value set", [](FileClass& r) { r.Creator2 = QStringLiteral("Adobe Illustrator(R) 24.0"); },
         head
             + "PostScript: Creator (2)\tAdobe Illustrator(R) 24.0\n\n----- Decision -----\n"
               "Created:\tIllustrator CC 2018 (22.0.0)\nSaved:\tIllustrator CC 2018 (22.0)"},
        {"not Illustrator: empty labels end the text with a TAB",
         [](FileClass& r) {
             r.IsIllustratorFile = false;
             r.AppName.clear();
         },
         head + "PostScript: Creator (2)\n\n----- Decision -----\nCreated:\t\nSaved:\t"},
    };
    // One sheet per case; TearDown is called at the end of each iteration, so the next case starts
    // from a fresh fixture.
    for (const Case& c : cases) {
        MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"), c.edit);
        ASSERT_NE(sheet, nullptr);
        const QByteArray text = sheet->listText().toUtf8();
        EXPECT_EQ(text, c.expected) << c.what;
        // Ten head lines, the Creator (2) line, the blank line, the Decision header and Created:
        // each ends in '\n', for 14. The Saved line has no newline after it.
        EXPECT_EQ(text.count('\n'), 14) << c.what;
        // Lines end in LF only.
        EXPECT_FALSE(text.contains('\r'));
        TearDown();
    }
}

// The menu has two items, placed against the button and enabled only while a record is shown; with
// Command held, no menu opens.
TEST_F(ExportTest, MenuItemsAreEnabledOnlyWhileARecordIsShownAndCommandClickOpensNoMenu)
{
    MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
    ASSERT_NE(sheet, nullptr);
    // Room on the screen for the menu, so that it is not moved to fit.
    window->move(60, 40);
    sheet->move(10, 40);
    QPoint menuAt;
    bool enabled[2] = {false, false};
    EXPECT_TRUE(withSettingsMenu(sheet, [&](QMenu& menu) {
        // Exactly two items. A failure here returns from the callback before the tags are read.
        ASSERT_EQ(menu.actions().size(), 2);
        EXPECT_EQ(item(menu, 1)->text(), QStringLiteral("Export..."));
        EXPECT_EQ(item(menu, 2)->text(), QStringLiteral("Copy To Clipboard"));
        enabled[0] = item(menu, 1)->isEnabled();
        enabled[1] = item(menu, 2)->isEnabled();
        menuAt = menu.pos();
    }));
    EXPECT_TRUE(enabled[0]);
    EXPECT_TRUE(enabled[1]);
    // Placed by the button: under its bottom edge, 6 points left of it.
    EXPECT_EQ(menuAt, sheet->SettingButton1()->mapToGlobal(QPoint(-6, 20)));

    // After the display is reset no record is shown, and both items must be disabled.
    sheet->ResetDisplay();
    EXPECT_TRUE(withSettingsMenu(sheet, [&](QMenu& menu) {
        enabled[0] = item(menu, 1)->isEnabled();
        enabled[1] = item(menu, 2)->isEnabled();
    }));
    EXPECT_FALSE(enabled[0]);
    EXPECT_FALSE(enabled[1]);

    // The fake key state reports Command held, so the press must open no menu at all.
    services.keys.command = true;
    EXPECT_FALSE(withSettingsMenu(sheet, [](QMenu&) {}));
}

// The chosen name is full of shell characters; the export must write exactly that file and must
// run nothing.
TEST_F(ExportTest, ExportWritesTheTextNextToTheDocumentUnderAChosenHostileName)
{
    MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
    ASSERT_NE(sheet, nullptr);
    // Quotes, $(), backticks, a semicolon and a backslash all stay part of one file name.
    const QString target =
        dir.filePath(QStringLiteral("a b \"$(touch pwned)\" `touch pwned2`; touch pwned3 'x'\\.txt"));
    services.savePanel.answer = target;
    choose(sheet, 1);
    // Exactly one question is asked of the save panel, and it carries what the sheet proposes.
    ASSERT_EQ(services.savePanel.requests.size(), 1);
    const platform::SaveRequest& asked = services.savePanel.requests.first();
    EXPECT_EQ(asked.suggestedName, QStringLiteral("poster.ai_FileInfo.txt"));
    EXPECT_EQ(QDir(asked.startFolder), QDir(dir.path()));
    EXPECT_EQ(asked.typeFilters, (QStringList{QStringLiteral("Text (*.txt *.TXT)"), QStringLiteral("All files (*)")}));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("txt"));
    // The file holds the same UTF-8 bytes that listText() gives.
    EXPECT_EQ(readAll(target), sheet->listText().toUtf8());
    // If any of the name's pieces had run as a command, a file would appear in the temporary
    // folder or in the working folder.
    for (const char* name : {"pwned", "pwned2", "pwned3"}) {
        EXPECT_FALSE(QFile::exists(dir.filePath(QLatin1String(name))));
        EXPECT_FALSE(QFile::exists(QDir::current().filePath(QLatin1String(name))));
    }
    // The extended attribute is read back into a zeroed 64-byte buffer; n is its length.
    char value[64] = {};
    const ssize_t n =
        ::getxattr(QFile::encodeName(target).constData(), "user.com.apple.TextEncoding", value, sizeof value);
    // A negative n means the file system does not keep user attributes, so this check is skipped
    // instead of failed.
    if (n < 0)
        std::cout << "the file system keeps no user attributes: the encoding mark is not checked\n";
    else
        EXPECT_EQ(QByteArray(value, int(n)), QByteArray("utf-8;134217984"));
    // A successful export raises no alert.
    EXPECT_TRUE(services.alerts.alerts.isEmpty());

    // An existing file is replaced.
    QFile::remove(target);
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'o'));
    }
    choose(sheet, 1);
    EXPECT_EQ(readAll(target), sheet->listText().toUtf8());
}

// With the document's folder removed, the panel gets no start folder, and cancelling writes
// nothing and says nothing.
TEST_F(ExportTest, ProposesTheDefaultPlaceWhenTheDocumentsFolderIsGone)
{
    MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QDir(dir.path()).removeRecursively());
    // An empty answer stands for the user cancelling the panel.
    services.savePanel.answer.clear(); // cancelled
    choose(sheet, 1);
    ASSERT_EQ(services.savePanel.requests.size(), 1);
    EXPECT_EQ(services.savePanel.requests.first().suggestedName, QStringLiteral("poster.ai_FileInfo.txt"));
    // An empty start folder lets the panel choose its own place.
    EXPECT_TRUE(services.savePanel.requests.first().startFolder.isEmpty());
    EXPECT_TRUE(services.alerts.alerts.isEmpty()) << "cancelling says nothing";
}

// A write below a regular file must fail with one caution and leave no partial or temporary file
// behind.
TEST_F(ExportTest, AFailedWriteShowsAnAlertAndLeavesNoFile)
{
    MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
    ASSERT_NE(sheet, nullptr);
    // Tests run as root, so a read-only folder would not stop the write: a regular file stands
    // where the folder should be.
    const QString notAFolder = dir.filePath(QStringLiteral("plain"));
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString target = notAFolder + QStringLiteral("/list.txt");
    services.savePanel.answer = target;
    choose(sheet, 1);
    ASSERT_EQ(services.alerts.alerts.size(), 1);
    EXPECT_EQ(services.alerts.alerts.first().icon, platform::AlertIcon::Caution);
    EXPECT_TRUE(services.alerts.alerts.first().explanation.contains(target));
    // Neither the target nor anything beside it appears, and the blocking file keeps its single
    // byte.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(readAll(notAFolder), QByteArray("x"));
    // Hidden files are listed too, so a leftover temporary file would show up in this list.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList({"plain", "poster.ai"})) << left.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(sheet->isVisible()) << "the sheet stays usable";
}

// A failed export is told as every alert is: its words on standard error, and a caution on the sheet
// where someone can answer it. Where nobody can (offscreen), no alert is shown and nothing waits.
TEST_F(ExportTest, AFailureIsSaidOnStandardErrorAndShownOnTheSheetOnlyWhereItCanBeAnswered)
{
    // Four runs: each failure kind, with and without someone able to answer the alert.
    for (const Failure failure : {Failure::OverTheDocument, Failure::WriteFails}) {
        for (const bool answerable : {true, false}) {
            SCOPED_TRACE(testing::Message() << (failure == Failure::OverTheDocument ? "over the document" : "write fails")
                                            << (answerable ? "" : ", nobody to answer"));
            MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
            ASSERT_NE(sheet, nullptr);
            // Alerts from the previous run are cleared, so the counts below refer to this run
            // only.
            services.alerts.alerts.clear();
            services.alerts.answerable = answerable;
            const QString target = failing(sheet, failure);

            // Capture starts just before the export, so only what the export prints is checked.
            testing::internal::CaptureStderr();
            choose(sheet, 1);
            const QStringList said = ownLines(testing::internal::GetCapturedStderr());

            // Exactly one line with the program's prefix, whether or not an alert is also shown.
            ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
            const QString expected = saidOfFailure(failure, target);
            if (failure == Failure::OverTheDocument)
                EXPECT_EQ(said.first(), expected);
            else
                EXPECT_TRUE(said.first().startsWith(expected) && said.first().size() > expected.size() + 1)
                    << said.first().toStdString() << "\nthe system's reason follows the name";
            // Neither failure changes the document.
            EXPECT_EQ(readAll(sheet->myItem.path()), QByteArray("%!PS-Adobe-3.0\n"));
            EXPECT_TRUE(sheet->isVisible()) << "the sheet stays usable";

            // Where the alert cannot be answered, the words on standard error are the only report.
            if (!answerable) {
                EXPECT_TRUE(services.alerts.alerts.isEmpty());
            } else {
                ASSERT_EQ(services.alerts.alerts.size(), 1);
                const platform::AlertRequest& alert = services.alerts.alerts.first();
                EXPECT_EQ(alert.icon, platform::AlertIcon::Caution);
                EXPECT_EQ(alert.message, failure == Failure::OverTheDocument
                                             ? QStringLiteral("The list cannot be saved over the document itself. "
                                                              "Choose another name.")
                                             : QStringLiteral("The list could not be exported."));
                EXPECT_TRUE(alert.explanation.startsWith(target)) << alert.explanation.toStdString();
                EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
                // Escape maps to button 0, the only button, OK.
                EXPECT_EQ(alert.escapeButton, 0);
                EXPECT_EQ(alert.parent, sheet) << "attached to the sheet";
            }
            TearDown();
        }
    }
}

// Where nobody can answer, nothing comes up that would wait for an answer: neither the system's
// boxes, which cannot be answered offscreen, nor a box of the export's own where no alerts are
// installed at all.
TEST_F(ExportTest, NoBoxWaitsForAnAnswerWhereNobodyCanGiveOne)
{
    // The toolkit's message boxes, which are added as a row only where they cannot be answered.
    platform::MessageBoxAlertSink systemBoxes;
    struct Row {
        const char* what;
        platform::AlertSink* alerts;
    };
    // A null sink means no alerts are installed at all; the export must then not fall back on a
    // box of its own.
    QList<Row> rows{{"no alerts installed", nullptr}};
    // Only offscreen can nobody answer the system's boxes.
    if (!systemBoxes.canBeAnswered())
        rows.append({"the system's boxes", &systemBoxes});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The alert sink is replaced for this row only and is put back when the iteration ends.
        const platform::ScopedServices installed =
            replacedServices([&row](platform::Services& set) { set.alerts = row.alerts; });
        MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
        ASSERT_NE(sheet, nullptr);
        // A refused overwrite gives a failure without touching the file system.
        const QString target = failing(sheet, Failure::OverTheDocument);
        // A box that comes up anyway is closed, so that the test goes on to fail rather than hang.
        const WhenShown box(modalWindow<QMessageBox>, [](QMessageBox& shown) { shown.done(0); });
        testing::internal::CaptureStderr();
        choose(sheet, 1);
        const QStringList said = ownLines(testing::internal::GetCapturedStderr());
        EXPECT_FALSE(box.acted()) << "a box waited for an answer nobody can give";
        // Even with no box, the failure is still said once on standard error.
        EXPECT_EQ(said, QStringList{saidOfFailure(Failure::OverTheDocument, target)});
        TearDown();
    }
}

// With the system's boxes, the failure is the caution it always was, attached to the sheet: the
// window manager keeps it over the sheet and hands the keyboard back to the sheet once it is answered
// (headless, no window manager does), where the sheet's focus still is.
TEST_F(ExportTest, TheSystemsCautionBelongsToTheSheetWhichKeepsItsFocusBehindIt)
{
    // Real message boxes; the test answers each one with Return as it comes up.
    AnsweredMessageBoxes boxes;
    const platform::ScopedServices installed =
        replacedServices([&boxes](platform::Services& set) { set.alerts = &boxes; });
    MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
    ASSERT_NE(sheet, nullptr);
    // The sheet must be active and the slider focused before the export, so that focus afterwards
    // can be compared.
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    sheet->Slider1()->setFocus(Qt::TabFocusReason);
    const QString target = failing(sheet, Failure::WriteFails);

    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString text;
    QString explanation;
    QStringList captions;
    QWidget* owner = nullptr;
    const QWindow* transientFor = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    // Records the box's icon, texts, buttons, owner, transient parent and modality, then presses
    // Return to close it.
    const WhenShown answer(modalWindow<QMessageBox>, [&](QMessageBox& box) {
        icon = box.icon();
        text = box.text();
        explanation = box.informativeText();
        for (QAbstractButton* b : box.buttons())
            captions.append(b->text());
        owner = box.parentWidget();
        transientFor = box.windowHandle() ? box.windowHandle()->transientParent() : nullptr;
        modality = box.windowModality();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    testing::internal::CaptureStderr();
    choose(sheet, 1);
    const QStringList said = ownLines(testing::internal::GetCapturedStderr());
    ASSERT_TRUE(answer.acted()) << "no caution came up";
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(text, QStringLiteral("The list could not be exported."));
    // The path comes first, on its own line, and the system's reason follows.
    EXPECT_TRUE(explanation.startsWith(target + QStringLiteral("\n"))) << explanation.toStdString();
    EXPECT_EQ(captions, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(owner, sheet);
    EXPECT_EQ(transientFor, sheet->windowHandle());
    // Window-modal, so only the sheet's window is blocked while the caution is up.
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_EQ(said.size(), 1) << "said on standard error as well";
    EXPECT_TRUE(sheet->isVisible());
    // After the caution is answered, focus is still on the slider.
    EXPECT_EQ(sheet->focusWidget(), sheet->Slider1());
}

// The folder cannot be written but the file in it can, so the export must overwrite the file in
// place.
TEST_F(ExportTest, AWritableFileInAFolderThatCannotBeWrittenIsReplaced)
{
    MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
    ASSERT_NE(sheet, nullptr);
    const QString folder = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString target = folder + QStringLiteral("/list.txt");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'o'));
    }
    // Read and execute only, for owner and group: no new entry can be created in the folder.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    services.savePanel.answer = target;
    {
        // While obeyed is active, permission checks apply to this process even as root.
        PermissionsObeyed obeyed;
        if (!obeyed.active()) {
            // Write permission is put back before skipping, so the temporary folder can still be
            // removed.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            GTEST_SKIP() << "root's permission override cannot be dropped here";
        }
        // No temporary file can be made beside the target: the save falls back on writing it directly.
        ASSERT_FALSE(QFile(folder + QStringLiteral("/probe")).open(QIODevice::WriteOnly));
        choose(sheet, 1);
    }
    // Write permission comes back before the checks, so cleanup works even if an expectation
    // fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(services.alerts.alerts.isEmpty());
    EXPECT_EQ(readAll(target), sheet->listText().toUtf8());
    // Only the target remains: no probe and no temporary file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"list.txt"});
}

// The document path and a symlink to it are both refused, each with one alert, and the document
// stays unchanged.
TEST_F(ExportTest, TheDocumentItselfIsNeverWrittenOver)
{
    MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
    ASSERT_NE(sheet, nullptr);
    const QString document = sheet->myItem.path();
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    // The link resolves to the document, so a check by name alone would miss it.
    ASSERT_TRUE(QFile::link(document, link));
    for (const QString& chosen : {document, link}) {
        // Cleared on each pass, so each choice must raise exactly one alert of its own.
        services.alerts.alerts.clear();
        services.savePanel.answer = chosen;
        choose(sheet, 1);
        EXPECT_EQ(readAll(document), QByteArray("%!PS-Adobe-3.0\n")) << chosen.toStdString();
        EXPECT_EQ(services.alerts.alerts.size(), 1) << chosen.toStdString();
    }
}

// A Japanese file name must reach the clipboard and the exported file as the same UTF-8 bytes.
TEST_F(ExportTest, CopyPutsTheSameBytesOnTheClipboard)
{
    MoreInfoSheet* sheet = sheetFor(QString::fromUtf8("ポスター.ai"));
    ASSERT_NE(sheet, nullptr);
    // The clipboard is set to other text first, so a copy that does nothing cannot pass.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    choose(sheet, 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toUtf8(), sheet->listText().toUtf8());

    const QString target = dir.filePath(QStringLiteral("copy.txt"));
    services.savePanel.answer = target;
    choose(sheet, 1);
    // The export and the clipboard hold identical bytes.
    EXPECT_EQ(readAll(target), QGuiApplication::clipboard()->text().toUtf8());
}

// With the real file dialog, the folder and name field start at the document's place and proposed
// name.
TEST_F(ExportTest, TheSaveDialogStartsNextToTheDocumentWithTheProposedName)
{
    const DialogSavePanel dialogs;
    MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
    ASSERT_NE(sheet, nullptr);
    const QString target = dir.filePath(QStringLiteral("chosen.txt"));
    QString directory;
    QString nameField;
    const WhenShown answer(modalWindow<QFileDialog>, [&](QFileDialog& dialog) {
        directory = dialog.directory().absolutePath();
        // The toolkit's own dialog names its name field "fileNameEdit"; without that field the
        // test fails and rejects the dialog so as not to hang.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            ADD_FAILURE() << "the dialog has no name field";
            dialog.reject();
            return;
        }
        nameField = edit->text();
        // The user types another name and confirms.
        edit->setText(QStringLiteral("chosen.txt"));
        // The accept is queued, so it runs from the dialog's loop after this callback has
        // returned.
        QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
    });
    choose(sheet, 1);
    ASSERT_TRUE(answer.acted()) << "no save dialog came up";
    EXPECT_EQ(QDir(directory), QDir(dir.path()));
    EXPECT_EQ(nameField, QStringLiteral("poster.ai_FileInfo.txt"));
    EXPECT_EQ(readAll(target), sheet->listText().toUtf8());
}

// The save dialog belongs to the sheet: the window manager keeps it over the sheet and, when it
// closes, the sheet has the keyboard again where it was, even where the window manager hands the
// focus to no window (as here, headless).
TEST_F(ExportTest, TheSaveDialogBelongsToTheSheetWhichHasTheKeyboardBackAfterIt)
{
    // The real dialog is installed once for both runs: one cancelled with Escape, one saved.
    const DialogSavePanel dialogs;
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "Escape");
        MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
        ASSERT_NE(sheet, nullptr);
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        // Focus is placed on the slider so it can be checked after the dialog is gone.
        sheet->Slider1()->setFocus(Qt::TabFocusReason);

        QWidget* owner = nullptr;
        const QWindow* transientFor = nullptr;
        bool modal = false;
        const QString target = dir.filePath(QStringLiteral("list.txt"));
        const WhenShown answer(modalWindow<QFileDialog>, [&](QFileDialog& dialog) {
            owner = dialog.parentWidget();
            transientFor = dialog.windowHandle() ? dialog.windowHandle()->transientParent() : nullptr;
            modal = dialog.isModal();
            if (save)
                dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(target);
            QTest::keyClick(&dialog, save ? Qt::Key_Return : Qt::Key_Escape);
        });
        choose(sheet, 1);
        ASSERT_TRUE(answer.acted()) << "no save dialog came up";
        EXPECT_EQ(owner, sheet);
        EXPECT_EQ(transientFor, sheet->windowHandle());
        EXPECT_TRUE(modal);
        // The file exists only after the saving run.
        EXPECT_EQ(QFile::exists(target), save);
        // Waits up to 2000 ms for the sheet to become the active window again.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == sheet; }, 2000));
        EXPECT_EQ(QApplication::focusWidget(), sheet->Slider1());
        const int limit = sheet->Slider1()->value();
        // One Down key is sent to the focused window and is expected to lower the slider by 10,
        // which shows that keys reach the sheet.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Down);
        EXPECT_EQ(sheet->Slider1()->value(), limit - 10) << "the keys reach the sheet";
        TearDown();
    }
}

// In Japanese, the dialog's filters and buttons and the overwrite question use the toolkit's
// Japanese text.
TEST_F(ExportTest, InJapaneseTheSaveDialogItsFiltersAndItsOverwriteQuestionAreJapanese)
{
    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("ja"));
    ASSERT_TRUE(LocalizedCatalogue::installToolkitTranslations()) << "the toolkit's Japanese is not installed";
    // The destructor restores English even when an ASSERT ends the test early.
    struct BackToEnglish {
        ~BackToEnglish()
        {
            LocalizedCatalogue::setCurrentLanguage(QStringLiteral("en"));
            LocalizedCatalogue::installToolkitTranslations();
        }
    } backToEnglish;
    const DialogSavePanel dialogs;

    MoreInfoSheet* sheet = sheetFor(QStringLiteral("poster.ai"));
    ASSERT_NE(sheet, nullptr);
    const QString target = dir.filePath(QStringLiteral("chosen.txt"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("older list\n");
    }

    QStringList filters;
    QStringList buttons;
    QString question;
    QStringList questionButtons;
    // Answers the overwrite question once it is up.
    const WhenShown confirm(modalWindow<QMessageBox>, [&](QMessageBox& box) {
        question = box.text();
        for (QAbstractButton* b : box.buttons())
            questionButtons.append(b->text());
        if (QAbstractButton* yes = box.button(QMessageBox::Yes))
            yes->click();
        else
            box.reject();
    });
    const WhenShown answer(modalWindow<QFileDialog>, [&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        // Button captions are collected from the dialog's button box, if there is one.
        if (auto* box = dialog.findChild<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
                buttons.append(b->text());
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) {
            ADD_FAILURE() << "the dialog has no name field";
            dialog.reject();
            return;
        }
        edit->setText(QStringLiteral("chosen.txt"));
        // Queued, so the dialog accepts from its own loop; the overwrite question comes up then.
        QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
    });
    choose(sheet, 1);
    ASSERT_TRUE(answer.acted()) << "no save dialog came up";
    EXPECT_TRUE(confirm.acted()) << "no question about replacing the file came up";

    EXPECT_EQ(filters,
              (QStringList{QString::fromUtf8("テキスト (*.txt *.TXT)"), QString::fromUtf8("すべてのファイル (*)")}));
    // Sorting makes the comparison independent of the platform's button order.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QString::fromUtf8("キャンセル"), QString::fromUtf8("保存(&S)")}));
    // The question begins with the chosen file's name.
    EXPECT_TRUE(question.startsWith(QStringLiteral("chosen.txt"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QString::fromUtf8("既に存在します"))) << question.toStdString();
    questionButtons.sort();
    EXPECT_EQ(questionButtons, (QStringList{QString::fromUtf8("いいえ(&N)"), QString::fromUtf8("はい(&Y)")}));
    // Replacing was confirmed: the list took the older file's place.
    EXPECT_EQ(readAll(target), sheet->listText().toUtf8());
}

} // namespace
