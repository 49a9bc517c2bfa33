#include "platform/linux/LinuxServices.h"
#include "support/AnsweredMessageBoxes.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QScreen>
#include <QTemporaryDir>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <sys/stat.h>
#include <utility>

namespace {

// Runs check on the message box as soon as it is up, from the box's own modal loop.
void whenBoxShows(std::function<void(QMessageBox*)> check)
{
    // The timer belongs to the application, so it goes at the latest with it; no callback holds
    // itself alive.
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, check = std::move(check)] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                poll->stop();
                poll->deleteLater();
                check(box);
                return;
            }
        }
    });
    poll->start();
}

QList<QPushButton*> buttonsLeftToRight(QMessageBox* box)
{
    QList<QPushButton*> buttons;
    for (QAbstractButton* b : box->buttons())
        buttons.append(qobject_cast<QPushButton*>(b));
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    return buttons;
}

TEST(MessageBoxAlertSink, ShowsTheButtonsInOrderAndAnswersTheOnePressed)
{
    fakes::ScopedFakes fakes;
    QStringList events;
    fakes.app.events = &events;
    platform::MessageBoxAlertSink sink;

    platform::AlertRequest request;
    request.icon = platform::AlertIcon::Stop;
    request.message = "Line one\rLine two <b>x</b>";
    request.explanation = "More\r\ntext";
    request.buttons = {"Not Boot", "Ignore warning", "Quit Vorn Ai"};
    request.escapeButton = 2;

    QStringList captions;
    QString text, informative;
    QString defaultCaption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    platform::TitleButtons titleButtons = platform::TitleButton::Minimize;
    whenBoxShows([&](QMessageBox* box) {
        events.append("shown");
        titleButtons = fakes.windows.titleBars.value(box, platform::TitleButton::Minimize);
        for (QPushButton* b : buttonsLeftToRight(box))
            captions.append(b->text());
        text = box->text();
        informative = box->informativeText();
        icon = box->icon();
        defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
        buttonsLeftToRight(box).at(1)->click();
    });
    EXPECT_EQ(sink.showAlert(request), 1);
    EXPECT_EQ(titleButtons, platform::TitleButtons(platform::TitleButton::Close)) << "a close button only";
    EXPECT_EQ(captions, request.buttons);
    EXPECT_EQ(defaultCaption, "Not Boot");
    EXPECT_EQ(text, "Line one\nLine two <b>x</b>");
    EXPECT_EQ(informative, "More\ntext");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(events, (QStringList{"front", "shown"}));
}

TEST(MessageBoxAlertSink, EscapeAnswersTheEscapeButton)
{
    fakes::ScopedFakes fakes;
    platform::MessageBoxAlertSink sink;
    platform::AlertRequest request;
    request.buttons = {"OK", "Cancel"};
    request.escapeButton = 1;
    request.bringToFront = false;
    whenBoxShows([](QMessageBox* box) {
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        box->reject();
    });
    EXPECT_EQ(sink.showAlert(request), 1);
    EXPECT_EQ(fakes.app.bringToFrontCount, 0);
}

TEST(MessageBoxAlertSink, WindowModalOnAParent)
{
    fakes::ScopedFakes fakes;
    platform::MessageBoxAlertSink sink;
    QWidget parent;
    parent.show();
    platform::AlertRequest request;
    request.parent = &parent;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* boxParent = nullptr;
    whenBoxShows([&](QMessageBox* box) {
        modality = box->windowModality();
        boxParent = box->parentWidget();
        box->buttons().first()->click();
    });
    EXPECT_EQ(sink.showAlert(request), 0);
    EXPECT_EQ(modality, Qt::WindowModal);
    EXPECT_EQ(boxParent, &parent);
}

// Japanese may break between any two characters: an alert must still break its texts only where
// they break, as long as the screen is wide enough, and stay within the screen when it is not.
TEST(MessageBoxAlertSink, EachGivenLineFitsWholeWithinTheScreen)
{
    struct Case {
        const char* what;
        QString message;
        QString explanation;
    };
    const QString cr = QStringLiteral("\r");
    const Case cases[] = {
        {"defect warning, Japanese",
         QStringLiteral("危険！") + cr + QStringLiteral("Illustrator CC 2018 v22.0.0 が") + cr
             + QStringLiteral("インストールされています"),
         QStringLiteral("v22.0.0 には深刻なバグがあります。") + cr
             + QStringLiteral("すぐにアップデートしてください。")},
        {"defect warning with its longest line, Japanese",
         QStringLiteral("危険！") + cr + QStringLiteral("Illustrator CC 2017 v21.0.1 が") + cr
             + QStringLiteral("インストールされています"),
         QStringLiteral("v21.0.1 には特色名の文字化けを誘発する不具合があります。") + cr
             + QStringLiteral("すぐにアップデートしてください。")},
        {"several versions warning, Japanese", QStringLiteral("続けると複数の Illustrator が起動した状態になります。"),
         QStringLiteral("起動する Illustrator は、できるだけ 1 つだけにしてください。")},
        {"one long English line",
         QStringLiteral("Danger!") + cr + QStringLiteral("Illustrator CC 2017 v21.0.1 is installed"),
         QStringLiteral("There is a problem which causes garbled characters of spot color name in v21.0.1. "
                        "Please update it now.")},
    };
    fakes::ScopedFakes fakes;
    platform::MessageBoxAlertSink sink;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::AlertRequest request;
        request.message = c.message;
        request.explanation = c.explanation;
        request.bringToFront = false;
        whenBoxShows([](QMessageBox* box) {
            for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
                SCOPED_TRACE(name);
                auto* label = box->findChild<QLabel*>(QLatin1String(name));
                ASSERT_NE(label, nullptr);
                const QFontMetrics metrics(label->font());
                const QString text = label->text();
                // Laid out at the label's width, the text takes as many lines as it was given.
                const QRect given = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, text);
                const QRect shown =
                    metrics.boundingRect(QRect(0, 0, label->contentsRect().width(), 100000), Qt::TextWordWrap, text);
                EXPECT_EQ(shown.height(), given.height()) << qPrintable(text) << " at " << label->width() << " px";
                EXPECT_LE(label->sizeHint().width(), label->width()) << qPrintable(text);
            }
            const QScreen* screen = box->screen();
            ASSERT_NE(screen, nullptr);
            EXPECT_TRUE(screen->availableGeometry().contains(box->geometry()));
            box->buttons().first()->click();
        });
        sink.showAlert(request);
    }

    // Wider than the screen: the box keeps within it, and the line wraps at words.
    platform::AlertRequest wide;
    wide.bringToFront = false;
    wide.message = QStringLiteral("Danger!");
    for (int i = 0; i < 40; ++i)
        wide.explanation += QStringLiteral("garbled ");
    bool within = false;
    whenBoxShows([&](QMessageBox* box) {
        within = box->screen() && box->screen()->availableGeometry().contains(box->geometry());
        box->buttons().first()->click();
    });
    sink.showAlert(wide);
    EXPECT_TRUE(within);
}

// On a screen wider than 1024 px a message box lets itself be no wider than the toolkit's limit
// there (1280 px: 800): a line wider than that wraps inside the box, none of it cut off. The default
// offscreen screen is narrower, so the check runs in a child of this program on a wide one.
TEST(MessageBoxAlertSink, OnAWideScreenALongLineWrapsInsideTheBox)
{
    if (qEnvironmentVariableIsSet("VORNAI_WIDE_SCREEN")) {
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().width(), 1280);
        fakes::ScopedFakes fakes;
        platform::MessageBoxAlertSink sink;
        platform::AlertRequest request;
        request.bringToFront = false;
        request.message = QStringLiteral("The preferences could not be saved to \u201c/tmp/")
                          + QStringLiteral("a-rather-long-folder-name-").repeated(6)
                          + QStringLiteral("/config/app.vornai.VornAi.conf\u201d.");
        request.explanation = QStringLiteral("A part of its path is not a folder.");
        whenBoxShows([](QMessageBox* box) {
            // Sized again, as the toolkit does at its next layout request.
            QApplication::sendPostedEvents(box, QEvent::LayoutRequest);
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_LE(box->width(), 800);
            EXPECT_TRUE(box->rect().contains(label->geometry()))
                << "label " << label->geometry().right() << " px wide in a box of " << box->width();
            const QRect wrapped = QFontMetrics(label->font())
                                      .boundingRect(QRect(0, 0, label->contentsRect().width(), 100000),
                                                    Qt::TextWordWrap, label->text());
            EXPECT_LE(wrapped.height(), label->contentsRect().height());
            box->buttons().first()->click();
        });
        sink.showAlert(request);
        return;
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile config(folder.filePath(QStringLiteral("screens.json")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1280, "height": 1024,
                     "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    environment.insert(QStringLiteral("VORNAI_WIDE_SCREEN"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=MessageBoxAlertSink.OnAWideScreenALongLineWrapsInsideTheBox")});
    ASSERT_TRUE(child.waitForFinished(60'000));
    const QString said = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << qPrintable(said);
    EXPECT_TRUE(said.contains(QLatin1String("[  PASSED  ] 1 test"))) << qPrintable(said);
}

TEST(MessageBoxAlertSink, APlainMessage)
{
    fakes::ScopedFakes fakes;
    AnsweredMessageBoxes sink;
    QString text;
    whenBoxShows([&](QMessageBox* box) {
        text = box->text();
        box->buttons().first()->click();
    });
    sink.showMessage("RegEx Error: \rmissing )");
    EXPECT_EQ(text, "RegEx Error: \nmissing )");
    EXPECT_EQ(fakes.app.bringToFrontCount, 0);
}

// Where nobody can answer a box (offscreen, as here), a plain message is a line on standard error
// and nothing waits.
TEST(MessageBoxAlertSink, APlainMessageNobodyCanAnswerIsSaidOnStandardError)
{
    fakes::ScopedFakes fakes;
    platform::MessageBoxAlertSink sink;
    ASSERT_FALSE(sink.canBeAnswered());
    // Any box that comes up all the same is counted and closed, so that the test ends.
    int shown = 0;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                ++shown;
                box->buttons().first()->click();
            }
        }
    });
    closer.start();
    testing::internal::CaptureStderr();
    sink.showMessage("RegEx Error: \rmissing )");
    sink.showMessage("error: CreatorTool_mbs");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(said, "vornai: RegEx Error: missing )\nvornai: error: CreatorTool_mbs\n");
}

// The title bar is asked for with decorations as well as functions: a window manager that is given
// functions alone shows all its buttons.
TEST(X11WindowSystem, MotifHintsAskForTitleAndBorderAndOnlyTheGivenButtons)
{
    using platform::TitleButton;
    using platform::TitleButtons;
    struct Case {
        const char* what;
        TitleButtons buttons;
        bool resizable;
        uint32_t functions;
        uint32_t decorations;
    };
    // Functions: 2 resize, 4 move, 8 minimize, 16 maximize, 32 close. Decorations: 2 border,
    // 4 resize handle, 8 title, 16 menu, 32 minimize, 64 maximize.
    const Case cases[] = {
        {"no buttons, resizable (the info window)", {}, true, 2 | 4, 2 | 4 | 8},
        {"no buttons, fixed size (the sheet)", {}, false, 4, 2 | 8},
        {"close only, fixed size (preferences, About, alerts)", TitleButton::Close, false, 4 | 32, 2 | 8},
        {"all three, resizable", TitleButton::Close | TitleButton::Minimize | TitleButton::Maximize, true,
         2 | 4 | 8 | 16 | 32, 2 | 4 | 8 | 32 | 64},
        {"maximize is no button of a window that cannot be resized", TitleButton::Maximize, false, 4, 2 | 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::array<uint32_t, 5> hints = platform::X11WindowSystem::motifHints(c.buttons, c.resizable);
        EXPECT_EQ(hints[0], 1u | 2u) << "functions and decorations both given";
        EXPECT_EQ(hints[1], c.functions);
        EXPECT_EQ(hints[2], c.decorations);
        EXPECT_EQ(hints[3], 0u);
        EXPECT_EQ(hints[4], 0u);
    }
}

// A window manager may offer minimize or maximize whatever a window asks for: what the window does
// not offer is taken back, what it offers stays.
TEST(X11WindowSystem, AMinimizeOrMaximizeTheWindowDoesNotOfferIsTakenBack)
{
    using platform::TitleButton;
    struct Case {
        const char* what;
        platform::TitleButtons buttons;
        Qt::WindowState state;
        bool staysInIt;
    };
    const Case cases[] = {
        {"minimized without a minimize button", TitleButton::Close, Qt::WindowMinimized, false},
        {"maximized without a maximize button", TitleButton::Close, Qt::WindowMaximized, false},
        {"full screen without a maximize button", {}, Qt::WindowFullScreen, false},
        {"minimized with a minimize button", TitleButton::Minimize, Qt::WindowMinimized, true},
        {"maximized with a maximize button", TitleButton::Maximize, Qt::WindowMaximized, true},
    };
    platform::X11WindowSystem bars;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(200, 100);
        bars.requestTitleBar(&window, c.buttons);
        bars.requestTitleBar(&window, c.buttons); // asking again changes nothing
        window.show();
        window.setWindowState(c.state);
        ASSERT_TRUE(window.windowState().testFlag(c.state));
        if (c.staysInIt) {
            // Whatever would take it back runs from the event loop before this.
            bool later = false;
            QTimer::singleShot(0, [&later] { later = true; });
            QElapsedTimer clock;
            clock.start();
            while (!later && clock.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ASSERT_TRUE(later);
            EXPECT_TRUE(window.windowState().testFlag(c.state));
        } else {
            QElapsedTimer clock;
            clock.start();
            while (window.windowState() != Qt::WindowNoState && clock.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_EQ(window.windowState(), Qt::WindowNoState);
            EXPECT_TRUE(window.isVisible());
        }
    }
}

TEST(QProcessRunner, RunsAnArgumentListWithoutAShell)
{
    platform::QProcessRunner runner;
    const platform::ProcessResult result = runner.run("/bin/echo", {"a b", "$HOME", ";", "*"}, 5000);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, "a b $HOME ; *\n");

    const platform::ProcessResult failing = runner.run("/bin/sh", {"-c", "echo oops >&2; exit 3"}, 5000);
    EXPECT_EQ(failing.exitCode, 3);
    EXPECT_EQ(failing.standardError, "oops\n");
}

TEST(QProcessRunner, AProgramThatCannotStart)
{
    platform::QProcessRunner runner;
    const platform::ProcessResult result = runner.run("/nonexistent/tool", {}, 1000);
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.timedOut);
}

TEST(QProcessRunner, KillsAProgramThatOutlivesItsTimeOut)
{
    platform::QProcessRunner runner;
    QElapsedTimer clock;
    clock.start();
    const platform::ProcessResult result = runner.run("/bin/sleep", {"30"}, 200);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST(QProcessRunner, ProgramsGetNoInput)
{
    platform::QProcessRunner runner;
    const platform::ProcessResult result = runner.run("/bin/cat", {}, 5000);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
}

TEST(QtAppControl, QuitEndsTheEventLoopWithItsCode)
{
    platform::QtAppControl control;
    QTimer::singleShot(0, [&] { control.requestQuit(0); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    QTimer::singleShot(0, [&] { control.requestQuit(3); });
    EXPECT_EQ(QCoreApplication::exec(), 3);
    // Asked before the loop runs: not forgotten.
    control.requestQuit(4);
    EXPECT_EQ(QCoreApplication::exec(), 4);
}

TEST(QtAppControl, BringsTheShownWindowToTheFront)
{
    platform::QtAppControl control;
    control.bringToFront(); // nothing shown: nothing to do, no failure
    QWidget window;
    window.show();
    control.bringToFront();
    EXPECT_TRUE(window.isVisible());
}

// No window of ours active, as when the window manager gave the focus to none of them: a window
// that was active goes away.
bool deactivateAll()
{
    auto* holder = new QWidget;
    holder->show();
    holder->activateWindow();
    const bool held = QTest::qWaitFor([&] { return QApplication::activeWindow() == holder; }, 1000);
    delete holder;
    QApplication::processEvents();
    return held && !QApplication::activeWindow();
}

// The toolkit's warnings about activating a window while it lives (the headless platform also
// warns that it cannot raise one).
class WarningLog {
public:
    WarningLog() { previous_ = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog() { qInstallMessageHandler(previous_); }
    static inline QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg && text.contains(QLatin1String("requestActivate")))
            lines.append(text);
    }
    QtMessageHandler previous_;
};

TEST(QtAppControl, WithNoWindowActiveBringsTheModalOneAndNeverOneThatTakesNoFocus)
{
    platform::QtAppControl control;
    const Qt::WindowFlags bubbleFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    // Several rounds with new windows: the toolkit lists its windows in no fixed order.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QWidget bubble(nullptr, bubbleFlags);
        bubble.setAttribute(Qt::WA_ShowWithoutActivating);
        QWidget first, second, third;
        for (QWidget* w : {&bubble, &first, &second, &third})
            w->show();
        QDialog modal;
        modal.setModal(true);
        modal.show();
        ASSERT_TRUE(deactivateAll());
        WarningLog::lines.clear();
        {
            WarningLog log;
            control.bringToFront();
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &modal; }, 1000))
                << "the modal window the user has to answer";
        }
        EXPECT_TRUE(WarningLog::lines.isEmpty()) << WarningLog::lines.join(u'\n').toStdString();
    }
    // Only a window that takes no focus is shown: it is left alone, without a warning.
    QWidget bubble(nullptr, bubbleFlags);
    bubble.setAttribute(Qt::WA_ShowWithoutActivating);
    bubble.show();
    ASSERT_TRUE(deactivateAll());
    WarningLog::lines.clear();
    {
        WarningLog log;
        control.bringToFront();
        QApplication::processEvents();
    }
    EXPECT_TRUE(WarningLog::lines.isEmpty()) << WarningLog::lines.join(u'\n').toStdString();
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
}

// A window that takes no focus can still be the active one where the platform activates every
// window it shows (offscreen, the bubble shown last): the modal window is brought instead, without a
// warning.
TEST(QtAppControl, AnActiveWindowThatTakesNoFocusIsPassedOver)
{
    platform::QtAppControl control;
    QDialog modal;
    modal.setModal(true);
    modal.show();
    QWidget bubble(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    bubble.show();
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == &bubble; }, 1000))
        GTEST_SKIP() << "this platform does not activate a window that takes no focus";
    WarningLog::lines.clear();
    {
        WarningLog log;
        control.bringToFront();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &modal; }, 1000));
    }
    EXPECT_TRUE(WarningLog::lines.isEmpty()) << WarningLog::lines.join(u'\n').toStdString();
}

TEST(QtScreens, ThePrimaryScreenIsFirst)
{
    platform::QtScreens screens;
    const QList<platform::ScreenInfo> list = screens.screens();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first().geometry, QGuiApplication::primaryScreen()->geometry());
    EXPECT_TRUE(list.first().geometry.contains(list.first().available));
    QWidget window;
    window.show();
    EXPECT_EQ(screens.screenOf(&window), 0);
    EXPECT_EQ(screens.screenOf(nullptr), -1);
}

TEST(LinuxKeyState, NoKeysAreHeldHeadless)
{
    platform::LinuxKeyState keys;
    EXPECT_FALSE(keys.commandDown());
    EXPECT_FALSE(keys.optionDown());
}

TEST(LinuxServices, FillsItsOwnSlotsAndLeavesTheOthers)
{
    QTemporaryDir dir;
    platform::LinuxServices own(dir.filePath("prefs.conf"));
    platform::Services set;
    auto* otherIcons = reinterpret_cast<platform::IconLoader*>(0x1);
    set.icons = otherIcons;
    own.install(set);
    EXPECT_EQ(set.settings, &own.settings);
    EXPECT_EQ(set.alerts, &own.alerts);
    EXPECT_EQ(set.keys, &own.keys);
    EXPECT_EQ(set.processes, &own.processes);
    EXPECT_EQ(set.app, &own.app);
    EXPECT_EQ(set.screens, &own.screens);
    EXPECT_EQ(set.backdrops, &own.backdrops);
    EXPECT_EQ(set.windows, &own.windows);
    EXPECT_EQ(set.icons, otherIcons);
    EXPECT_EQ(set.launcher, nullptr);
    EXPECT_EQ(own.settings.filePath(), dir.filePath("prefs.conf"));
}

// Qt takes the runtime folder only when it is private; otherwise it falls back to a shared one and
// the tests of different builds meet there.
TEST(TestEnvironment, TheRuntimeFolderIsPrivate)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        GTEST_SKIP() << "no runtime folder given";
    struct stat status = {};
    ASSERT_EQ(::stat(QFile::encodeName(runtime).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), runtime);
}

} // namespace
