// The application (vornai-testable: the product with the test driver), started headless on real documents, with fake
// Illustrator bundles whose executables are scripts that record what they were started with.
#include "foundation/Localized.h"
#include "support/CatalogueFixtures.h"
#include "support/FileTrace.h"
#include "support/SocketFile.h"
#include "support/TracePipe.h"
#include "support/world/TestWorld.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <thread>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTimeoutMs = 20000;

// One private machine per test: the test world's applications root and documents folder, and the
// home, configuration and runtime folders of the started application.
class Machine {
public:
    Machine()
    {
        for (const char* name : {"home", "config", "data", "cache", "runtime", "bin", "logs"})
            QDir(base.path()).mkdir(QLatin1String(name));
        ::chmod(QFile::encodeName(dir("runtime")).constData(), 0700);
    }

    QString dir(const char* name) const
    {
        if (qstrcmp(name, "docs") == 0)
            return world.documents.path();
        if (qstrcmp(name, "base") == 0)
            return base.path();
        return base.path() + u'/' + QLatin1String(name);
    }

    // An installed Illustrator whose executable appends one block per start to logs/<version>.log.
    QByteArray addIllustrator(const QString& folder, const QString& version)
    {
        const QByteArray bundle = world.addIllustrator(folder, version);
        const QByteArray log = QFile::encodeName(dir("logs") + u'/' + version + QStringLiteral(".log"));
        CatalogueFixtures::installScript(bundle, "Adobe Illustrator",
                                         "#!/bin/sh\n"
                                         "record=\"START\"\n"
                                         "for a in \"$@\"; do record=\"$record\n$a\"; done\n"
                                         "printf '%s\\nEND\\n' \"$record\" >> '"
                                             + log + "'\n");
        return bundle;
    }

    // The starts recorded for a version: each the list of its arguments.
    QList<QStringList> launches(const QString& version) const
    {
        QFile file(dir("logs") + u'/' + version + QStringLiteral(".log"));
        QList<QStringList> starts;
        if (!file.open(QIODevice::ReadOnly))
            return starts;
        QStringList current;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line == "START")
                current.clear();
            else if (line == "END")
                starts.append(current);
            else
                current.append(QString::fromUtf8(line));
        }
        return starts;
    }

    bool waitForLaunches(const QString& version, int count) const
    {
        return waitFor([&] { return launches(version).size() >= count; }, kTimeoutMs);
    }

    QString document(const QString& name, const QString& created, int savedMajor = 0)
    {
        return writeDocument(name, documentBytes(created, savedMajor));
    }

    QString writeDocument(const QString& name, const QByteArray& bytes)
    {
        const QByteArray path = world.writeFile(name, bytes);
        EXPECT_FALSE(path.isEmpty()) << qPrintable(name);
        return QFile::decodeName(path);
    }

    void fakeSwVers(const QByteArray& output)
    {
        QFile tool(dir("bin") + QStringLiteral("/sw_vers"));
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\nprintf '%s\\n' '" + output + "'\n");
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString settingsFile() const { return dir("config") + QStringLiteral("/app.vornai.VornAi.conf"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), dir("home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir("config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir("data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), dir("cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir("runtime"));
        env.insert(QStringLiteral("VORNAI_APPLICATIONS_DIR"), QFile::decodeName(world.root.path()));
        env.insert(QStringLiteral("PATH"), dir("bin") + u':' + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("LANGUAGE"));
        return env;
    }

    TestWorld world;
    QTemporaryDir base;
};

// A running vornai: what it shows is read from its standard output, the user's clicks are written to
// its standard input.
class Vornai {
public:
    // inChild runs in the started process before it executes vornai (QProcess::setChildProcessModifier).
    Vornai(const Machine& machine, const QStringList& arguments, const QString& language = QString(),
           const std::function<void()>& inChild = {})
    {
        if (inChild)
            process.setChildProcessModifier(inChild);
        QProcessEnvironment env = machine.environment();
        if (!language.isEmpty()) {
            env.insert(QStringLiteral("LANG"), language);
            env.insert(QStringLiteral("LC_ALL"), language);
        }
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(machine.dir("docs"));
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(VORNAI_TESTABLE_BINARY), arguments);
        started = process.waitForStarted(kTimeoutMs);
    }

    ~Vornai()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // The next window of that class that comes up (any class when empty).
    QJsonObject waitForWindow(const QString& className)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kTimeoutMs) {
            while (!lines.isEmpty()) {
                const QByteArray line = lines.takeFirst();
                if (!line.startsWith("window "))
                    continue;
                const QJsonObject window = QJsonDocument::fromJson(line.mid(7)).object();
                windows.append(window);
                if (className.isEmpty() || window.value(QStringLiteral("class")).toString() == className)
                    return window;
            }
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(100);
            readLines();
        }
        return {};
    }

    // The next line that starts with one of the answers of the test driver.
    QByteArray waitForAnswer()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kTimeoutMs) {
            while (!lines.isEmpty()) {
                const QByteArray line = lines.takeFirst();
                if (line.startsWith("window "))
                    windows.append(QJsonDocument::fromJson(line.mid(7)).object());
                else
                    return line;
            }
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(100);
            readLines();
        }
        return {};
    }

    void send(const QByteArray& command)
    {
        process.write(command + '\n');
        process.waitForBytesWritten(1000);
    }

    // Waits for the end; true when it ended by itself with exit code 0.
    bool finishes()
    {
        // Already ended (found while waiting for a window) counts, never having started does not.
        const bool ended = process.state() == QProcess::NotRunning ? started : process.waitForFinished(kTimeoutMs);
        readLines();
        for (const QByteArray& line : std::as_const(lines))
            if (line.startsWith("window "))
                windows.append(QJsonDocument::fromJson(line.mid(7)).object());
        lines.clear();
        return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QStringList windowClasses() const
    {
        QStringList classes;
        for (const QJsonObject& window : windows)
            classes.append(window.value(QStringLiteral("class")).toString());
        return classes;
    }

    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }

    QProcess process;
    bool started = false;
    QList<QJsonObject> windows;

private:
    void readLines()
    {
        buffer += process.readAllStandardOutput();
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            lines.append(buffer.left(end));
            buffer.remove(0, end + 1);
        }
    }

    QByteArray buffer;
    QList<QByteArray> lines;
};

int rowContaining(const QJsonObject& window, const QString& text)
{
    for (const QJsonValue& list : window.value(QStringLiteral("lists")).toArray()) {
        const QJsonArray rows = list.toObject().value(QStringLiteral("rows")).toArray();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].toString().contains(text))
                return i;
    }
    return -1;
}

} // namespace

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

    Vornai vornai(machine, {b25, a24, c24});
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_EQ(vornai.windowClasses().join(u','), QString());
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("25.2.0"), 1));
    QThread::msleep(200);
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
    EXPECT_EQ(window.value(QStringLiteral("mode")).toInt(), 2); // the major is installed, not 24.1
    EXPECT_TRUE(window.value(QStringLiteral("showAlertIcon")).toBool());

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
    Vornai vornai(machine, {machine.dir("docs") + QStringLiteral("/folder"),
                            machine.dir("docs") + QStringLiteral("/folder/Package.app"),
                            machine.dir("docs") + QStringLiteral("/missing.ai")});
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_EQ(vornai.windowClasses().join(u','), QString());
    EXPECT_TRUE(machine.launches(QStringLiteral("24.0.0")).isEmpty());
}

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

TEST(EndToEnd, ATooNewSystemShowsTheAlertAndQuits)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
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
    if (!trace.unavailable().isEmpty())
        GTEST_SKIP() << qPrintable(trace.unavailable());

    Vornai vornai(machine, {pipe, plain}, QString(), trace.childSetUp());
    const QJsonObject alert = vornai.waitForWindow(QStringLiteral("QMessageBox"));
    ASSERT_FALSE(alert.isEmpty()) << qPrintable(vornai.errors());
    EXPECT_EQ(alert.value(QStringLiteral("text")).toString(),
              QStringLiteral("The document \u201cpipe.ai\u201d could not be handled."));
    EXPECT_TRUE(alert.value(QStringLiteral("informativeText"))
                    .toString()
                    .startsWith(pipe + QStringLiteral(": Resource temporarily unavailable")))
        << qPrintable(alert.value(QStringLiteral("informativeText")).toString());
    vornai.send("click OK");
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_EQ(vornai.windowClasses().join(u','), QStringLiteral("QMessageBox"));
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{plain}});
}

// Pictures of the shell's own windows for review, in English and Japanese.
TEST(EndToEnd, ScreenshotsOfTheIdleWindowAndTheAboutPanel)
{
    const QString folder = qEnvironmentVariable("VORNAI_TEST_BUILD_DIR") + QStringLiteral("/screenshots");
    if (qEnvironmentVariableIsEmpty("VORNAI_TEST_BUILD_DIR"))
        GTEST_SKIP() << "no build folder";
    QDir().mkpath(folder);
    for (const char* language : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        Machine machine;
        Vornai vornai(machine, {}, QLatin1String(language));
        ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("IdleWindow")).isEmpty()) << qPrintable(vornai.errors());
        const QString suffix = QLatin1String(language).left(2);
        vornai.send("grab IdleWindow "
                    + QFile::encodeName(folder + QStringLiteral("/shell-idle-") + suffix + QStringLiteral(".png")));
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
    vornai.send("throw the disk caught fire");
    const QJsonObject alert = vornai.waitForWindow(QStringLiteral("QMessageBox"));
    ASSERT_FALSE(alert.isEmpty());
    EXPECT_EQ(alert.value(QStringLiteral("text")).toString(), QStringLiteral("An unexpected error occurred."));
    EXPECT_EQ(alert.value(QStringLiteral("informativeText")).toString(), QStringLiteral("the disk caught fire"));
    vornai.send("click OK");
    vornai.send("trigger AppPreferences"); // still usable
    EXPECT_FALSE(vornai.waitForWindow(QStringLiteral("PreferencesWindow")).isEmpty());
    vornai.send("trigger FileQuit");
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_TRUE(QFile::exists(machine.settingsFile())); // and the preferences were saved
}

TEST(EndToEnd, TerminationQuitsLikeTheQuitCommand)
{
    Machine machine;
    Vornai vornai(machine, {});
    ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("IdleWindow")).isEmpty()) << qPrintable(vornai.errors());
    vornai.process.terminate(); // SIGTERM, as at log-out
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_TRUE(QFile::exists(machine.settingsFile()));
}

// SIGTERM while a run of documents that need no window is under way: the run never returns to the
// event loop before its end, yet the quit is taken between documents, so most documents are never read
// and no version is started. The documents' opening (inotify) tells when the run has begun.
TEST(EndToEnd, TerminationDuringALongRunStopsItBetweenDocuments)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    QStringList documents;
    for (int i = 0; i < 3000; ++i)
        documents.append(machine.document(QStringLiteral("d%1.ai").arg(i), QStringLiteral("24.0.0")));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(machine.dir("docs")).constData(), IN_OPEN), 0);
    qsizetype opened = 0;
    const auto readOpens = [&] {
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t n;
        while ((n = ::read(watch, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && (event->mask & IN_OPEN))
                    ++opened;
                at += qsizetype(sizeof(inotify_event)) + event->len;
            }
        }
    };

    Vornai vornai(machine, documents);
    ASSERT_TRUE(vornai.started);
    ASSERT_TRUE(waitFor(
        [&] {
            readOpens();
            return opened > 0 || vornai.process.state() == QProcess::NotRunning;
        },
        kTimeoutMs));
    vornai.process.terminate();
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    readOpens();
    ::close(watch);
    EXPECT_LT(opened, documents.size() / 2);
    EXPECT_EQ(vornai.windowClasses().join(u','), QString());
    EXPECT_TRUE(machine.launches(QStringLiteral("24.0.0")).isEmpty());
    EXPECT_TRUE(QFile::exists(machine.settingsFile())); // a quit as any other
}

// The reader process of the XMP toolkit, among the children of process, once it has begun to work;
// -1 when there is none.
pid_t busyXmpReader(qint64 process)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        // After the name: state, parent, ..., user and system ticks (the 12th and 13th).
        if (close < 0 || fields.size() < 13 || !text.contains("(vornai-xmpreade") || fields.at(1).toLongLong() != process)
            continue;
        if (fields.at(11).toLongLong() + fields.at(12).toLongLong() > 0)
            return pid_t(entry.toInt());
    }
    return -1;
}

// SIGTERM while the XMP toolkit's reader is busy with a document it never finishes (its PostScript
// reader looks for ever for the '[' of a "/DOCINFO" pdfmark): the run ends at once, the reader with
// it, and nothing is started.
TEST(ProductBinary, TerminationWhileTheXmpReaderReadsEndsTheRunAtOnce)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QString endless = machine.writeDocument(
        QStringLiteral("endless.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n"
                                       "%%BoundingBox: 0 0 10 10\n%%EndComments\n/Creator (x) /DOCINFO pdfmark\n");
    const QString next = machine.document(QStringLiteral("next.ai"), QStringLiteral("24.0.0"));
    QProcess vornai;
    vornai.setProcessEnvironment(machine.environment()); // offscreen
    vornai.start(QStringLiteral(VORNAI_BINARY), {endless, next});
    ASSERT_TRUE(vornai.waitForStarted(kTimeoutMs));
    pid_t reader = -1;
    ASSERT_TRUE(waitFor([&] { return (reader = busyXmpReader(vornai.processId())) > 0; }, kTimeoutMs))
        << qPrintable(QString::fromLocal8Bit(vornai.readAllStandardError()));
    QElapsedTimer timer;
    timer.start();
    vornai.terminate();
    ASSERT_TRUE(vornai.waitForFinished(kTimeoutMs));
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(timer.elapsed(), 3'000); // the sanitizer's checks at exit take their time
#else
    EXPECT_LT(timer.elapsed(), 1'000);
#endif
    EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vornai.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(reader)));
    EXPECT_TRUE(machine.launches(QStringLiteral("24.0.0")).isEmpty());
    EXPECT_EQ(QString::fromLocal8Bit(vornai.readAllStandardError()), QString());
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

TEST(EndToEnd, DocumentNamesThatLookLikeToolkitOptionsReachTheirVersion)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QStringList names = {QStringLiteral("-style=fusion.ai"), QStringLiteral("-qwindowtitle"),
                               QStringLiteral("t.ai"), QStringLiteral("-platform"), QStringLiteral("p.ai")};
    QStringList documents;
    for (const QString& name : names)
        documents.append(machine.document(name, QStringLiteral("24.0.0")));

    // After "--" every name is a document, relative to the current folder.
    Vornai ended(machine, QStringList{QStringLiteral("--")} + names);
    ASSERT_TRUE(ended.finishes()) << qPrintable(ended.errors());
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{documents});

    // Without it an unknown option is only reported; the toolkit does not take the next name.
    Vornai plain(machine, {QStringLiteral("-platform"), QStringLiteral("p.ai")});
    ASSERT_TRUE(plain.finishes()) << qPrintable(plain.errors());
    EXPECT_TRUE(plain.errors().contains(QStringLiteral("unknown option -platform")));
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 2));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")).value(1), QStringList{documents.last()});
}

// The preferences file, or the lock that QSettings writes through beside it, that is no sane file:
// said at start, the initial values used, nothing written at quit (which must not hang on it) and
// nothing said again.
TEST(EndToEnd, APreferencesPathThatIsNoSaneFileIsToldAndLeftAlone)
{
    struct Row {
        const char* what;
        const char* suffix; // "" for the file itself, ".lock" for its lock
        const char* message;
        std::function<void(const QString& path)> make;
    };
    const auto fifo = [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    const Row rows[] = {
        {"a FIFO, which would block whoever opens it", "", "is not a regular file.", fifo},
        {"a file of more than 1 MB", "", "is larger than 1 MB.",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // Read, this would make every document show the info window.
             file.write("[General]\nPrefs%20Ver=9\nConditionsForOpeningAiFile=2\n");
             file.write(QByteArray(1024 * 1024, ';'));
         }},
        {"a FIFO as its lock, which would block the quit", ".lock", "is not a regular file.", fifo},
        {"a folder as its lock, which would make the quit retry for ever", ".lock", "is not a regular file.",
         [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine;
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        const QString doc = machine.document(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
        const QString file = machine.settingsFile();
        const QString path = file + QLatin1String(row.suffix);
        row.make(path);
        const FileTrace fileBefore = FileTrace::of(file), pathBefore = FileTrace::of(path);

        Vornai vornai(machine, {doc});
        const QJsonObject alert = vornai.waitForWindow(QStringLiteral("QMessageBox"));
        ASSERT_FALSE(alert.isEmpty()) << qPrintable(vornai.errors());
        EXPECT_EQ(alert.value(QStringLiteral("text")).toString(), QStringLiteral("The preferences file \u201c") + path
                                                                      + QStringLiteral("\u201d ")
                                                                      + QLatin1String(row.message));
        EXPECT_EQ(alert.value(QStringLiteral("informativeText")).toString(),
                  QStringLiteral("Vorn Ai runs with the initial preferences and leaves that file as it is."));
        vornai.send("click OK");
        ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
        EXPECT_EQ(vornai.windowClasses().join(u','), QStringLiteral("QMessageBox")); // initial values: no window
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
        EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{doc}});

        // Left as they were at quit.
        EXPECT_EQ(FileTrace::of(file), fileBefore);
        EXPECT_EQ(FileTrace::of(path), pathBefore);
    }
}

// An empty lock left a moment ago by a start that crashed: QSettings would hold the quit until it
// is 30 s old. Nobody holds it, so it is stale once past a short grace (here 0.5 s away), and the
// quit saves.
TEST(EndToEnd, AnEmptyLockLeftByACrashHoldsTheQuitOnlyBriefly)
{
    Machine machine;
    const QString lock = machine.settingsFile() + QStringLiteral(".lock");
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    makeOlder(lock, 1500);
    QElapsedTimer timer;
    timer.start();
    Vornai vornai(machine, {machine.dir("docs") + QStringLiteral("/missing.ai")}); // nothing to do: quits
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(vornai.windowClasses().isEmpty());
    EXPECT_TRUE(QFile::exists(machine.settingsFile()));
    EXPECT_FALSE(QFile::exists(lock));
}

// Preferences that cannot be saved (here a configuration folder whose path runs through a regular
// file, which stops root too) are said so once, at quit, in the user's language; the quit then ends.
TEST(EndToEnd, PreferencesThatCannotBeSavedAreToldAtQuit)
{
    const struct {
        const char* language;
        const char* message;
        const char* explanation;
    } rows[] = {
        {"en_US.UTF-8", "The preferences could not be saved to \u201c%1\u201d.",
         "A part of its path is not a folder.\nPreferences changed in this run are lost."},
        {"ja_JP.UTF-8", "環境設定を「%1」に保存できませんでした。",
         "パスの途中にフォルダでない項目があります。\n今回変更した環境設定は失われます。"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        Machine machine;
        const QString config = machine.dir("config");
        ASSERT_TRUE(QDir(config).removeRecursively());
        {
            QFile plain(config);
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
            plain.write("not a folder");
        }
        Vornai vornai(machine, {}, QLatin1String(row.language));
        ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("IdleWindow")).isEmpty()) << qPrintable(vornai.errors());
        vornai.send("trigger FileQuit");
        const QJsonObject alert = vornai.waitForWindow(QStringLiteral("QMessageBox"));
        ASSERT_FALSE(alert.isEmpty()) << qPrintable(vornai.errors());
        EXPECT_EQ(alert.value(QStringLiteral("text")).toString(),
                  QString::fromUtf8(row.message).arg(machine.settingsFile()));
        EXPECT_EQ(alert.value(QStringLiteral("informativeText")).toString(), QString::fromUtf8(row.explanation));
        vornai.send("click OK");
        ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
        EXPECT_EQ(vornai.windowClasses().count(QStringLiteral("QMessageBox")), 1);
        // Standard error says it too, file and cause.
        const QString said = vornai.errors();
        EXPECT_TRUE(said.contains(QString::fromUtf8(row.message).arg(machine.settingsFile()))) << qPrintable(said);
        EXPECT_TRUE(said.contains(QString::fromUtf8(row.explanation).section(u'\n', 0, 0))) << qPrintable(said);
        QFile plain(config);
        ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
        EXPECT_EQ(plain.readAll(), QByteArray("not a folder"));
    }
}

// Under a file-size limit (ulimit -f) the save at quit cannot be written, and under a limit of 0 not
// even its lock: the run still opens its document and ends as usual, says on standard error why the
// preferences were not saved, and leaves their folder as it was (the stored file whole, nothing beside
// it).
TEST(ProductBinary, AFileSizeLimitFailsTheSaveButNotTheRun)
{
    for (const rlim_t limit : {rlim_t(100), rlim_t(0)}) {
        SCOPED_TRACE(limit);
        Machine machine;
        const QByteArray bundle = machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        {
            // The version records its start past the limit, which is not ours to hold it to.
            QFile script(QFile::decodeName(bundle + "/Contents/MacOS/Adobe Illustrator"));
            ASSERT_TRUE(script.open(QIODevice::ReadWrite));
            const QByteArray text = script.readAll().replace("#!/bin/sh\n", "#!/bin/sh\nulimit -f unlimited\n");
            script.resize(0);
            script.write(text);
        }
        const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
        const QByteArray stored = "[General]\nPrefs%20Ver=9\n";
        {
            QFile file(machine.settingsFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(stored);
        }
        QProcess vornai;
        vornai.setProcessEnvironment(machine.environment()); // offscreen
        vornai.setChildProcessModifier([limit] {
            struct rlimit lowered = {};
            ::getrlimit(RLIMIT_FSIZE, &lowered);
            lowered.rlim_cur = limit;
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        });
        vornai.start(QStringLiteral(VORNAI_BINARY), {document});
        const bool ended = vornai.waitForFinished(kTimeoutMs);
        const QString said = QString::fromLocal8Bit(vornai.readAllStandardError());
        ASSERT_TRUE(ended) << qPrintable(said);
        EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit) << qPrintable(said);
        EXPECT_EQ(vornai.exitCode(), 0);
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
        const QString notSaved =
            QStringLiteral("vornai: The preferences could not be saved to \u201c%1\u201d. The system "
                           "reports: File too large. Preferences changed in this run are lost.\n")
                .arg(machine.settingsFile());
        EXPECT_TRUE(said.contains(notSaved)) << qPrintable(said);
        EXPECT_EQ(QDir(machine.dir("config"))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                      .join(u' '),
                  QStringLiteral("app.vornai.VornAi.conf"));
        QFile file(machine.settingsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), stored);
    }
}

// Where no window can be answered (offscreen, nobody driving it), a run whose documents all opened
// ends although its preferences cannot be saved, or were refused at start; standard error names the
// file and the cause.
TEST(ProductBinary, OffscreenARunEndsThoughItsPreferencesCannotBeSaved)
{
    const struct {
        const char* what;
        bool fifo; // a FIFO where the file would be (refused at start), else a folder path through a file
        const char* said;
    } rows[] = {
        {"saved at quit", false,
         "vornai: The preferences could not be saved to \u201c%1\u201d. A part of its path is not a folder."},
        {"refused at start", true,
         "vornai: The preferences file \u201c%1\u201d is not a regular file. Vorn Ai runs with"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine;
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
        const QString config = machine.dir("config");
        if (row.fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(machine.settingsFile()).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QDir(config).removeRecursively());
            QFile plain(config);
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        }
        QProcess vornai;
        vornai.setProcessEnvironment(machine.environment()); // offscreen
        vornai.start(QStringLiteral(VORNAI_BINARY), {document});
        const bool ended = vornai.waitForFinished(kTimeoutMs);
        const QString said = QString::fromLocal8Bit(vornai.readAllStandardError());
        ASSERT_TRUE(ended) << qPrintable(said);
        EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vornai.exitCode(), 0);
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
        EXPECT_TRUE(said.contains(QString::fromUtf8(row.said).arg(machine.settingsFile()))) << qPrintable(said);
    }
}

// A folder more than 4 KB deep inside base, made one step at a time (no path to it is short enough
// for the system to take whole), and removed the same way.
class DeepFolder {
public:
    explicit DeepFolder(const QString& base)
    {
        int fd = ::open(QFile::encodeName(base).constData(), O_DIRECTORY | O_CLOEXEC);
        qsizetype depth = base.size();
        while (fd >= 0) {
            levels_.append(fd);
            if (depth > 4096)
                break;
            ::mkdirat(fd, kName, 0700);
            fd = ::openat(fd, kName, O_DIRECTORY | O_CLOEXEC);
            depth += qsizetype(sizeof kName);
        }
    }
    ~DeepFolder()
    {
        for (const QByteArray& name : std::as_const(files_))
            ::unlinkat(levels_.last(), name.constData(), 0);
        for (qsizetype i = levels_.size() - 1; i >= 0; --i) {
            ::close(levels_.at(i));
            if (i > 0)
                ::unlinkat(levels_.at(i - 1), kName, AT_REMOVEDIR);
        }
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // The deepest folder, open; -1 when it could not be made.
    int fd() const { return levels_.size() > 1 ? levels_.last() : -1; }
    bool write(const QByteArray& name, const QByteArray& bytes)
    {
        const int file = ::openat(fd(), name.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0)
            return false;
        files_.append(name);
        const bool written = ::write(file, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
        ::close(file);
        return written;
    }

private:
    static constexpr char kName[] = "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
                                    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff";
    QList<int> levels_;
    QList<QByteArray> files_;
};

// Where no window can be answered (offscreen, nobody driving it), what an alert would only tell is
// said on standard error and the run ends: a version that cannot be started, a document whose path is
// too long. A defect warning, which is to be seen before anything goes on, still waits, but says on
// standard error what it waits for.
TEST(ProductBinary, OffscreenWhatAnAlertWouldTellIsSaidOnStandardError)
{
    const struct {
        const char* what;
        const char* version;  // the one installed
        bool runnable;        // its program may be executed
        bool deepDocument;    // a document named relative to a folder more than 4 KB deep comes first
        bool ends;            // by itself, else it waits until it is ended
        const char* said;
    } rows[] = {
        {"a version that cannot be started", "24.0.0", false, false, true,
         "vornai: Could not start Adobe Illustrator 2020 (24.0.0). The application's program may not be executed. 1 "
         "document was not opened."},
        {"a document whose path is too long", "24.0.0", true, true, true,
         "vornai: The document \u201cdeep.ai\u201d could not be handled. File name too long. The other documents are "
         "handled as usual."},
        {"an installed defect version", "22.0.0", true, false, false,
         "vornai: Danger! Illustrator CC 2018 v22.0.0 is installed. There is a serious bug in v22.0.0. Please update "
         "it now."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine;
        const QByteArray bundle = machine.addIllustrator(QStringLiteral("2020"), QLatin1String(row.version));
        if (!row.runnable) {
            ASSERT_EQ(::chmod((bundle + "/Contents/MacOS/Adobe Illustrator").constData(), 0644), 0);
        }
        QStringList arguments{machine.document(QStringLiteral("a.ai"), QLatin1String(row.version))};
        std::optional<DeepFolder> deep;
        QProcess vornai;
        if (row.deepDocument) {
            deep.emplace(machine.dir("base"));
            const int folder = deep->fd();
            ASSERT_GE(folder, 0);
            ASSERT_TRUE(deep->write("deep.ai", documentBytes(QStringLiteral("24.0.0"), 0)));
            arguments.prepend(QStringLiteral("deep.ai"));
            vornai.setChildProcessModifier([folder] { (void)!::fchdir(folder); });
        }
        vornai.setProcessEnvironment(machine.environment()); // offscreen
        vornai.start(QStringLiteral(VORNAI_BINARY), arguments);
        QString said;
        const bool toldOrEnded = waitFor(
            [&] {
                said += QString::fromLocal8Bit(vornai.readAllStandardError());
                return said.contains(QString::fromUtf8(row.said)) || vornai.state() == QProcess::NotRunning;
            },
            kTimeoutMs);
        EXPECT_TRUE(toldOrEnded && said.contains(QString::fromUtf8(row.said))) << qPrintable(said);
        if (!row.ends) {
            EXPECT_EQ(vornai.state(), QProcess::Running); // the warning waits
            vornai.terminate();
        }
        // (Already ended while standard error was read: nothing to wait for.)
        ASSERT_TRUE(vornai.state() == QProcess::NotRunning || vornai.waitForFinished(kTimeoutMs)) << qPrintable(said);
        EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vornai.exitCode(), 0);
        if (row.runnable && row.ends) { // the other document still opens
            ASSERT_TRUE(machine.waitForLaunches(QLatin1String(row.version), 1));
            EXPECT_EQ(machine.launches(QLatin1String(row.version)), QList<QStringList>{{arguments.last()}});
        }
    }
}

// Runs the product binary in env (from folder, when given) and waits for its end: true when it ended
// by itself with exit code 0. What it said on standard error goes to said.
static bool productRunsToItsEnd(const QProcessEnvironment& env, const QStringList& arguments, QString* said,
                                const QString& folder = QString())
{
    QProcess vornai;
    vornai.setProcessEnvironment(env);
    vornai.setWorkingDirectory(folder);
    vornai.start(QStringLiteral(VORNAI_BINARY), arguments);
    const bool ended = vornai.waitForFinished(kTimeoutMs);
    *said = QString::fromLocal8Bit(vornai.readAllStandardError());
    return ended && vornai.exitStatus() == QProcess::NormalExit && vornai.exitCode() == 0;
}

// Offscreen, the import of the document icons at the first start tells its notice, and its failure,
// on standard error and goes on: the matching document still opens and the run ends by itself.
TEST(ProductBinary, OffscreenTheIconImportIsToldAndTheRunGoesOn)
{
    const char* notice =
        "vornai: Import file icons from Illustrator.app installed. This process is executed as necessary.\n";
    const char* failure =
        "vornai: Unable to import .ai icon. Please put Vorn Ai.app in the place where write permission is given.\n";
    const struct {
        const char* what;
        bool writable; // the folder the icons go to can be made
    } rows[] = {{"imported", true}, {"not imported", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine;
        const QByteArray bundle = machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        CatalogueFixtures::writeResource(bundle, QStringLiteral("ai_ai_primary.icns"), "AI");
        CatalogueFixtures::writeResource(bundle, QStringLiteral("ai_eps.icns"), "EPS");
        const QString icons = machine.dir("data") + QStringLiteral("/vornai");
        if (!row.writable) {
            QFile blocker(icons); // a file where the folder would be
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
        QString said;
        // Offscreen, with fresh preferences.
        ASSERT_TRUE(productRunsToItsEnd(machine.environment(), {document}, &said)) << qPrintable(said);
        EXPECT_TRUE(said.contains(QLatin1String(notice))) << qPrintable(said);
        EXPECT_EQ(said.contains(QLatin1String(failure)), !row.writable) << qPrintable(said);
        EXPECT_EQ(QFile::exists(icons + QStringLiteral("/ai_eps.icns")), row.writable);
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
        EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{document}});
    }
}

// Offscreen, a document that passes the XMP reader's limits (its PostScript reader never comes back
// from a "/DOCINFO" pdfmark without a '[', until its processor time is up) has the toolkit's failure
// said on standard error, and the run goes on: the document itself, its versions known from its
// comments, opens in its version, and so does the next one.
TEST(ProductBinary, OffscreenAReadingThatPassesTheReadersLimitsIsToldAndTheRunGoesOn)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QString endless = machine.writeDocument(
        QStringLiteral("endless.ai"), "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n"
                                      "%%AI8_CreatorVersion: 24.0.0\n%%BoundingBox: 0 0 10 10\n%%EndComments\n"
                                      "/Creator (x) /DOCINFO pdfmark\n");
    const QString next = machine.document(QStringLiteral("next.ai"), QStringLiteral("24.0.0"));
    QString said;
    ASSERT_TRUE(productRunsToItsEnd(machine.environment(), {endless, next}, &said)) << qPrintable(said);
    EXPECT_EQ(said, QStringLiteral("vornai: error: CreatorTool_mbs\n"));
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), (QList<QStringList>{{endless, next}}));
}

// A name given that is no document (nothing there, a folder, a package, no regular file) is skipped
// without a window, and named on standard error with why, once, by the start it was given to: by the
// first start, or by a later one that hands its documents to the running instance, which then says
// nothing of them. The rest of the run goes on and the exit code stays 0.
TEST(ProductBinary, ANameThatIsNoDocumentIsNamedOnStandardError)
{
    const struct {
        const char* name;
        const char* why;
    } names[] = {
        {"missing.ai", "No such file or directory"},
        {"folder", "Is a directory"},
        {"Package.app", "Is a package, not a document"},
        {"dangling.ai", "No such file or directory"},
        {"fifo.ai", "Is not a regular file"},
    };
    for (const bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "a later start" : "the first start");
        Machine machine;
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
        const QDir docs(machine.dir("docs"));
        ASSERT_TRUE(docs.mkdir(QStringLiteral("folder")) && docs.mkpath(QStringLiteral("Package.app/Contents")));
        ASSERT_EQ(::symlink("nowhere.ai", QFile::encodeName(docs.filePath(QStringLiteral("dangling.ai"))).constData()), 0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(docs.filePath(QStringLiteral("fifo.ai"))).constData(), 0600), 0);
        QStringList arguments;
        for (const auto& row : names)
            arguments.append(QLatin1String(row.name));
        arguments.append(QStringLiteral("a.ai"));

        // The running instance, idle until documents are handed to it.
        QProcess instance;
        instance.setProcessEnvironment(machine.environment()); // offscreen
        instance.setWorkingDirectory(machine.dir("docs"));
        if (handedOver) {
            instance.start(QStringLiteral(VORNAI_BINARY), QStringList());
            ASSERT_TRUE(waitFor([&] { return QFile::exists(machine.dir("runtime") + QStringLiteral("/vornai.socket")); },
                                kTimeoutMs));
        }
        QString said;
        ASSERT_TRUE(productRunsToItsEnd(machine.environment(), arguments, &said, machine.dir("docs")))
            << qPrintable(said);
        for (const auto& row : names) {
            const QString line = QStringLiteral("vornai: %1: %2\n").arg(QLatin1String(row.name), QLatin1String(row.why));
            EXPECT_EQ(said.count(line), 1) << qPrintable(said);
        }
        EXPECT_FALSE(said.contains(QStringLiteral("a.ai:"))) << qPrintable(said);
        if (handedOver) {
            // The instance runs the document it was handed, ends, and names nothing.
            ASSERT_TRUE(instance.waitForFinished(kTimeoutMs));
            EXPECT_EQ(instance.exitCode(), 0);
            const QString instanceSaid = QString::fromLocal8Bit(instance.readAllStandardError());
            for (const auto& row : names)
                EXPECT_FALSE(instanceSaid.contains(QLatin1String(row.name))) << qPrintable(instanceSaid);
        }
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
        EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{document}});
    }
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

// The test driver reads commands from standard input ("throw" among them): the product must not
// carry it. The testable binary shows the check would see it.
TEST(ProductBinary, HoldsNoTestDriver)
{
    const auto mentionsDriver = [](const char* path) {
        QFile binary(QString::fromUtf8(path));
        EXPECT_TRUE(binary.open(QIODevice::ReadOnly)) << path;
        return binary.readAll().contains("TestDriver");
    };
    EXPECT_FALSE(mentionsDriver(VORNAI_BINARY));
    EXPECT_TRUE(mentionsDriver(VORNAI_TESTABLE_BINARY));
}

// The machine's environment with no window system named and the given locale. Its PATH is the
// machine's own folder of programs alone, which holds xvfb-run when xvfbThere.
static QProcessEnvironment withoutDisplay(Machine& machine, const char* locale, bool xvfbThere = true)
{
    QProcessEnvironment env = machine.environment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE", "LC_ALL"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), QLatin1String(locale));
    env.insert(QStringLiteral("PATH"), machine.dir("bin"));
    QFile xvfb(machine.dir("bin") + QStringLiteral("/xvfb-run"));
    if (xvfbThere) {
        EXPECT_TRUE(xvfb.open(QIODevice::WriteOnly));
        xvfb.write("#!/bin/sh\nexit 1\n");
        xvfb.close();
        xvfb.setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    } else {
        xvfb.remove();
    }
    return env;
}

// The toolkit's own lines about a display it could not reach, which blame its plugin.
static bool holdsToolkitDisplayLines(const QString& said)
{
    return said.contains(QStringLiteral("could not connect to display"))
           || said.contains(QStringLiteral("Could not load the Qt platform plugin"));
}

// Without a window system to reach, the product tells how to run it instead of aborting in the toolkit,
// and says nothing else: where xvfb-run is missing, with the commands that install it first, typed
// with sudo by a user who is not root.
TEST(ProductBinary, WithoutADisplayItSaysHowToRunItAndEndsWithOne)
{
    const struct {
        const char* locale;
        const char* language;
        bool xvfbThere;
        bool asOtherUser; // not root
    } rows[] = {
        {"C.UTF-8", "en", true, false},
        {"ja_JP.UTF-8", "ja", false, false},
        {"C.UTF-8", "en", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE((row.locale + QByteArray(row.xvfbThere ? ", xvfb-run there" : ", no xvfb-run")
                      + (row.asOtherUser ? ", another user" : ""))
                         .constData());
        if (row.asOtherUser && ::geteuid() != 0) {
            ADD_FAILURE() << "only root can start a program as another user";
            continue;
        }
        Machine machine;
        const QProcessEnvironment env = withoutDisplay(machine, row.locale, row.xvfbThere);
        const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
        QProcess vornai;
        vornai.setProcessEnvironment(env);
        if (row.asOtherUser) {
            vornai.setChildProcessModifier([] {
                const uid_t nobody = 65534;
                if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                    ::_exit(99);
            });
        }
        vornai.start(QStringLiteral(VORNAI_BINARY), {document});
        ASSERT_TRUE(vornai.waitForFinished(kTimeoutMs));
        EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vornai.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(vornai.readAllStandardError());
        const bool root = ::geteuid() == 0 && !row.asOtherUser;
        const QString sudo = root ? QString() : QStringLiteral("sudo ");
        const QString installation =
            row.xvfbThere ? QString()
                          : sudo + QStringLiteral("apt-get update && ") + sudo + QStringLiteral("apt-get install -y xvfb && ");
        const QString advice = Localized::kMassage_NoDisplay(QLatin1String(row.language))
                                   .arg(QStringLiteral(VORNAI_BINARY), installation);
        EXPECT_EQ(said, advice + u'\n');
        EXPECT_TRUE(said.contains(installation + QStringLiteral("xvfb-run -a " VORNAI_BINARY " "))) << qPrintable(said);
    }
}

// An X server that answers every connection with a refusal, as one started with -auth answers a
// client without its key. It listens on the abstract socket of a display number nobody uses.
class RefusingXServer {
public:
    RefusingXServer()
    {
        for (int n = 600 + int(::getpid() % 300); n < 1000 && display_.isEmpty(); ++n) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = "/tmp/.X11-unix/X" + QByteArray::number(n);
            std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
            const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
            if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 8) == 0) {
                listener_ = fd;
                display_ = ':' + QByteArray::number(n);
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        if (listener_ >= 0)
            serving_ = std::thread([this] { serve(); });
    }
    ~RefusingXServer()
    {
        if (listener_ < 0)
            return;
        ::shutdown(listener_, SHUT_RDWR); // ends the wait in accept()
        serving_.join();
        ::close(listener_);
    }
    RefusingXServer(const RefusingXServer&) = delete;
    RefusingXServer& operator=(const RefusingXServer&) = delete;

    // ":N"; empty when no display number was free.
    const QByteArray& display() const { return display_; }
    static constexpr char kReason[] = "Authorization required, but no authorization protocol specified\n";

private:
    void serve()
    {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The client's set-up request, then the answer "failed" with the reason (X11 protocol,
            // connection set-up: status 0, reason length, version 11.0, length of the padded reason in
            // four-byte units, the reason).
            pollfd request{client, POLLIN, 0};
            char ignored[4096];
            if (::poll(&request, 1, 2000) > 0)
                (void)!::recv(client, ignored, sizeof ignored, 0);
            const QByteArray reason(kReason);
            const QByteArray padded = reason + QByteArray((4 - reason.size() % 4) % 4, '\0');
            QByteArray answer(8, '\0');
            answer[1] = char(reason.size());
            answer[2] = 11;
            answer[6] = char(padded.size() / 4);
            answer += padded;
            (void)!::send(client, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    int listener_ = -1;
    QByteArray display_;
    std::thread serving_;
};

// The advice about a display is given only when the window system could not be reached: where an X
// server answers but refuses access, the advice is about its key; where none answers, about a virtual
// one. Any other failure keeps the toolkit's own words. Either way the start ends with 1, not a crash.
TEST(ProductBinary, OnlyAMissingDisplayIsCalledOne)
{
    RefusingXServer refusing;
    ASSERT_FALSE(refusing.display().isEmpty());
    enum class Advice { NoDisplay, Refused, Toolkit };
    const struct {
        const char* what;
        const char* platform; // QT_QPA_PLATFORM, nullptr: unset
        const char* display;  // DISPLAY, nullptr: unset, "refusing": the refusing server's
        Advice advice;
    } rows[] = {
        {"no DISPLAY", nullptr, nullptr, Advice::NoDisplay},
        {"an X server that is not there", "xcb", ":97", Advice::NoDisplay},
        {"an X server that refuses access", nullptr, "refusing", Advice::Refused},
        {"an unknown platform", "nosuchplatform", nullptr, Advice::Toolkit},
        {"an unknown platform beside an unreachable display", "nosuchplatform", ":97", Advice::Toolkit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine;
        QProcessEnvironment env = withoutDisplay(machine, "C.UTF-8");
        if (row.platform)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QLatin1String(row.platform));
        const QByteArray display = row.display && qstrcmp(row.display, "refusing") == 0 ? refusing.display()
                                                                                          : QByteArray(row.display);
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        env.insert(QStringLiteral("XAUTHORITY"), machine.dir("home") + QStringLiteral("/no-such-file"));
        const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
        QProcess vornai;
        vornai.setProcessEnvironment(env);
        vornai.start(QStringLiteral(VORNAI_BINARY), {document});
        ASSERT_TRUE(vornai.waitForFinished(kTimeoutMs));
        EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vornai.exitCode(), 1);
        const QString said = QString::fromLocal8Bit(vornai.readAllStandardError());
        const QString noDisplay =
            Localized::kMassage_NoDisplay(QStringLiteral("en")).arg(QStringLiteral(VORNAI_BINARY), QString());
        const QString refused = Localized::kMassage_DisplayRefused(QStringLiteral("en"))
                                    .arg(QString::fromLatin1(display), machine.dir("home") + QStringLiteral("/no-such-file"),
                                         QStringLiteral(VORNAI_BINARY));
        EXPECT_EQ(said.contains(noDisplay), row.advice == Advice::NoDisplay) << qPrintable(said);
        EXPECT_EQ(said.contains(refused), row.advice == Advice::Refused) << qPrintable(said);
        // The server's reason is said once: the check of the display keeps it to itself.
        EXPECT_EQ(said.count(QLatin1String(RefusingXServer::kReason).trimmed()), row.advice == Advice::Refused ? 1 : 0)
            << qPrintable(said);
        // Where our words are said, they are the only account of the failure.
        if (row.advice != Advice::Toolkit) {
            EXPECT_FALSE(holdsToolkitDisplayLines(said)) << qPrintable(said);
        }
        // The toolkit's own account of the failure, which names the platforms it has.
        EXPECT_EQ(said.contains(QStringLiteral("offscreen")) && !said.contains(noDisplay),
                  row.advice == Advice::Toolkit)
            << qPrintable(said);
    }
}
