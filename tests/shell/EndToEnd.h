#pragma once

// What the end-to-end tests share: a private machine for the started application (vornai-testable,
// the product with the test driver, or the product binary itself), fake Illustrator bundles whose
// executables are scripts that record what they were started with, and a running vornai driven
// through its standard input and output.
#include "foundation/Localized.h"
#include "support/CatalogueFixtures.h"
#include "support/FileTrace.h"
#include "support/ReaderProcesses.h"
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


namespace EndToEnd {

inline constexpr int kTimeoutMs = 20000;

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

inline int rowContaining(const QJsonObject& window, const QString& text)
{
    for (const QJsonValue& list : window.value(QStringLiteral("lists")).toArray()) {
        const QJsonArray rows = list.toObject().value(QStringLiteral("rows")).toArray();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].toString().contains(text))
                return i;
    }
    return -1;
}

// A document whose versions its comments give, but whose "/DOCINFO" pdfmark has no '[' before it:
// the XMP toolkit's PostScript reader looks for one for ever, until the reader's processor time is up.
inline const QByteArray kEndlessAi = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n"
                                     "%%AI8_CreatorVersion: 24.0.0\n%%BoundingBox: 0 0 10 10\n%%EndComments\n"
                                     "/Creator (x) /DOCINFO pdfmark\n";

// The reader process of the XMP toolkit, among the children of process, once it reads one of the
// documents; -1 when there is none.
inline pid_t readingXmpReader(qint64 process, const QStringList& documents)
{
    const QList<pid_t> reading = ReaderProcesses::readingChildrenOf(process, documents);
    return reading.isEmpty() ? -1 : reading.first();
}

// Starts the product binary offscreen on the documents and waits until its XMP reader reads one of
// them: that reader, or -1 when none was seen in time (what vornai said then is in said).
inline pid_t startWithItsReaderBusy(QProcess& vornai, const Machine& machine, const QStringList& documents,
                                    QString* said)
{
    vornai.setProcessEnvironment(machine.environment());
    vornai.start(QStringLiteral(VORNAI_BINARY), documents);
    pid_t reader = -1;
    if (!vornai.waitForStarted(kTimeoutMs)
        || !waitFor([&] { return (reader = readingXmpReader(vornai.processId(), documents)) > 0; }, kTimeoutMs))
        *said = QString::fromLocal8Bit(vornai.readAllStandardError());
    return reader;
}

// Runs the product binary in env (from folder, when given) and waits for its end: true when it ended
// by itself with exit code 0. What it said on standard error goes to said.
inline bool productRunsToItsEnd(const QProcessEnvironment& env, const QStringList& arguments, QString* said,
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

} // namespace EndToEnd
