// The product binary where XDG_RUNTIME_DIR names a folder it cannot use, or where the folder used in
// its place cannot be used either: one line of its own words per start, not the toolkit's warnings.
#include "EndToEnd.h"

using namespace EndToEnd;

namespace {

enum class Named { NotSet, SomeoneElses, OpenToOthers, UnderAFile, LinkToFolder, File };

struct RuntimeRow {
    const char* what;
    Named named;
    bool fallbackOpenToOthers; // the folder used in its place is there, with the mode 0755
    const char* locale;
    // All that is said; {named}, {fallback}, {user} and {nobody} stand for the folder XDG_RUNTIME_DIR
    // names, the one in its place, this user's name and the name of the user 65534.
    const char* said;
};

QString userName(uid_t uid)
{
    const passwd* account = ::getpwuid(uid);
    return account ? QFile::decodeName(account->pw_name) : QString::number(uid);
}

// A machine whose temporary folder is its own, where the folder in the place of the runtime folder
// is looked for; XDG_RUNTIME_DIR is set as the row says.
struct RuntimeMachine {
    explicit RuntimeMachine(Named named, bool fallbackOpenToOthers)
    {
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        const QString base = machine.dir("base");
        EXPECT_TRUE(QDir(base).mkdir(QStringLiteral("tmp")));
        fallback = base + QStringLiteral("/tmp/runtime-") + userName(::geteuid());
        if (fallbackOpenToOthers) {
            EXPECT_EQ(::mkdir(QFile::encodeName(fallback).constData(), 0755), 0);
            EXPECT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0755), 0);
        }
        env = machine.environment();
        env.insert(QStringLiteral("TMPDIR"), base + QStringLiteral("/tmp"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        this->named = base + (named == Named::UnderAFile ? QStringLiteral("/named/run") : QStringLiteral("/named"));
        const QByteArray path = QFile::encodeName(base + QStringLiteral("/named"));
        switch (named) {
        case Named::NotSet: this->named.clear(); return;
        case Named::SomeoneElses:
            EXPECT_EQ(::mkdir(path.constData(), 0700), 0);
            EXPECT_EQ(::chown(path.constData(), 65534, 65534), 0);
            break;
        case Named::OpenToOthers:
            EXPECT_EQ(::mkdir(path.constData(), 0755), 0);
            EXPECT_EQ(::chmod(path.constData(), 0755), 0);
            break;
        case Named::LinkToFolder:
            EXPECT_EQ(::mkdir(path + ".real", 0700), 0);
            EXPECT_EQ(::symlink(path + ".real", path.constData()), 0);
            break;
        case Named::UnderAFile:
        case Named::File: {
            QFile file(QFile::decodeName(path));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            break;
        }
        }
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), this->named);
    }

    QString expected(const char* said) const
    {
        return QString::fromUtf8(said)
            .replace(QStringLiteral("{named}"), named)
            .replace(QStringLiteral("{fallback}"), fallback)
            .replace(QStringLiteral("{user}"), userName(::geteuid()))
            .replace(QStringLiteral("{nobody}"), userName(65534));
    }

    Machine machine;
    QProcessEnvironment env;
    QString named;
    QString fallback;
};

// A start with a document that opens at once: it says the row's words, once, and nothing else, and
// the document still opens. Without a runtime folder it goes on without its channel, and says that too.
void expectItSaysWhichRuntimeFolderItUses(const RuntimeRow& row)
{
    const QString noChannel = QStringLiteral(
        "vornai: there is no private runtime folder for the socket; going on without the single-instance channel\n");
    SCOPED_TRACE(row.what);
    RuntimeMachine runtime(row.named, row.fallbackOpenToOthers);
    runtime.env.insert(QStringLiteral("LANG"), QLatin1String(row.locale));
    const QString document = runtime.machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
    QString said;
    ASSERT_TRUE(productRunsToItsEnd(runtime.env, {document}, &said)) << qPrintable(said);
    EXPECT_EQ(said, runtime.expected(row.said) + (row.fallbackOpenToOthers ? noChannel : QString()));
    ASSERT_TRUE(runtime.machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(runtime.machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{document}});
}

} // namespace

// Where XDG_RUNTIME_DIR names a folder the toolkit refuses, the start says once, in the user's
// language, which folder, why, and the folder used instead; where that one cannot be used either, it
// says so. Not set, with a folder to use in its place, it says nothing.
TEST(ProductBinary, ARuntimeFolderThatCannotBeUsedIsNamedOnceWithTheOneUsedInstead)
{
    const RuntimeRow rows[] = {
        {"a folder others may read, in Japanese", Named::OpenToOthers, false, "ja_JP.UTF-8",
         "vornai: XDG_RUNTIME_DIR が指すランタイムフォルダ「{named}」は使用しません：アクセス権が 0700 ではなく 0755 "
         "です。代わりにフォルダ「{fallback}」を使用します。\n"},
        {"a name under a regular file", Named::UnderAFile, false, "C.UTF-8",
         "vornai: The runtime folder “{named}” that XDG_RUNTIME_DIR names is not used: it cannot be made (Not a "
         "directory). The folder “{fallback}” is used instead.\n"},
        {"a link to a private folder", Named::LinkToFolder, false, "C.UTF-8",
         "vornai: The runtime folder “{named}” that XDG_RUNTIME_DIR names is not used: it is a symbolic link. The "
         "folder “{fallback}” is used instead.\n"},
        {"not set", Named::NotSet, false, "C.UTF-8", ""},
        {"not set, and the folder in its place open to others", Named::NotSet, true, "C.UTF-8",
         "vornai: XDG_RUNTIME_DIR is not set, and the folder “{fallback}” cannot be used as the runtime folder in its "
         "place: its access mode is 0755, not 0700.\n"},
        {"a file, and the folder in its place open to others", Named::File, true, "C.UTF-8",
         "vornai: The runtime folder “{named}” that XDG_RUNTIME_DIR names is not used: it is not a folder. Nor can the "
         "folder “{fallback}” be used in its place: its access mode is 0755, not 0700.\n"},
    };
    for (const RuntimeRow& row : rows)
        expectItSaysWhichRuntimeFolderItUses(row);
}

// The same where XDG_RUNTIME_DIR names another user's folder, as after a plain su.
TEST(ProductBinary, ARuntimeFolderOfAnotherUserIsNamedWithItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user; the test before checks the words of every "
                        "other folder that is refused";
    expectItSaysWhichRuntimeFolderItUses(
        {"a folder of another user", Named::SomeoneElses, false, "C.UTF-8",
         "vornai: The runtime folder “{named}” that XDG_RUNTIME_DIR names is not used: it belongs to {nobody}, not to "
         "{user}. The folder “{fallback}” is used instead.\n"});
}

// A later start with the same XDG_RUNTIME_DIR finds the running instance in the folder used instead
// (its lock and socket lie there) and hands it its document; each start says the line once.
TEST(ProductBinary, ALaterStartFindsTheFirstInTheFolderUsedInstead)
{
    RuntimeMachine runtime(Named::File, false);
    const QString line = runtime.expected("vornai: The runtime folder “{named}” that XDG_RUNTIME_DIR names is not "
                                          "used: it is not a folder. The folder “{fallback}” is used instead.\n");
    const QString document = runtime.machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
    QProcess instance; // idle until the document is handed to it
    instance.setProcessEnvironment(runtime.env);
    instance.start(QStringLiteral(VORNAI_BINARY), QStringList());
    ASSERT_TRUE(
        waitFor([&] { return QFile::exists(runtime.fallback + QStringLiteral("/vornai.socket")); }, kTimeoutMs));
    EXPECT_TRUE(QFile::exists(runtime.fallback + QStringLiteral("/vornai.lock")));
    QString said;
    ASSERT_TRUE(productRunsToItsEnd(runtime.env, {document}, &said)) << qPrintable(said);
    EXPECT_EQ(said, line);
    // The instance runs the document it was handed and ends.
    ASSERT_TRUE(instance.waitForFinished(kTimeoutMs));
    EXPECT_EQ(instance.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(instance.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(instance.readAllStandardError()), line);
    ASSERT_TRUE(runtime.machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(runtime.machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{document}});
}
