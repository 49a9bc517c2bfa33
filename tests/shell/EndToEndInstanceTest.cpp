// One running instance per user: later starts hand their documents over, bursts of starts, an
// instance that does not answer, and what lies at the lock's and the socket's paths.
#include "EndToEnd.h"

using namespace EndToEnd;

TEST(EndToEnd, ASecondStartDuringAWindowJoinsTheRun)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    machine.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    const QString c23 = machine.document(QStringLiteral("c23.ai"), QStringLiteral("23.0.0"));
    const QString b25 = machine.document(QStringLiteral("b25.ai"), QStringLiteral("25.2.0"));

    Vornai first(machine, {c23});
    const QJsonObject window = first.waitForWindow(QStringLiteral("InfoWindow"));
    ASSERT_FALSE(window.isEmpty()) << qPrintable(first.errors());
    EXPECT_EQ(window.value(QStringLiteral("mode")).toInt(), 3);

    Vornai second(machine, {b25});
    ASSERT_TRUE(second.finishes()) << qPrintable(second.errors()); // handed over, and done
    EXPECT_EQ(second.windowClasses().join(u','), QString());
    EXPECT_TRUE(machine.launches(QStringLiteral("25.2.0")).isEmpty()); // not before the run ends

    first.send("click CancelButton");
    ASSERT_TRUE(first.finishes()) << qPrintable(first.errors());
    EXPECT_EQ(first.windowClasses().count(QStringLiteral("InfoWindow")), 1);
    EXPECT_FALSE(first.windowClasses().contains(QStringLiteral("QMessageBox")));
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("25.2.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("25.2.0")), QList<QStringList>{{b25}});
}

// The windows on screen now, as the instance lists them.
QList<QJsonObject> shownNow(Vornai& vornai)
{
    vornai.send("dump");
    QList<QJsonObject> shown;
    for (;;) {
        const QByteArray answer = vornai.waitForAnswer(); // the answers to earlier commands come first
        if (answer.isEmpty())
            return {};
        if (answer == "dumped")
            return shown;
        if (answer.startsWith("shown "))
            shown.append(QJsonDocument::fromJson(answer.mid(6)).object());
    }
}

QStringList classesNow(Vornai& vornai)
{
    QStringList classes;
    for (const QJsonObject& window : shownNow(vornai))
        classes.append(window.value(QStringLiteral("class")).toString());
    return classes;
}

// Whether the window of that class is, or soon becomes, the active one.
bool activeNow(Vornai& vornai, const QString& className)
{
    return waitFor(
        [&] {
            for (const QJsonObject& window : shownNow(vornai))
                if (window.value(QStringLiteral("class")).toString() == className)
                    return window.value(QStringLiteral("active")).toBool();
            return false;
        },
        kTimeoutMs);
}

// The preferences asked for during a run, by a later start or together with the documents: nothing
// is shown while the info window is up; when it is closed, the version queued is started and the
// preferences window comes, active. The instance stays, still the running one: a later start's
// documents make a run of their own in it (its window shown there), a later --preferences is that
// window; closing the window ends the instance, every document started once.
TEST(EndToEnd, PreferencesAskedForDuringARunComeWhenItEnds)
{
    for (const bool together : {false, true}) {
        SCOPED_TRACE(together ? "vornai DOCUMENTS --preferences" : "vornai --preferences during the window");
        Machine machine;
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        machine.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
        const QString a24 = machine.document(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
        const QString c23 = machine.document(QStringLiteral("c23.ai"), QStringLiteral("23.0.0"));
        const QString b25 = machine.document(QStringLiteral("b25.ai"), QStringLiteral("25.2.0"));

        QStringList arguments{a24, c23};
        if (together)
            arguments.append(QStringLiteral("--preferences"));
        Vornai first(machine, arguments);
        ASSERT_FALSE(first.waitForWindow(QStringLiteral("InfoWindow")).isEmpty()) << qPrintable(first.errors());
        if (!together) {
            Vornai preferences(machine, {QStringLiteral("--preferences")});
            ASSERT_TRUE(preferences.finishes()) << qPrintable(preferences.errors()); // handed over, and done
        }
        const QStringList during = classesNow(first);
        EXPECT_TRUE(during.contains(QStringLiteral("InfoWindow"))) << qPrintable(during.join(u','));
        EXPECT_FALSE(during.contains(QStringLiteral("PreferencesWindow"))) << qPrintable(during.join(u','));

        first.send("click CancelButton");
        ASSERT_FALSE(first.waitForWindow(QStringLiteral("PreferencesWindow")).isEmpty()) << qPrintable(first.errors());
        EXPECT_TRUE(activeNow(first, QStringLiteral("PreferencesWindow")));
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1)); // not held back by the window
        EXPECT_EQ(first.process.state(), QProcess::Running);

        // Its window comes up in the instance: the start handed its documents over.
        Vornai later(machine, {c23, b25});
        ASSERT_TRUE(later.finishes()) << qPrintable(later.errors());
        EXPECT_TRUE(later.windowClasses().isEmpty());
        ASSERT_FALSE(first.waitForWindow(QStringLiteral("InfoWindow")).isEmpty()) << qPrintable(first.errors());
        first.send("click CancelButton");
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("25.2.0"), 1));
        Vornai again(machine, {QStringLiteral("--preferences")});
        ASSERT_TRUE(again.finishes()) << qPrintable(again.errors());
        EXPECT_TRUE(again.windowClasses().isEmpty());
        EXPECT_TRUE(activeNow(first, QStringLiteral("PreferencesWindow")));
        EXPECT_EQ(classesNow(first).count(QStringLiteral("PreferencesWindow")), 1);
        EXPECT_EQ(first.process.state(), QProcess::Running);

        first.send("trigger FileClose"); // Ctrl+W
        ASSERT_TRUE(first.finishes()) << qPrintable(first.errors());
        EXPECT_EQ(first.windowClasses().count(QStringLiteral("PreferencesWindow")), 1);
        EXPECT_EQ(first.windowClasses().count(QStringLiteral("InfoWindow")), 2);
        EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{a24}});
        EXPECT_EQ(machine.launches(QStringLiteral("25.2.0")), QList<QStringList>{{b25}});
        EXPECT_TRUE(QFile::exists(machine.settingsFile()));
    }
}

// A quit signal while the preferences are asked for ends the instance as a quit does, at once: during
// the run, no preferences window comes and nothing is started; after it, the window goes. Either
// way the preferences are saved.
TEST(EndToEnd, AQuitSignalWithThePreferencesAskedForEndsTheInstance)
{
    for (const bool runOver : {false, true}) {
        SCOPED_TRACE(runOver ? "the window up after the run" : "the info window up");
        Machine machine;
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        const QString a24 = machine.document(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
        const QString c23 = machine.document(QStringLiteral("c23.ai"), QStringLiteral("23.0.0"));
        Vornai first(machine, {a24, c23, QStringLiteral("--preferences")});
        ASSERT_FALSE(first.waitForWindow(QStringLiteral("InfoWindow")).isEmpty()) << qPrintable(first.errors());
        if (runOver) {
            first.send("click CancelButton");
            ASSERT_FALSE(first.waitForWindow(QStringLiteral("PreferencesWindow")).isEmpty());
        }
        first.process.terminate();
        ASSERT_TRUE(first.finishes()) << qPrintable(first.errors());
        EXPECT_EQ(first.windowClasses().contains(QStringLiteral("PreferencesWindow")), runOver);
        if (runOver)
            EXPECT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
        else
            EXPECT_TRUE(machine.launches(QStringLiteral("24.0.0")).isEmpty());
        EXPECT_TRUE(QFile::exists(machine.settingsFile()));

        // The next start is the running instance itself.
        Vornai next(machine, {});
        ASSERT_FALSE(next.waitForWindow(QStringLiteral("IdleWindow")).isEmpty()) << qPrintable(next.errors());
    }
}

TEST(EndToEnd, AnIdleInstanceTakesALaterStartsDocuments)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QString a24 = machine.document(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));

    Vornai idle(machine, {});
    ASSERT_FALSE(idle.waitForWindow(QStringLiteral("IdleWindow")).isEmpty()) << qPrintable(idle.errors());

    Vornai preferences(machine, {QStringLiteral("--preferences")});
    ASSERT_TRUE(preferences.finishes()) << qPrintable(preferences.errors());
    EXPECT_FALSE(idle.waitForWindow(QStringLiteral("PreferencesWindow")).isEmpty());

    Vornai second(machine, {a24});
    ASSERT_TRUE(second.finishes()) << qPrintable(second.errors());
    ASSERT_TRUE(idle.finishes()) << qPrintable(idle.errors()); // its run ended, so it quit
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{a24}});
}

TEST(EndToEnd, ASocketLeftByACrashedInstanceDoesNotBlock)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QString a24 = machine.document(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));

    // A socket file that nobody listens on any more.
    const QByteArray socketPath = QFile::encodeName(machine.dir("runtime") + QStringLiteral("/vornai.socket"));
    const int fd = bindSocketFile(socketPath);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(QFile::decodeName(socketPath)));

    Vornai vornai(machine, {a24});
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{a24}});
}

TEST(EndToEnd, StartsAtTheSameMomentLoseNoDocument)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    machine.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    QList<QString> docs;
    for (int i = 0; i < 4; ++i)
        docs.append(machine.document(QStringLiteral("d%1.ai").arg(i),
                                     i % 2 ? QStringLiteral("24.0.0") : QStringLiteral("25.2.0")));
    std::vector<std::unique_ptr<Vornai>> starts;
    for (const QString& doc : docs)
        starts.push_back(std::make_unique<Vornai>(machine, QStringList{doc}));
    for (auto& start : starts)
        ASSERT_TRUE(start->finishes()) << qPrintable(start->errors());

    // Each document is started exactly once, in whichever run took it.
    QStringList opened;
    ASSERT_TRUE(waitFor(
        [&] {
            opened.clear();
            for (const QString& version : {QStringLiteral("24.0.0"), QStringLiteral("25.2.0")})
                for (const QStringList& launch : machine.launches(version))
                    opened += launch;
            return opened.size() >= docs.size();
        },
        kTimeoutMs));
    QThread::msleep(200);
    opened.sort();
    QStringList expected = docs;
    expected.sort();
    EXPECT_EQ(opened.join(u'\n'), expected.join(u'\n'));
}

// Many starts at the same moment elect exactly one running instance, which takes every document.
// An installed version with a known defect holds that instance in its start-up warning until every
// other start has handed its document over and ended; so one window of one process, one start of each
// version with all of its documents, and nothing on any standard error.
TEST(EndToEnd, TwoHundredStartsAtOnceMakeOneInstance)
{
    constexpr int kStarts = 200;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        Machine machine;
        machine.addIllustrator(QStringLiteral("2018"), QStringLiteral("22.0.0"));
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        machine.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
        const QString versions[] = {QStringLiteral("24.0.0"), QStringLiteral("25.2.0")};
        QStringList docs[2];
        for (int i = 0; i < kStarts; ++i)
            docs[i % 2].append(machine.document(QStringLiteral("d%1.ai").arg(i), versions[i % 2]));

        std::vector<std::unique_ptr<Vornai>> starts;
        for (int i = 0; i < kStarts; ++i) {
            starts.push_back(std::make_unique<Vornai>(machine, QStringList{docs[i % 2].at(i / 2)}));
            ASSERT_TRUE(starts.back()->started);
        }

        // Each start either hands over and ends, or is the instance and shows the warning.
        std::vector<Vornai*> instances;
        for (auto& start : starts) {
            if (!start->waitForWindow(QStringLiteral("QMessageBox")).isEmpty()) {
                instances.push_back(start.get());
                continue;
            }
            const bool finished = start->finishes();
            const QString errors = start->errors();
            EXPECT_TRUE(finished) << start->process.exitCode() << ' ' << qPrintable(errors);
            EXPECT_EQ(start->windowClasses().join(u','), QString());
            EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors);
        }
        ASSERT_EQ(instances.size(), 1u);
        Vornai& instance = *instances.front();
        instance.send("click OK");
        ASSERT_TRUE(instance.finishes()) << qPrintable(instance.errors());
        EXPECT_EQ(instance.windowClasses().join(u','), QStringLiteral("QMessageBox"));
        // The toolkit's own notes aside, nothing was said: no lock lost, no channel given up.
        const QString errors = instance.errors();
        EXPECT_FALSE(errors.contains(QStringLiteral("vornai:")) || errors.contains(QStringLiteral("lock")))
            << qPrintable(errors);

        // Every document started exactly once, by one start of its version.
        for (int v = 0; v < 2; ++v) {
            ASSERT_TRUE(machine.waitForLaunches(versions[v], 1));
            const QList<QStringList> launches = machine.launches(versions[v]);
            ASSERT_EQ(launches.size(), 1);
            QStringList opened = launches.front();
            opened.sort();
            QStringList expected = docs[v];
            expected.sort();
            EXPECT_EQ(opened.join(u'\n'), expected.join(u'\n'));
        }
    }
}

// A burst of starts, as a file manager makes when it starts one vornai per document, where every
// instance lives only a moment (its documents open at once) and ends while others still wait: each
// start hands its document over or becomes the instance itself, soon, never runs beside one, and
// every document is started exactly once.
TEST(EndToEnd, ABurstOfStartsOfShortRunsStartsEveryDocumentOnce)
{
    const QString versions[] = {QStringLiteral("24.0.0"), QStringLiteral("25.2.0")};
    int round = 0;
    for (const int count : {10, 10, 10, 50, 50, 50}) {
        SCOPED_TRACE(QStringLiteral("round %1, %2 starts").arg(++round).arg(count).toStdString());
        Machine machine;
        machine.addIllustrator(QStringLiteral("2020"), versions[0]);
        machine.addIllustrator(QStringLiteral("2021"), versions[1]);
        QStringList docs;
        for (int i = 0; i < count; ++i)
            docs.append(machine.document(QStringLiteral("d%1.ai").arg(i), versions[i % 2]));

        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<Vornai>> starts;
        std::vector<qint64> begun, took(size_t(count), -1);
        for (const QString& doc : docs) {
            begun.push_back(clock.elapsed());
            starts.push_back(std::make_unique<Vornai>(machine, QStringList{doc}));
            ASSERT_TRUE(starts.back()->started);
        }
        for (bool running = true; running && clock.elapsed() < 60000;) {
            running = false;
            for (size_t i = 0; i < starts.size(); ++i) {
                if (took[i] >= 0)
                    continue;
                if (starts[i]->process.state() == QProcess::NotRunning || starts[i]->process.waitForFinished(1))
                    took[i] = clock.elapsed() - begun[i];
                else
                    running = true;
            }
        }
        for (size_t i = 0; i < starts.size(); ++i) {
            SCOPED_TRACE(i);
            const bool finished = starts[i]->finishes();
            const QString errors = starts[i]->errors();
            EXPECT_TRUE(finished) << qPrintable(errors);
            EXPECT_FALSE(errors.contains(QStringLiteral("vornai:"))) << qPrintable(errors);
            EXPECT_GE(took[i], 0);
            EXPECT_LT(took[i], 5000);
        }

        QStringList opened;
        ASSERT_TRUE(waitFor(
            [&] {
                opened.clear();
                for (const QString& version : versions)
                    for (const QStringList& launch : machine.launches(version))
                        opened += launch;
                return opened.size() >= docs.size();
            },
            kTimeoutMs));
        QThread::msleep(200);
        opened.clear();
        for (const QString& version : versions)
            for (const QStringList& launch : machine.launches(version))
                opened += launch;
        opened.sort();
        docs.sort();
        EXPECT_EQ(opened.join(u'\n'), docs.join(u'\n'));
    }
}

// An instance that does not answer: stopped for a moment (as a busy one is) it still takes a start's
// document; stopped for good, a start waits about ten seconds, then opens its document itself, and
// the instance, once it goes on, does not start that document again.
TEST(EndToEnd, AStartWaitsOnlyBrieflyForAnInstanceThatDoesNotAnswer)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    machine.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    const QString c23 = machine.document(QStringLiteral("c23.ai"), QStringLiteral("23.0.0"));
    const QString b25 = machine.document(QStringLiteral("b25.ai"), QStringLiteral("25.2.0"));
    const QString a24 = machine.document(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));

    Vornai instance(machine, {c23});
    ASSERT_FALSE(instance.waitForWindow(QStringLiteral("InfoWindow")).isEmpty()) << qPrintable(instance.errors());
    const pid_t pid = pid_t(instance.process.processId());

    // Busy while a start reaches it: the start waits, and hands over once it goes on.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    Vornai handed(machine, {b25});
    QElapsedTimer queued;
    queued.start();
    while (connectionsIn(machine.dir("runtime")) < 1 && queued.elapsed() < kTimeoutMs)
        QThread::msleep(5);
    QThread::msleep(500);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(handed.finishes()) << qPrintable(handed.errors());
    EXPECT_TRUE(handed.errors().isEmpty()) << qPrintable(handed.errors());

    // Stopped for good: the start gives up before its commit, and opens its document itself.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    QElapsedTimer timer;
    timer.start();
    Vornai alone(machine, {a24});
    const bool ended = alone.finishes();
    const qint64 waited = timer.elapsed();
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(ended) << qPrintable(alone.errors());
    EXPECT_LT(waited, 13000);
    EXPECT_TRUE(alone.errors().contains(QStringLiteral("the running instance of Vorn Ai does not answer")))
        << qPrintable(alone.errors());
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{a24}});

    // Gone on, the instance still has its window; its run starts only the document handed over.
    instance.send("click CancelButton");
    ASSERT_TRUE(instance.finishes()) << qPrintable(instance.errors());
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("25.2.0"), 1));
    QThread::msleep(300);
    EXPECT_EQ(machine.launches(QStringLiteral("25.2.0")), QList<QStringList>{{b25}});
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{a24}});
}

// A folder of the user's at the instance lock path: the start neither waits nor touches what the
// folder holds; it goes on without the channel, says so on its standard error, and opens its document.
TEST(EndToEnd, AFolderAtTheLockPathDelaysNoStart)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QString a24 = machine.document(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
    const QString folder = machine.dir("runtime") + QStringLiteral("/vornai.lock");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/notes")));

    QElapsedTimer timer;
    timer.start();
    Vornai vornai(machine, {a24});
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_LT(timer.elapsed(), 2500); // it used to wait 5 s for the lock
    EXPECT_TRUE(vornai.errors().contains(folder
                                         + QStringLiteral(" is a folder that is not empty; going on without "
                                                          "the single-instance channel")));
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{a24}});
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/notes")).isDir());
}

// Without XDG_RUNTIME_DIR (a container, su -) the instance's lock and socket lie in the folder the
// toolkit falls back to, which is found without the toolkit's warning: a later start hands its
// document over there, and neither start says a word.
TEST(ProductBinary, WithoutXdgRuntimeDirTheInstanceIsFoundWithoutAWarning)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
    const QString temporary = machine.dir("base") + QStringLiteral("/tmp");
    ASSERT_TRUE(QDir().mkdir(temporary));
    QProcessEnvironment env = machine.environment(); // offscreen
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), temporary);
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    const QString socket = temporary + QStringLiteral("/runtime-") + QFile::decodeName(account->pw_name)
                           + QStringLiteral("/vornai.socket");

    QProcess instance; // idle until a document is handed to it
    instance.setProcessEnvironment(env);
    instance.start(QStringLiteral(VORNAI_BINARY), QStringList());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(socket); }, kTimeoutMs));
    QString laterSaid;
    ASSERT_TRUE(productRunsToItsEnd(env, {document}, &laterSaid)) << qPrintable(laterSaid);
    ASSERT_TRUE(instance.waitForFinished(kTimeoutMs)); // its run ended, so it quit
    EXPECT_EQ(instance.exitCode(), 0);
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{document}});
    for (const QString& said : {QString::fromLocal8Bit(instance.readAllStandardError()), laterSaid})
        EXPECT_FALSE(said.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << qPrintable(said);
}
