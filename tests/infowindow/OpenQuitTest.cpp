// Opening, quitting and cancelling from the info window.
#include "support/AnsweredMessageBoxes.h"
#include "support/WhenShown.h"
#include "support/world/TestWorld.h"

#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "platform/Services.h"
#include "platform/linux/MessageBoxAlertSink.h"
#include "ui/widgets/myListBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Gives the centre of a row's first cell in viewport coordinates, the frame the QTest mouse calls
// on the viewport expect.
QPoint rowCentre(myListBox* list, int row)
{
    return list->visualItemRect(list->item(row, 0)).center();
}

// Runs check on the first message box that shows, from a timer of this scope (no leak, no wait).
class BoxWatch {
public:
    // A message box's exec blocks the test in a nested event loop, and only timer events reach the
    // code then. So the watcher scans the top-level widgets every 10 ms and passes the first
    // visible QMessageBox to check. The timer is a member, so polling ends when the watcher leaves
    // scope.
    explicit BoxWatch(std::function<void(QMessageBox*)> check)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this, check] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    // The timer stops before check runs, so a later box, or a second tick while
                    // check is still running, never reaches check a second time.
                    poll_.stop();
                    check(box);
                    return;
                }
            }
        });
        poll_.start(10);
    }

private:
    QTimer poll_;
};

// QMessageBox keeps its buttons in role order, so sorting by x gives the order seen on screen.
QList<QPushButton*> buttonsLeftToRight(QMessageBox* box)
{
    QList<QPushButton*> buttons;
    for (QAbstractButton* b : box->buttons())
        buttons.append(qobject_cast<QPushButton*>(b));
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

void clickOpen(InfoWindow* window)
{
    // The button is found by object name, so this works for any InfoWindow without reaching into
    // its members.
    QTest::mouseClick(control<QPushButton>(window, "OpenButton"), Qt::LeftButton);
}

TEST(OpenFromWindow, QueuesThePathAndLogsALineWithoutWarning)
{
    struct Case {
        const char* what;
        bool chosenRuns;
        bool otherRuns;
    };
    // The chosen version 25.3.1 either runs or does not. No warning comes when it runs, even with
    // 24.4.1 also running, nor when nothing runs; either way the path is queued, one line is
    // logged and the window closes.
    const Case cases[] = {
        {"the chosen version runs", true, true},
        {"nothing else runs", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld env;
        const QByteArray v24 = env.addIllustrator(QStringLiteral("24.4.1"));
        const QByteArray v25 = env.addIllustrator(QStringLiteral("25.3.1"));
        env.rescan();
        env.setRunning(v25, c.chosenRuns);
        env.setRunning(v24, c.otherRuns);
        auto record = env.illustratorDocument(QStringLiteral("25.3.1"), QString(), 0, QStringLiteral("My Doc.ai"));
        auto window = env.open(record);
        clickOpen(window.get());

        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(env.fakes.alerts.alerts.isEmpty());
        // The test takes entry 1 of AppClassALL as the 25.3.1 version, the second one added.
        const auto& chosen = IllustratorApp::AppClassALL.at(1);
        EXPECT_EQ(chosen->OpenFilePaths, QList<QByteArray>{record->File.nativePath()}) << "the plain path";
        EXPECT_TRUE(IllustratorApp::willBootAppClass.isEmpty());
        // One log line is expected: a timestamp, the version's display name and number, the
        // document's path, and the created and saved versions. The saved field is empty here, and
        // the line ends with a single newline.
        const QRegularExpression line(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\| Illustrator 2021 \\(25\\.3\\.1\\) \\| ")
            + QRegularExpression::escape(record->File.path()) + QStringLiteral(" \\(created:25\\.3\\.1 saved:\\)\n$"));
        EXPECT_TRUE(line.match(IllustratorApp::LogText).hasMatch()) << IllustratorApp::LogText.toStdString();
        // Queueing leaves the launcher untouched; the existing message says when the version is
        // started.
        EXPECT_TRUE(env.catalogue.launcher.calls.isEmpty()) << "the shell starts the version at the end of its run";
    }
}

TEST(OpenFromWindow, WarningAboutAnotherRunningMajorVersionHasThreeAnswers)
{
    // Each Answer value is the index of its button in the alert's button list, and that index is
    // what the fake alert sink returns.
    enum Answer { NotBoot = 0, QuitVorn = 1, Ignore = 2 };
    struct Case {
        Answer answer;
        bool windowOpen;
        bool queued;
        bool willBoot;
        bool quit;
    };
    // "Not Boot" keeps the window open and queues nothing. Quitting closes the window and makes
    // exactly one quit request. Ignoring queues and logs the path and marks the version to boot.
    const Case cases[] = {
        {NotBoot, true, false, false, false},
        {QuitVorn, false, false, false, true},
        {Ignore, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        TestWorld env;
        const QByteArray v24 = env.addIllustrator(QStringLiteral("24.4.1"));
        env.addIllustrator(QStringLiteral("25.3.1"));
        env.rescan();
        env.setRunning(v24, true);
        auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1"), QString(), 4));
        // The record is opened with mode 4, and the test expects that mode to show an attached
        // window before Open is pressed.
        ASSERT_NE(window->attachedWindow(), nullptr);
        bool bubbleWhileAsking = true;
        // onAlert runs while the alert is up, so it catches whether the attached window still
        // existed at that moment.
        env.fakes.alerts.onAlert = [&](const platform::AlertRequest&) {
            bubbleWhileAsking = window->attachedWindow() != nullptr;
        };
        env.fakes.alerts.answers = {int(c.answer)};
        clickOpen(window.get());

        ASSERT_EQ(env.fakes.alerts.alerts.size(), 1);
        const platform::AlertRequest& alert = env.fakes.alerts.alerts.first();
        EXPECT_EQ(alert.icon, platform::AlertIcon::Caution);
        EXPECT_EQ(alert.message, QStringLiteral("State to boot multiple Illustrator to continue."));
        EXPECT_EQ(alert.explanation, QStringLiteral("Illustrator to start should keep only one as much as possible."));
        EXPECT_EQ(alert.buttons, (QStringList{"Not Boot", "Quit Vorn Ai", "Ignore warning"}));
        // Escape maps to button 0, "Not Boot", the harmless answer.
        EXPECT_EQ(alert.escapeButton, 0) << "Escape keeps the window open";
        EXPECT_EQ(alert.parent, window.get());
        EXPECT_FALSE(bubbleWhileAsking) << "the bubble is closed while the warning asks";

        const auto& chosen = IllustratorApp::AppClassALL.at(1);
        EXPECT_EQ(window->isVisible(), c.windowOpen);
        EXPECT_EQ(!chosen->OpenFilePaths.isEmpty(), c.queued);
        EXPECT_EQ(!IllustratorApp::LogText.isEmpty(), c.queued);
        EXPECT_EQ(IllustratorApp::willBootAppClass.contains(chosen), c.willBoot);
        EXPECT_EQ(Globals::quitRequested(), c.quit);
        EXPECT_EQ(env.fakes.app.quitRequests.size(), c.quit ? 1 : 0);
        if (c.windowOpen) {
            EXPECT_NE(window->attachedWindow(), nullptr) << "the bubble is back";
        }

        // Once a version is in willBootAppClass, a later document for it is queued without a
        // second alert, and row 1's status column reads "will boot".
        if (c.willBoot) {
            // The next document for that version is queued without asking again.
            auto next =
                env.open(env.illustratorDocument(QStringLiteral("25.3.1"), QString(), 4, QStringLiteral("Second.ai")));
            EXPECT_EQ(listOf(next.get())->cell(1, 2), QStringLiteral("will boot"));
            clickOpen(next.get());
            EXPECT_EQ(env.fakes.alerts.alerts.size(), 1);
            EXPECT_EQ(chosen->OpenFilePaths.size(), 2);
        }
    }
}

TEST(OpenFromWindow, TheWarningOnScreenSaysVornAiAndSetsQuitApart)
{
    TestWorld env;
    const QByteArray v24 = env.addIllustrator(QStringLiteral("24.4.1"));
    env.addIllustrator(QStringLiteral("25.3.1"));
    env.rescan();
    env.setRunning(v24, true);
    // The real message-box sink replaces the fake for this test, so an actual QMessageBox appears
    // for BoxWatch to inspect and dismiss.
    platform::MessageBoxAlertSink sink;
    platform::Services real = platform::services();
    real.alerts = &sink;
    platform::ScopedServices installed(real);
    auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1"), QString(), 4));

    QString title;
    QStringList leftToRight;
    QString defaultCaption;
    int quitGap = 0;
    int harmlessGap = 0;
    BoxWatch watch([&](QMessageBox* box) {
        title = box->windowTitle();
        const QList<QPushButton*> buttons = buttonsLeftToRight(box);
        for (QPushButton* b : buttons)
            leftToRight.append(b->text());
        defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
        if (buttons.size() == 3) {
            // Each gap runs from one button's right edge to the next button's left edge. The quit
            // button, leftmost, must stand more than 20 pixels further off than the gap between
            // the two harmless buttons.
            quitGap = buttons.at(1)->x() - buttons.at(0)->geometry().right();
            harmlessGap = buttons.at(2)->x() - buttons.at(1)->geometry().right();
        }
        QTest::keyClick(box, Qt::Key_Escape);
    });
    clickOpen(window.get());

    EXPECT_EQ(title, QStringLiteral("Vorn Ai"));
    // The on-screen order differs from the order of the alert's buttons, where "Not Boot" comes
    // first.
    EXPECT_EQ(leftToRight, (QStringList{"Quit Vorn Ai", "Not Boot", "Ignore warning"}));
    EXPECT_EQ(defaultCaption, QStringLiteral("Not Boot"));
    EXPECT_GT(quitGap, harmlessGap + 20) << "quitting stands apart from the two harmless choices";
    // Escape is "Not Boot": the window stays, nothing is queued.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(IllustratorApp::AppClassALL.at(1)->OpenFilePaths.isEmpty());
    EXPECT_TRUE(IllustratorApp::willBootAppClass.isEmpty());
}

TEST(OpenFromWindow, EveryAlertOfTheSinkIsTitledVornAi)
{
    TestWorld env;
    AnsweredMessageBoxes sink;
    // The two ways the test sink shows a box. Each call blocks until the watcher clicks the box's
    // first button.
    const std::function<void()> entries[] = {
        [&] { sink.showAlert(platform::AlertRequest{}); },
        [&] { sink.showMessage(QStringLiteral("RegEx Error")); },
    };
    for (const auto& entry : entries) {
        QString title;
        // Each pass needs a fresh watcher, since a watcher stops after the first box it handles.
        BoxWatch watch([&](QMessageBox* box) {
            title = box->windowTitle();
            box->buttons().first()->click();
        });
        entry();
        EXPECT_EQ(title, QStringLiteral("Vorn Ai"));
    }
}

TEST(OpenFromWindow, QuitVornAiThatFailsStillEndsTheWindowWithoutQueueing)
{
    TestWorld env;
    const QByteArray v24 = env.addIllustrator(QStringLiteral("24.4.1"));
    env.addIllustrator(QStringLiteral("25.3.1"));
    env.rescan();
    env.setRunning(v24, true);
    // With the fake app's throwFirst set and the quit answer chosen, the window must still close
    // and nothing be queued.
    env.fakes.app.throwFirst = 2;
    env.fakes.alerts.answers = {1};
    auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1"), QString(), 4));
    clickOpen(window.get());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(IllustratorApp::AppClassALL.at(1)->OpenFilePaths.isEmpty());
    EXPECT_TRUE(IllustratorApp::willBootAppClass.isEmpty());
}

TEST(OpenFromWindow, DoubleClickOpensWhenOpenIsEnabledOrCommandIsHeld)
{
    enum Where { Openable, NotOpenable, Nowhere };
    struct Case {
        bool command;
        Where where;
        bool queued;
    };
    // Row 1 is the version the document was created with and may open it; row 0 may not. Holding
    // Command lets row 0 open too. A double-click below the rows never opens, and the window hides
    // exactly when something was queued.
    const Case cases[] = {
        {false, Openable, true}, {false, NotOpenable, false}, {true, NotOpenable, true},
        {false, Nowhere, false}, {true, Nowhere, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " where " << int(c.where));
        TestWorld env;
        env.addIllustrator(QStringLiteral("24.4.1"));
        env.addIllustrator(QStringLiteral("25.3.1"));
        env.rescan();
        env.fakes.keys.command = c.command;
        auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1")));
        myListBox* list = listOf(window.get());
        QPoint at;
        if (c.where == Nowhere) {
            // With no selection, a double-click on empty space has no row to fall back on.
            list->setListIndex(-1);
            // Five pixels above the viewport's bottom edge lies below the two rows.
            at = QPoint(10, list->viewport()->height() - 5);
        } else {
            at = rowCentre(list, c.where == Openable ? 1 : 0);
        }
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);

        // The row number also picks the AppClassALL entry, as the test expects list rows and
        // entries in the same order.
        const int row = c.where == Openable ? 1 : 0;
        const bool queued = !IllustratorApp::AppClassALL.at(row)->OpenFilePaths.isEmpty();
        EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(window->isVisible(), !c.queued);
    }
}

TEST(OpenFromWindow, CtrlDoubleClickOnTheSelectedRowQueuesEvenWhereOpenIsDisabled)
{
    TestWorld env;
    env.addIllustrator(QStringLiteral("24.4.1"));
    env.addIllustrator(QStringLiteral("25.3.1"));
    env.rescan();
    auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1")));
    myListBox* list = listOf(window.get());
    // The user selects the row that may not open the document and sees Open greyed.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    ASSERT_EQ(list->listIndex(), 0);
    ASSERT_FALSE(control<QPushButton>(window.get(), "OpenButton")->isEnabled());

    // A double-click as the window system delivers it: press, release, press, with Ctrl held.
    env.fakes.keys.command = true;
    // The event goes to the window handle, not the viewport, so the point is mapped into window
    // coordinates first.
    const QPoint at = list->viewport()->mapTo(window.get(), rowCentre(list, 0));
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::ControlModifier, at);

    // Entry 0, the row under the cursor, gets the path even though Open was disabled for it; entry
    // 1 gets nothing.
    EXPECT_EQ(IllustratorApp::AppClassALL.at(0)->OpenFilePaths.size(), 1);
    EXPECT_TRUE(IllustratorApp::AppClassALL.at(1)->OpenFilePaths.isEmpty());
    EXPECT_FALSE(window->isVisible());
}

TEST(OpenFromWindow, CancelClosesWithoutQueueing)
{
    TestWorld env;
    env.addIllustrator(QStringLiteral("25.3.1"));
    env.rescan();
    auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1")));
    // With one version installed, the window opens with row 0 already selected.
    ASSERT_EQ(listOf(window.get())->listIndex(), 0);
    QTest::mouseClick(control<QPushButton>(window.get(), "CancelButton"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Cancel also clears the selection, and nothing is queued or logged.
    EXPECT_EQ(listOf(window.get())->listIndex(), -1);
    EXPECT_TRUE(IllustratorApp::AppClassALL.first()->OpenFilePaths.isEmpty());
    EXPECT_TRUE(IllustratorApp::LogText.isEmpty());
}

// A document of the other application family goes straight to the launcher with its path and is
// not queued or logged. With the launcher set to fail as not executable, one alert names the
// application bundle.
TEST(OpenFromWindow, PhotoshopDocumentOpensAtOnceAndAFailedStartIsShown)
{
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        TestWorld env;
        const QByteArray ps = env.addPhotoshop(QStringLiteral("Adobe Photoshop 2021"), QStringLiteral("22.0.0"));
        env.rescan();
        env.setRunning(ps, true);
        if (fails) {
            env.catalogue.launcher.result.ok = false;
            env.catalogue.launcher.result.failure = platform::LaunchResult::Failure::NotExecutable;
        }
        auto record = env.photoshopDocument();
        auto window = env.open(record);
        clickOpen(window.get());

        ASSERT_EQ(env.catalogue.launcher.calls.size(), 1);
        EXPECT_EQ(env.catalogue.launcher.calls.first().documents, QList<QByteArray>{record->File.nativePath()});
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(IllustratorApp::LogText.isEmpty());
        if (fails) {
            ASSERT_EQ(env.fakes.alerts.alerts.size(), 1);
            EXPECT_TRUE(env.fakes.alerts.alerts.first().message.contains(QStringLiteral("Adobe Photoshop 2021.app")));
            EXPECT_EQ(env.fakes.alerts.alerts.first().explanation,
                      QStringLiteral("The application's program may not be executed."));
        } else {
            EXPECT_TRUE(env.fakes.alerts.alerts.isEmpty());
        }
    }
}

TEST(QuitFromWindow, CancelBootDropsTheQueuedDocumentsAndKeepsTheWindowOpen)
{
    TestWorld env;
    env.addIllustrator(QStringLiteral("24.4.1"));
    env.addIllustrator(QStringLiteral("25.3.1"));
    env.rescan();
    // Entry 0 is marked to boot with two queued paths before the window opens, so selecting its
    // row turns Quit into "Cancel Boot".
    const auto marked = IllustratorApp::AppClassALL.at(0);
    marked->OpenFilePaths = {"/tmp/a.ai", "/tmp/b.ai"};
    IllustratorApp::willBootAppClass.append(marked);
    auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1")));
    myListBox* list = listOf(window.get());
    list->setListIndex(0);
    auto* quit = control<QPushButton>(window.get(), "QuitButton");
    ASSERT_EQ(quit->text(), QStringLiteral("Cancel Boot"));
    QTest::mouseClick(quit, Qt::LeftButton);

    EXPECT_TRUE(marked->OpenFilePaths.isEmpty());
    EXPECT_TRUE(IllustratorApp::willBootAppClass.isEmpty());
    EXPECT_EQ(list->cell(0, 2), QString());
    // After the list is refilled, the selection returns to row 1 rather than staying on the row
    // clicked.
    EXPECT_EQ(list->listIndex(), 1) << "refilled, the created version selected again";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(env.catalogue.quitter.calls.isEmpty());
}

TEST(QuitFromWindow, WaitsInStepsUntilTheVersionHasGone)
{
    struct Case {
        const char* what;
        int stopsAfter;   // waits before the version is gone; -1 never
        bool quitterAsks; // whether any process could be asked to quit
        bool runsAtClick; // still running when Quit is pressed
        int waits;
        bool runningAfter;
    };
    // waits counts the process reads made while the window waits for the quit. The version is gone
    // after stopsAfter reads, or never when -1. When no process can be asked, or the version
    // already stopped before the click, no wait happens and the quitter is not called.
    const Case cases[] = {
        {"gone after three waits", 3, true, true, 3, false},
        {"never goes", -1, true, true, 11, true},
        {"nothing could be asked", -1, false, true, 0, true},
        {"already gone", 0, true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld env;
        const QByteArray v25 = env.addIllustrator(QStringLiteral("25.3.1"));
        env.rescan();
        env.setRunning(v25, true);
        // The fake quitter leaves the process running, so only onRead decides when the version
        // goes away.
        env.catalogue.quitter.stops = false;
        if (!c.quitterAsks)
            env.catalogue.quitter.table = nullptr;
        auto window = env.open(env.illustratorDocument(QStringLiteral("25.3.1")));
        auto* quit = control<QPushButton>(window.get(), "QuitButton");
        ASSERT_EQ(quit->text(), QStringLiteral("Quit 2021"));
        if (!c.runsAtClick)
            env.setRunning(v25, false);

        int waits = 0;
        bool wheelAlwaysShown = true;
        bool controlsAlwaysDisabled = true;
        // Runs on every read of the process list. Reads outside the wait are ignored, and each
        // counted read also checks that the wheel shows and every control is disabled.
        env.catalogue.processes.onRead = [&] {
            if (!window->isWaitingForQuit())
                return;
            ++waits;
            wheelAlwaysShown &= control<QWidget>(window.get(), "ProgressWheel1")->isVisible();
            controlsAlwaysDisabled &= !control<QWidget>(window.get(), "CancelButton")->isEnabled()
                                      && !control<QWidget>(window.get(), "OpenButton")->isEnabled()
                                      && !control<QWidget>(window.get(), "QuitButton")->isEnabled()
                                      && !listOf(window.get())->isEnabled();
            // Reaching the stopsAfter-th read takes the version off the running list, so the next
            // check sees it gone.
            if (waits == c.stopsAfter)
                env.setRunning(v25, false);
        };
        QTest::mouseClick(quit, Qt::LeftButton);
        if (window->isWaitingForQuit()) {
            // Escape and a close by the window manager are held off while waiting.
            QTest::keyClick(window.get(), Qt::Key_Escape);
            window->close();
            EXPECT_TRUE(window->isVisible());
        }
        // waitFor lets the event loop run until the wait ends. An assertion failure here means the
        // wait never finished.
        ASSERT_TRUE(waitFor([&] { return !window->isWaitingForQuit(); }));

        EXPECT_EQ(waits, c.waits);
        EXPECT_TRUE(wheelAlwaysShown);
        EXPECT_TRUE(controlsAlwaysDisabled);
        EXPECT_FALSE(control<QWidget>(window.get(), "ProgressWheel1")->isVisible());
        EXPECT_TRUE(control<QWidget>(window.get(), "CancelButton")->isEnabled());
        EXPECT_EQ(env.catalogue.quitter.calls.size(), c.runsAtClick ? 1 : 0);
        // The status column shows "booted" only while the version still runs, and Quit stays
        // enabled only then.
        EXPECT_EQ(listOf(window.get())->cell(0, 2), c.runningAfter ? QStringLiteral("booted") : QString());
        EXPECT_EQ(quit->isEnabled(), c.runningAfter);
        EXPECT_TRUE(window->isVisible());
        if (c.runsAtClick) {
            EXPECT_GE(env.fakes.app.bringToFrontCount, 1);
        }
    }
}

// The document's version 25.2.0 is not installed. Row 1 is 24.4.1, which is running, so quitting
// it should end mode 4 unless 23.0.0 still runs.
TEST(QuitFromWindow, QuittingTheOtherMajorVersionEndsModeFour)
{
    for (bool anotherStillRuns : {false, true}) {
        SCOPED_TRACE(anotherStillRuns);
        TestWorld env;
        const QByteArray v23 = env.addIllustrator(QStringLiteral("23.0.0"));
        const QByteArray v24 = env.addIllustrator(QStringLiteral("24.4.1"));
        env.addIllustrator(QStringLiteral("25.3.1"));
        env.rescan();
        env.setRunning(v24, true);
        env.setRunning(v23, anotherStillRuns);
        auto record = env.illustratorDocument(QStringLiteral("25.2.0"), QString(), 4);
        auto window = env.open(record);
        ASSERT_NE(window->attachedWindow(), nullptr);
        listOf(window.get())->setListIndex(1);
        QTest::mouseClick(control<QPushButton>(window.get(), "QuitButton"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !window->isWaitingForQuit(); }));

        // Only the selected version is asked to quit, even when 23.0.0 also runs.
        EXPECT_EQ(env.catalogue.quitter.calls, QList<QByteArray>{v24});
        EXPECT_EQ(record->InfoWindowMode, anotherStillRuns ? 4 : 0);
        EXPECT_EQ(window->attachedWindow() != nullptr, anotherStillRuns);
        // Running the attached window again must not bring the bubble back once the mode has
        // dropped to 0.
        window->runAttachedWindow();
        EXPECT_EQ(window->attachedWindow() != nullptr, anotherStillRuns) << "mode 0 shows no bubble";
    }
}

TEST(QuitFromWindow, PhotoshopIsQuitAndTheListRefilled)
{
    TestWorld env;
    const QByteArray ps = env.addPhotoshop(QStringLiteral("Adobe Photoshop 2021"), QStringLiteral("22.0.0"));
    env.rescan();
    env.setRunning(ps, true);
    auto window = env.open(env.photoshopDocument());
    QTest::mouseClick(control<QPushButton>(window.get(), "QuitButton"), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !window->isWaitingForQuit(); }));
    EXPECT_EQ(env.catalogue.quitter.calls, QList<QByteArray>{ps});
    // The refill clears the status column and leaves no row selected.
    EXPECT_EQ(listOf(window.get())->cell(0, 2), QString());
    EXPECT_EQ(listOf(window.get())->listIndex(), -1);
}

TEST(InfoWindowLife, ShowModalReturnsWhenTheWindowCloses)
{
    TestWorld env;
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0"), QString(), 3), true, false);
    bool wasModal = false;
    const auto shown = [&]() -> QWidget* { return window.get(); };
    // ShowModal blocks, so the answer runs once the window shows. It checks that the window is the
    // active modal widget, then presses Cancel to end the modal loop.
    const WhenShown answer(shown, [&](QWidget* modal) {
        wasModal = QApplication::activeModalWidget() == modal;
        QTest::mouseClick(control<QPushButton>(modal, "CancelButton"), Qt::LeftButton);
    });
    window->ShowModal();
    EXPECT_TRUE(answer.acted());
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(window->isVisible());
}

TEST(InfoWindowLife, MoreInfoCallsTheInstalledOpener)
{
    TestWorld env;
    auto window = env.open(env.illustratorDocument(QStringLiteral("24.0.0")));
    auto* more = control<QPushButton>(window.get(), "MoreButton");
    // With no opener installed, the button does nothing and the window stays open.
    QTest::mouseClick(more, Qt::LeftButton); // nothing installed: nothing happens
    EXPECT_TRUE(window->isVisible());

    InfoWindow* opened = nullptr;
    // The installed opener receives the window it was pressed in.
    InfoWindow::setMoreInfoOpener([&](InfoWindow& w) { opened = &w; });
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_EQ(opened, window.get());
}

} // namespace
