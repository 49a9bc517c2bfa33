// The run of documents in vornai-testable (the product with the test driver): what opens without a
// window, what the info window shows and how it is answered, and the errors a run meets.
#include "EndToEnd.h"

using namespace EndToEnd;

// The name carries an apostrophe, parentheses, an ampersand, a dollar sign and spaces, so it
// reaches its version only if it is passed on whole as one argument. Given as a bare file name, it
// must still arrive at the launch as the absolute path held in doc. Only 24.0.0, the version that
// made it, is started, although 25.2.0 is installed too.
TEST(EndToEnd, AMatchingDocumentOpensInItsVersionWithoutAWindow)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    machine.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    const QString doc = machine.document(QStringLiteral("it's (1) & $x.ai"), QStringLiteral("24.0.0"));

    Vornai vornai(machine, {QFileInfo(doc).fileName()}); // relative to the current folder
    ASSERT_TRUE(vornai.started);
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_EQ(vornai.windowClasses().join(u','), QString());
    // The launch is recorded by the started version outside this process, so the test waits for
    // one launch to appear before comparing.
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{doc}});
    EXPECT_TRUE(machine.launches(QStringLiteral("25.2.0")).isEmpty());
    // The preferences of the run are written at quit.
    EXPECT_TRUE(QFile::exists(machine.settingsFile()));
}

TEST(EndToEnd, SeveralDocumentsStartEachVersionOnce)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    machine.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    const QString b25 = machine.document(QStringLiteral("b25.ai"), QStringLiteral("25.2.0"));
    const QString a24 = machine.document(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
    const QString c24 = machine.document(QStringLiteral("c 24.ai"), QStringLiteral("24.0.3"));

    // b25 comes first on the command line but belongs to the other version, so the run splits the
    // documents by version rather than by their order.
    Vornai vornai(machine, {b25, a24, c24});
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_EQ(vornai.windowClasses().join(u','), QString());
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("25.2.0"), 1));
    // Gives a second, unwanted launch of either version time to be recorded, so that the equality
    // checks below would see it.
    QThread::msleep(200);
    // c24, made by 24.0.3, joins a24 in the single launch of 24.0.0, and both keep the order in
    // which they were given.
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), (QList<QStringList>{{a24, c24}}));
    EXPECT_EQ(machine.launches(QStringLiteral("25.2.0")), QList<QStringList>{{b25}});
}

TEST(EndToEnd, ADocumentThatNeedsTheUserIsAnsweredInTheWindow)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    machine.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    const QString doc = machine.document(QStringLiteral("e241.ai"), QStringLiteral("24.1.0"));

    Vornai vornai(machine, {doc});
    const QJsonObject window = vornai.waitForWindow(QStringLiteral("InfoWindow"));
    ASSERT_FALSE(window.isEmpty()) << qPrintable(vornai.errors());
    EXPECT_EQ(window.value(QStringLiteral("file")).toString(), doc);
    // Mode 2 is what the window reports for this case, and the alert icon goes with it.
    EXPECT_EQ(window.value(QStringLiteral("mode")).toInt(), 2); // the major is installed, not 24.1
    EXPECT_TRUE(window.value(QStringLiteral("showAlertIcon")).toBool());

    // The row is looked up by its text rather than fixed, so the order in which the window lists
    // versions does not matter. It fails with the whole window dumped if 24.0.0 is not offered.
    const int row = rowContaining(window, QStringLiteral("24.0.0"));
    ASSERT_GE(row, 0) << QJsonDocument(window).toJson().constData();
    vornai.send("select " + QByteArray::number(row));
    vornai.send("click OpenButton");
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{doc}});
    EXPECT_TRUE(machine.launches(QStringLiteral("25.2.0")).isEmpty());
}

TEST(EndToEnd, FoldersAndMissingFilesOnlyQuitAtOnce)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    QDir(machine.dir("docs")).mkpath(QStringLiteral("folder/Package.app"));
    // A plain folder, a folder named like an application bundle and a path that does not exist are
    // each passed over without a window. Since nothing is left to open, the run ends by itself.
    Vornai vornai(machine, {machine.dir("docs") + QStringLiteral("/folder"),
                            machine.dir("docs") + QStringLiteral("/folder/Package.app"),
                            machine.dir("docs") + QStringLiteral("/missing.ai")});
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_EQ(vornai.windowClasses().join(u','), QString());
    EXPECT_TRUE(machine.launches(QStringLiteral("24.0.0")).isEmpty());
}

TEST(EndToEnd, ATooNewSystemShowsTheAlertAndQuits)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    // The faked reply makes the system look newer than the one the alert names as supported.
    machine.fakeSwVers("10.15.7");
    const QString a24 = machine.document(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));

    Vornai vornai(machine, {a24});
    const QJsonObject alert = vornai.waitForWindow(QStringLiteral("QMessageBox"));
    ASSERT_FALSE(alert.isEmpty()) << qPrintable(vornai.errors());
    EXPECT_EQ(alert.value(QStringLiteral("text")).toString(),
              QStringLiteral("The system requirement for Vorn Ai are up to macOS Mojave 10.14."));
    vornai.send("click Quit");
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_EQ(vornai.windowClasses().join(u','), QStringLiteral("QMessageBox"));
    // Waits in case a launch was started before the alert, so that its absence is really checked.
    QThread::msleep(300);
    EXPECT_TRUE(machine.launches(QStringLiteral("24.0.0")).isEmpty());
    EXPECT_FALSE(QFile::exists(machine.settingsFile())); // nothing read, nothing written
}

// A document that never answers a read (a tracefs trace_pipe bound over pipe.ai, where a blocking
// read(2) waits for ever) is skipped with its alert once reads have made no progress for the stall
// bound (3 s, the one wait here); the run goes on and starts the next document.
TEST(EndToEnd, ADocumentThatNeverAnswersIsSkippedAndTheRunGoesOn)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QString pipe = machine.writeDocument(QStringLiteral("pipe.ai"), QByteArray());
    const QString plain = machine.document(QStringLiteral("plain.ai"), QStringLiteral("24.0.0"));
    ASSERT_TRUE(QDir(machine.dir("base")).mkdir(QStringLiteral("tracefs")));
    const TracePipe trace(QFile::encodeName(machine.dir("base") + QStringLiteral("/tracefs")), QFile::encodeName(pipe));
    // Where TracePipe cannot set up its binding, it gives a reason, and the test is skipped with
    // that reason instead of failing.
    if (!trace.unavailable().isEmpty())
        GTEST_SKIP() << qPrintable(trace.unavailable());

    // The set-up that TracePipe provides for the child process is handed to the run alongside the
    // two documents.
    Vornai vornai(machine, {pipe, plain}, QString(), trace.childSetUp());
    const QJsonObject alert = vornai.waitForWindow(QStringLiteral("QMessageBox"));
    ASSERT_FALSE(alert.isEmpty()) << qPrintable(vornai.errors());
    EXPECT_EQ(alert.value(QStringLiteral("text")).toString(),
              QStringLiteral("The document \u201cpipe.ai\u201d could not be handled."));
    // "Resource temporarily unavailable" is the system text for EAGAIN: reads came back without
    // data and without an end until the stall bound ran out.
    EXPECT_TRUE(alert.value(QStringLiteral("informativeText"))
                    .toString()
                    .startsWith(pipe + QStringLiteral(": Resource temporarily unavailable")))
        << qPrintable(alert.value(QStringLiteral("informativeText")).toString());
    vornai.send("click OK");
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    // The one window of the run is the alert; plain.ai still opens without a window in its version
    // after it.
    EXPECT_EQ(vornai.windowClasses().join(u','), QStringLiteral("QMessageBox"));
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{plain}});
}

// Pictures of the shell's own windows for review, in English and Japanese.
TEST(EndToEnd, ScreenshotsOfTheIdleWindowAndTheAboutPanel)
{
    const QString folder = qEnvironmentVariable("VORNAI_TEST_BUILD_DIR") + QStringLiteral("/screenshots");
    // The folder is built before this check, but it is only created and used when the variable is
    // set.
    if (qEnvironmentVariableIsEmpty("VORNAI_TEST_BUILD_DIR"))
        GTEST_SKIP() << "no build folder";
    QDir().mkpath(folder);
    for (const char* language : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        Machine machine;
        Vornai vornai(machine, {}, QLatin1String(language));
        ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("IdleWindow")).isEmpty()) << qPrintable(vornai.errors());
        // The first two letters, "en" or "ja", tell the pictures of the two languages apart.
        const QString suffix = QLatin1String(language).left(2);
        vornai.send("grab IdleWindow "
                    + QFile::encodeName(folder + QStringLiteral("/shell-idle-") + suffix + QStringLiteral(".png")));
        // Each command waits for its answer, so a grab happens only after the window it names is
        // shown, and a quit only after the grabs.
        EXPECT_EQ(vornai.waitForAnswer(), QByteArray("grabbed"));
        vornai.send("trigger AppAbout");
        EXPECT_EQ(vornai.waitForAnswer(), QByteArray("triggered"));
        ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("AboutPanel")).isEmpty());
        vornai.send("grab AboutPanel "
                    + QFile::encodeName(folder + QStringLiteral("/shell-about-") + suffix + QStringLiteral(".png")));
        EXPECT_EQ(vornai.waitForAnswer(), QByteArray("grabbed"));
        vornai.send("trigger FileQuit");
        EXPECT_EQ(vornai.waitForAnswer(), QByteArray("triggered"));
        EXPECT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    }
}

TEST(EndToEnd, AnErrorInAnEventIsShownAndTheApplicationGoesOn)
{
    Machine machine;
    Vornai vornai(machine, {});
    ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("IdleWindow")).isEmpty()) << qPrintable(vornai.errors());
    // The driver raises the rest of the command as an error inside an event. The alert must show
    // that rest as its informative text.
    vornai.send("throw the disk caught fire");
    const QJsonObject alert = vornai.waitForWindow(QStringLiteral("QMessageBox"));
    ASSERT_FALSE(alert.isEmpty());
    EXPECT_EQ(alert.value(QStringLiteral("text")).toString(), QStringLiteral("An unexpected error occurred."));
    EXPECT_EQ(alert.value(QStringLiteral("informativeText")).toString(), QStringLiteral("the disk caught fire"));
    vornai.send("click OK");
    // The Preferences window must still open after the alert, which shows that the event loop
    // survived the error.
    vornai.send("trigger AppPreferences"); // still usable
    EXPECT_FALSE(vornai.waitForWindow(QStringLiteral("PreferencesWindow")).isEmpty());
    vornai.send("trigger FileQuit");
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_TRUE(QFile::exists(machine.settingsFile())); // and the preferences were saved
}

TEST(EndToEnd, DocumentNamesThatLookLikeToolkitOptionsReachTheirVersion)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    // The names have the shape of toolkit options, and two of them are options that take a value,
    // so the toolkit must not swallow the names that follow them.
    const QStringList names = {QStringLiteral("-style=fusion.ai"), QStringLiteral("-qwindowtitle"),
                               QStringLiteral("t.ai"), QStringLiteral("-platform"), QStringLiteral("p.ai")};
    QStringList documents;
    for (const QString& name : names)
        documents.append(machine.document(name, QStringLiteral("24.0.0")));

    // After "--" every name is a document, relative to the current folder.
    Vornai ended(machine, QStringList{QStringLiteral("--")} + names);
    ASSERT_TRUE(ended.finishes()) << qPrintable(ended.errors());
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    // All five documents go to one launch, in the order given, as absolute paths.
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{documents});

    // Without it an unknown option is only reported; the toolkit does not take the next name.
    Vornai plain(machine, {QStringLiteral("-platform"), QStringLiteral("p.ai")});
    ASSERT_TRUE(plain.finishes()) << qPrintable(plain.errors());
    EXPECT_TRUE(plain.errors().contains(QStringLiteral("unknown option -platform")));
    // The second run adds a second launch to the same version, so two launches are awaited in all.
    // The second holds p.ai alone: "-platform" was reported and dropped, and p.ai was not taken as
    // its value.
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 2));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")).value(1), QStringList{documents.last()});
}

// The test driver reads commands from standard input ("throw" among them): the product must not
// carry it. The testable binary shows the check would see it.
TEST(ProductBinary, HoldsNoTestDriver)
{
    // The whole binary is read and searched for the bytes "TestDriver". If the open fails, the
    // failure is recorded and the read returns nothing.
    const auto mentionsDriver = [](const char* path) {
        QFile binary(QString::fromUtf8(path));
        EXPECT_TRUE(binary.open(QIODevice::ReadOnly)) << path;
        return binary.readAll().contains("TestDriver");
    };
    EXPECT_FALSE(mentionsDriver(VORNAI_BINARY));
    // Shows that the search can find the marker at all, so the false result for the product binary
    // means something.
    EXPECT_TRUE(mentionsDriver(VORNAI_TESTABLE_BINARY));
}
