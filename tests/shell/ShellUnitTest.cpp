#include "foundation/AlertRouting.h"
#include "shell/CommandLine.h"
#include "shell/InstanceChannel.h"
#include "shell/ShellTexts.h"
#include "shell/SystemVersion.h"

#include "platform/InstanceLock.h"
#include "support/SocketFile.h"
#include "support/world/TestWorld.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <unistd.h>

TEST(SystemVersion, ThreeTwoDigitGroups)
{
    struct Row {
        const char* output;
        qint64 value;
    };
    const Row rows[] = {
        {"10.14.6\n", 101406},
        {"10.14", 101400},
        {"10.9.5", 100905},
        {"10.15", 101500},
        {"11.2.3", 110203},
        {"10.13.6.1", 101306},
        {"10.100.1", 1010001},
        {"", 0},
        {"  10.14.6  ", 101406},
        {"11", 110000},
        {"abc", 0},
        {"10.14beta.2", 101402},
        {"10.06.01", 100601},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SystemVersion::fromText(QString::fromLatin1(row.output)), row.value) << row.output;
    EXPECT_EQ(SystemVersion::fromText(QStringLiteral("99999999999.99999999999.1")), std::numeric_limits<qint64>::max());
    EXPECT_LE(SystemVersion::fromText(QStringLiteral("10.14.99")), SystemVersion::kNewestSupported);
    EXPECT_GT(SystemVersion::fromText(QStringLiteral("10.15")), SystemVersion::kNewestSupported);
}

// The alerts and labels put together from the catalogue: counts, names and placeholders land in the
// right place in both languages, and a "%1" or "%2" inside a name stays as it is.
TEST(ShellTexts, AlertsAndLabelsInBothLanguages)
{
    const QString en = QStringLiteral("en"), ja = QStringLiteral("ja");
    const struct {
        const char* what;
        ShellTexts::Alert alert;
        const char* message;
        const char* explanation;
    } rows[] = {
        {"one document", ShellTexts::launchFailed("24.0", "Adobe Illustrator 2020", "gone", 1, en),
         "Could not start Adobe Illustrator 2020 (24.0).", "gone\r1 document was not opened."},
        {"several documents", ShellTexts::launchFailed("", "Odd %2 name", "gone", 3, en),
         "Could not start Odd %2 name.", "gone\r3 documents were not opened."},
        {"one document, ja", ShellTexts::launchFailed("24.0", "Adobe Illustrator 2020", "gone", 1, ja),
         "Adobe Illustrator 2020 (24.0) を起動できませんでした。", "gone\r1 個の書類は開かれていません。"},
        {"several documents, ja", ShellTexts::launchFailed("24.0", "A", "gone", 12, ja),
         "A (24.0) を起動できませんでした。", "gone\r12 個の書類は開かれていません。"},
        {"no document", ShellTexts::unexpectedError("", "", en), "An unexpected error occurred.", "?"},
        {"a document", ShellTexts::unexpectedError("a %1 b.ai", "boom", en),
         "The document “a %1 b.ai” could not be handled.", "boom\rThe other documents are handled as usual."},
        {"a document, ja", ShellTexts::unexpectedError("a.ai", "boom", ja), "書類 “a.ai” を処理できませんでした。",
         "boom\r残りの書類の処理を続けます。"},
        {"defect 21, ja", ShellTexts::defect2100("21.0.2", ja),
         "危険！\rIllustrator CC 2017 v21.0.2 が\rインストールされています",
         "v21.0.2 には特色名の文字化けを誘発する不具合があります。\rすぐにアップデートしてください。"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.alert.message, QString::fromUtf8(row.message)) << row.what;
        EXPECT_EQ(row.alert.explanation, QString::fromUtf8(row.explanation)) << row.what;
    }

    // The preferences that could not be saved: the file, then the reason, which names the lock when
    // the lock is at fault.
    using Cause = platform::SettingsStore::Cause;
    const QString file = QStringLiteral("/c %1/x.conf"), lock = file + QStringLiteral(".lock");
    const struct {
        const char* what;
        platform::SettingsStore::Failure result;
        const char* language;
        const char* message;
        const char* explanation;
    } notSaved[] = {
        {"a path through a file",
         {Cause::NotAFolder, file, {}},
         "en",
         "The preferences could not be saved to “/c %1/x.conf”.",
         "A part of its path is not a folder.\rPreferences changed in this run are lost."},
        {"a lock in use, ja",
         {Cause::LockInUse, lock, {}},
         "ja",
         "環境設定を「/c %1/x.conf」に保存できませんでした。",
         "ロックファイル「/c %1/x.conf.lock」がほかのプログラムに使用されています。\r"
         "今回変更した環境設定は失われます。"},
        {"a lock that is no file",
         {Cause::NotARegularFile, lock, {}},
         "en",
         "The preferences could not be saved to “/c %1/x.conf”.",
         "The preferences file “/c %1/x.conf.lock” is not a regular file.\rPreferences changed in this run are lost."},
        {"the system's reason, ja",
         {Cause::Other, file, QStringLiteral("I/O %1 error")},
         "ja",
         "環境設定を「/c %1/x.conf」に保存できませんでした。",
         "システムからの報告：I/O %1 error。\r今回変更した環境設定は失われます。"},
        {"no reason given",
         {Cause::Other, file, {}},
         "en",
         "The preferences could not be saved to “/c %1/x.conf”.",
         "The reason is not known.\rPreferences changed in this run are lost."},
        // The new file is in place: saved, and nothing lost but by a power failure, whatever the error.
        {"saved, but its folder not synced",
         {Cause::SavedButNotSynced, file, QStringLiteral("No space left on device")},
         "en",
         "The preferences were saved to “/c %1/x.conf”, but may not last.",
         "The system reports: No space left on device.\rPreferences changed in this run are kept, but a power failure "
         "could still undo them."},
        {"saved, but its folder not synced, ja",
         {Cause::SavedButNotSynced, file, QStringLiteral("I/O %1 error")},
         "ja",
         "環境設定を「/c %1/x.conf」に保存しましたが、失われるおそれがあります。",
         "システムからの報告：I/O %1 error。\r"
         "今回変更した環境設定は保存されていますが、停電などで電源が切れると元に戻る可能性があります。"},
    };
    for (const auto& row : notSaved) {
        const ShellTexts::Alert alert = ShellTexts::preferencesNotSaved(file, row.result, QLatin1String(row.language));
        EXPECT_EQ(alert.message, QString::fromUtf8(row.message)) << row.what;
        EXPECT_EQ(alert.explanation, QString::fromUtf8(row.explanation)) << row.what;
    }
    // On standard error the alert is one line: each of its sentences still ends with a full stop.
    EXPECT_EQ(AlertRouting::onOneLine(ShellTexts::preferencesNotSaved(
                  file, {Cause::Other, file, QStringLiteral("No such file or directory")}, en)),
              QStringLiteral("The preferences could not be saved to \u201c/c %1/x.conf\u201d. The system reports: No "
                             "such file or directory. Preferences changed in this run are lost."));
    EXPECT_EQ(ShellTexts::aboutVersionLine("1.0 %2", 7, en), QStringLiteral("Version 1.0 %2 (7)"));
    EXPECT_EQ(ShellTexts::aboutVersionLine("1.2.0", 42, ja), QString::fromUtf8("バージョン 1.2.0 (42)"));
}

// On standard error an alert is one line: the sentences its lines end keep their full stops, and a
// system's reason, which has none of its own, gets one.
TEST(ShellTexts, OnOneLineEachSentenceEnds)
{
    const QString en = QStringLiteral("en"), ja = QStringLiteral("ja");
    const struct {
        const char* what;
        ShellTexts::Alert alert;
        const char* line;
    } rows[] = {
        {"a document not handled",
         ShellTexts::unexpectedError(QStringLiteral("doc.ai"), QStringLiteral("File name too long"), en),
         "The document \u201cdoc.ai\u201d could not be handled. File name too long. The other documents are handled as "
         "usual."},
        {"a start that failed",
         ShellTexts::launchFailed("24.0", "Adobe Illustrator 2020",
                                  QStringLiteral("The application could not be started: Argument list too long"), 2, en),
         "Could not start Adobe Illustrator 2020 (24.0). The application could not be started: Argument list too "
         "long. 2 documents were not opened."},
        {"a message broken in two", ShellTexts::defect2200(en),
         "Danger! Illustrator CC 2018 v22.0.0 is installed. There is a serious bug in v22.0.0. Please update it now."},
        {"a message broken mid-sentence, ja", ShellTexts::defect2200(ja),
         "危険！ Illustrator CC 2018 v22.0.0 が インストールされています。 v22.0.0 には深刻なバグがあります。 "
         "すぐにアップデートしてください。"},
        {"a reason in Japanese", ShellTexts::unexpectedError(QString(), QString::fromUtf8("ファイル名が長すぎます"), ja),
         "予期しないエラーが発生しました。 ファイル名が長すぎます。"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(AlertRouting::onOneLine(row.alert), QString::fromUtf8(row.line)) << row.what;
}

TEST(CommandLine, DocumentsAreBytesMadeAbsolute)
{
    const QByteArray notUtf8("caf\xe9 (1) & $x.ai");
    const CommandLine line = CommandLine::parse(
        {"a.ai", "/abs/b.eps", notUtf8, "--reset-preferences", "--", "--preferences", "-"}, "/home/u/docs");
    ASSERT_EQ(line.documents.size(), 5);
    EXPECT_EQ(line.documents[0], QByteArray("/home/u/docs/a.ai"));
    EXPECT_EQ(line.documents[1], QByteArray("/abs/b.eps"));
    EXPECT_EQ(line.documents[2], "/home/u/docs/" + notUtf8);
    // After "--" everything is a document, also what looks like an option.
    EXPECT_EQ(line.documents[3], QByteArray("/home/u/docs/--preferences"));
    EXPECT_EQ(line.documents[4], QByteArray("/home/u/docs/-"));
    EXPECT_TRUE(line.resetPreferences);
    EXPECT_FALSE(line.showPreferences);
}

TEST(CommandLine, OptionsAndUnknownOptions)
{
    const CommandLine line = CommandLine::parse({"--preferences", "--frobnicate"}, "/tmp");
    EXPECT_TRUE(line.showPreferences);
    EXPECT_TRUE(line.documents.isEmpty());
    EXPECT_EQ(line.unknownOptions, QStringList{QStringLiteral("--frobnicate")});
}

TEST(InstanceChannelWire, RequestsSurviveTheTripByteForByte)
{
    InstanceChannel::Request sent{InstanceChannel::Command::Open,
                                  {QByteArray("/tmp/caf\xe9.ai"), QByteArray("/tmp/line\nbreak.eps"), QByteArray()}};
    QByteArray buffer = InstanceChannel::encode(sent);
    buffer += InstanceChannel::encode({InstanceChannel::Command::Preferences, {}});

    // Arriving in pieces: nothing is decided before the message is complete.
    QByteArray partial = buffer.left(7);
    EXPECT_EQ(InstanceChannel::decode(partial, nullptr), 0);

    InstanceChannel::Request received;
    ASSERT_EQ(InstanceChannel::decode(buffer, &received), 1);
    EXPECT_EQ(received.command, InstanceChannel::Command::Open);
    EXPECT_EQ(received.paths, sent.paths);
    ASSERT_EQ(InstanceChannel::decode(buffer, &received), 1);
    EXPECT_EQ(received.command, InstanceChannel::Command::Preferences);
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(InstanceChannelWire, ForeignBytesAreNoRequest)
{
    QByteArray garbage("\x00\x00\x00\x04"
                       "abcd",
                       8);
    EXPECT_EQ(InstanceChannel::decode(garbage, nullptr), -1);
    QByteArray huge("\x7f\xff\xff\xff", 4);
    EXPECT_EQ(InstanceChannel::decode(huge, nullptr), -1);
    QByteArray badCommand = InstanceChannel::encode({InstanceChannel::Command::Open, {}});
    badCommand[4 + 4 + 1] = 9; // after the length and the magic and version: the command
    EXPECT_EQ(InstanceChannel::decode(badCommand, nullptr), -1);
}

// Without a private runtime folder of this user the channel is not opened in a folder that others
// can write to: their socket could take this user's documents.
TEST(InstanceChannel, NoSharedFolderWithoutAPrivateRuntimeFolder)
{
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    // Someone else's file where this user's runtime folder would be made.
    QFile squatter(shared.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name)));
    ASSERT_TRUE(squatter.open(QIODevice::WriteOnly));
    squatter.close();

    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    InstanceChannel channel;
    const InstanceChannel::Role role = channel.elect({InstanceChannel::Command::Activate, {}});
    const QStringList left = QDir(shared.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const auto& [name, value] : {std::pair{"XDG_RUNTIME_DIR", runtime}, std::pair{"TMPDIR", tmp}}) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    EXPECT_EQ(role, InstanceChannel::Role::Failed);
    EXPECT_EQ(left.join(u','), QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name));
}

// A runtime folder of this test's own, so that no other Vorn Ai of the machine takes part.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() : saved_(qgetenv("XDG_RUNTIME_DIR"))
    {
        EXPECT_TRUE(dir_.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path()));
    }
    ~PrivateRuntimeFolder()
    {
        if (saved_.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", saved_);
    }

private:
    QTemporaryDir dir_;
    QByteArray saved_;
};

// The running instance holds the instance lock for as long as it listens; a start that cannot
// connect and cannot have the lock leaves the socket alone (its holder may only be too busy to take
// the connection), and becomes the running instance once the lock is free.
TEST(InstanceChannel, OnlyTheHolderOfTheLockListens)
{
    PrivateRuntimeFolder runtime;
    const QByteArray lock = QFile::encodeName(InstanceChannel::lockPath());
    const QByteArray socketPath = QFile::encodeName(InstanceChannel::serverName());
    {
        InstanceChannel primary;
        ASSERT_EQ(primary.elect({InstanceChannel::Command::Activate, {}}), InstanceChannel::Role::Primary);
        platform::InstanceLock other(lock);
        EXPECT_EQ(other.tryLock(), platform::InstanceLock::Result::Busy);
        primary.stopAccepting(false);
        EXPECT_EQ(other.tryLock(), platform::InstanceLock::Result::Locked);
    }

    // A holder of the lock without a socket (an instance that is still starting, or ending and
    // answering its last starts) is waited for, however long one instance after another takes, and
    // the start becomes the instance once the lock is free: it never goes on beside it.
    {
        auto holder = std::make_unique<platform::InstanceLock>(lock);
        ASSERT_EQ(holder->tryLock(), platform::InstanceLock::Result::Locked);
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            holder->unlock();
        });
        QElapsedTimer timer;
        timer.start();
        InstanceChannel start;
        QString problem;
        const InstanceChannel::Role role = start.elect({InstanceChannel::Command::Activate, {}}, &problem);
        release.join();
        EXPECT_EQ(role, InstanceChannel::Role::Primary) << qPrintable(problem);
        EXPECT_GE(timer.elapsed(), 1500);
        EXPECT_LT(timer.elapsed(), 5000);
        start.stopAccepting(false);
    }

    // A socket that refuses connections, while someone else holds the lock.
    ::unlink(socketPath.constData());
    const int fd = bindSocketFile(socketPath);
    ASSERT_GE(fd, 0);
    struct stat bound = {};
    ASSERT_EQ(::lstat(socketPath.constData(), &bound), 0);
    auto holder = std::make_unique<platform::InstanceLock>(lock);
    ASSERT_EQ(holder->tryLock(), platform::InstanceLock::Result::Locked);
    std::atomic<bool> untouched{true};
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        struct stat now = {};
        untouched = ::lstat(socketPath.constData(), &now) == 0 && now.st_ino == bound.st_ino;
        holder->unlock();
    });
    InstanceChannel start;
    const InstanceChannel::Role role = start.elect({InstanceChannel::Command::Activate, {}});
    release.join();
    ::close(fd);
    EXPECT_TRUE(untouched);
    EXPECT_EQ(role, InstanceChannel::Role::Primary);
    EXPECT_TRUE(start.isListening());
}


// A hand-over between a start (another thread here) and the running instance. The instance acts on
// a request only once the start has committed it: a start that gave up before (it closed) is never
// served late; one that an ending instance turns away becomes the instance itself.
TEST(InstanceChannel, TheInstanceActsOnlyOnACommittedRequest)
{
    PrivateRuntimeFolder runtime;
    const InstanceChannel::Request sent{InstanceChannel::Command::Open, {QByteArray("/tmp/a.ai")}};
    struct Row {
        const char* what;
        bool giveUp;             // the start closes after sending its request
        bool busy;               // the instance takes it only while it closes its intake
        bool accepting;          // how the intake is closed
        InstanceChannel::Role start;
        int served;
    };
    const Row rows[] = {
        {"taken from the event loop", false, false, true, InstanceChannel::Role::Forwarded, 1},
        {"taken while the intake closes", false, true, true, InstanceChannel::Role::Forwarded, 1},
        {"turned away while the intake closes", false, true, false, InstanceChannel::Role::Primary, 0},
        {"given up before the commit", true, false, true, InstanceChannel::Role::Forwarded, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        InstanceChannel instance;
        ASSERT_EQ(instance.elect({InstanceChannel::Command::Activate, {}}), InstanceChannel::Role::Primary);
        QList<InstanceChannel::Request> served;
        instance.onRequest = [&](const InstanceChannel::Request& request) {
            served.append(request);
            return true;
        };

        std::atomic<bool> done{false};
        InstanceChannel::Role role = InstanceChannel::Role::Failed;
        std::thread sender([&] {
            if (row.giveUp) {
                QLocalSocket socket;
                socket.connectToServer(InstanceChannel::serverName());
                if (socket.waitForConnected(5000)) {
                    socket.write(InstanceChannel::encode(sent));
                    socket.waitForBytesWritten(5000);
                }
                socket.abort();
                role = InstanceChannel::Role::Forwarded;
            } else {
                InstanceChannel start;
                role = start.elect(sent);
                start.stopAccepting(false);
            }
            done = true;
        });
        if (row.busy) {
            // Busy: no event is served until the intake closes, once the start is queued.
            QElapsedTimer queued;
            queued.start();
            while (connectionsIn(QFileInfo(InstanceChannel::serverName()).path()) < 1 && queued.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            instance.stopAccepting(row.accepting);
        } else if (row.giveUp) {
            // Stopped: the request and the closed connection are both there when it goes on.
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            waitFor([] { return false; }, 300);
        }
        const bool ended = waitFor([&] { return done.load(); }, 10000);
        sender.join();
        ASSERT_TRUE(ended);
        EXPECT_EQ(role, row.start);
        ASSERT_EQ(served.size(), row.served);
        if (row.served) {
            EXPECT_EQ(served.front().paths, sent.paths);
        }
        instance.stopAccepting(false);
    }
}

// An instance that finds, as its intake closes, that it stays the running one after all (a request
// it took keeps it up) listens again and keeps its lock: a later start hands its request to it instead
// of becoming an instance beside it. Closed turning starts away, it lets go whatever it would say.
TEST(InstanceChannel, AnInstanceThatStaysListensAgain)
{
    PrivateRuntimeFolder runtime;
    const QByteArray lock = QFile::encodeName(InstanceChannel::lockPath());
    InstanceChannel instance;
    ASSERT_EQ(instance.elect({InstanceChannel::Command::Activate, {}}), InstanceChannel::Role::Primary);
    QList<InstanceChannel::Request> served;
    instance.onRequest = [&](const InstanceChannel::Request& request) {
        served.append(request);
        return true;
    };
    int asked = 0;
    instance.keepListening = [&] {
        ++asked;
        return true;
    };
    instance.stopAccepting(true);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(instance.isListening());
    platform::InstanceLock other(lock);
    EXPECT_EQ(other.tryLock(), platform::InstanceLock::Result::Busy);

    const InstanceChannel::Request sent{InstanceChannel::Command::Preferences, {}};
    std::atomic<bool> done{false};
    InstanceChannel::Role role = InstanceChannel::Role::Failed;
    std::thread sender([&] {
        InstanceChannel start;
        role = start.elect(sent);
        start.stopAccepting(false);
        done = true;
    });
    const bool ended = waitFor([&] { return done.load(); }, 10000);
    sender.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(role, InstanceChannel::Role::Forwarded);
    ASSERT_EQ(served.size(), 1);
    EXPECT_EQ(served.front().command, InstanceChannel::Command::Preferences);

    instance.stopAccepting(false);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(instance.isListening());
    EXPECT_EQ(other.tryLock(), platform::InstanceLock::Result::Locked);
}

// Something at the lock path that no start made is dealt with at once: removed when it can be,
// else the start goes on without the channel, and says why.
TEST(InstanceChannel, SomethingElseAtTheLockPathIsDealtWithAtOnce)
{
    PrivateRuntimeFolder runtime;
    const QString lockPath = InstanceChannel::lockPath();
    const QByteArray lock = QFile::encodeName(lockPath);
    struct Row {
        const char* what;
        std::function<void()> make;
        InstanceChannel::Role role;
    };
    const Row rows[] = {
        {"an empty folder", [&] { ASSERT_TRUE(QDir().mkdir(lockPath)); }, InstanceChannel::Role::Primary},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.constData(), 0600), 0); }, InstanceChannel::Role::Primary},
        {"a folder that holds a file",
         [&] {
             ASSERT_TRUE(QDir().mkdir(lockPath));
             QFile kept(lockPath + QStringLiteral("/kept"));
             ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
         },
         InstanceChannel::Role::Failed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.make();
        QElapsedTimer timer;
        timer.start();
        InstanceChannel channel;
        QString problem;
        EXPECT_EQ(channel.elect({InstanceChannel::Command::Activate, {}}, &problem), row.role);
        EXPECT_LT(timer.elapsed(), 2000);
        if (row.role == InstanceChannel::Role::Failed) {
            EXPECT_EQ(problem, lockPath + QStringLiteral(" is a folder that is not empty"));
            EXPECT_TRUE(QFileInfo::exists(lockPath + QStringLiteral("/kept")));
            EXPECT_FALSE(channel.isListening());
            QDir(lockPath).removeRecursively();
        } else {
            EXPECT_TRUE(QFileInfo(lockPath).isFile());
            channel.stopAccepting(false);
            ::unlink(lock.constData());
        }
    }
}
