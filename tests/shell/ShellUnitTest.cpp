#include "shell/CommandLine.h"
#include "shell/InstanceChannel.h"
#include "shell/SystemVersion.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <pwd.h>
#include <utility>
#include <unistd.h>

TEST(SystemVersion, ThreeTwoDigitGroups)
{
    struct Row {
        const char* output;
        qint64 value;
    };
    const Row rows[] = {
        {"10.14.6\n", 101406},  {"10.14", 101400},   {"10.9.5", 100905},   {"10.15", 101500},
        {"11.2.3", 110203},     {"10.13.6.1", 101306}, {"10.100.1", 1010001}, {"", 0},
        {"  10.14.6  ", 101406}, {"11", 110000},      {"abc", 0},           {"10.14beta.2", 101402},
        {"10.06.01", 100601},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SystemVersion::fromText(QString::fromLatin1(row.output)), row.value) << row.output;
    EXPECT_EQ(SystemVersion::fromText(QStringLiteral("99999999999.99999999999.1")), std::numeric_limits<qint64>::max());
    EXPECT_LE(SystemVersion::fromText(QStringLiteral("10.14.99")), SystemVersion::kNewestSupported);
    EXPECT_GT(SystemVersion::fromText(QStringLiteral("10.15")), SystemVersion::kNewestSupported);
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
    QByteArray garbage("\x00\x00\x00\x04" "abcd", 8);
    EXPECT_EQ(InstanceChannel::decode(garbage, nullptr), -1);
    QByteArray huge("\x7f\xff\xff\xff", 4);
    EXPECT_EQ(InstanceChannel::decode(huge, nullptr), -1);
    QByteArray badCommand = InstanceChannel::encode({InstanceChannel::Command::Open, {}});
    badCommand[4 + 4 + 1] = 9;  // after the length and the magic and version: the command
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
