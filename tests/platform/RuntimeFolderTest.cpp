#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable (unsets it for a null value) and puts the old value back after.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const QByteArray& value) : name_(name), saved_(qgetenv(name))
    {
        set(value);
    }
    ~ScopedVariable() { set(saved_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const QByteArray& value) const
    {
        if (value.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, value);
    }
    const char* name_;
    QByteArray saved_;
};

QStringList* heardMessages = nullptr;

void hear(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (heardMessages)
        heardMessages->append(message);
}

// What the runtime folder is after a lookup: its path below the temporary folder, and its mode; or
// "none".
QString describe(const QString& found, const QString& temporary)
{
    if (found.isEmpty())
        return QStringLiteral("none");
    struct stat status = {};
    if (::lstat(QFile::encodeName(found).constData(), &status) != 0)
        return found + QStringLiteral(" (missing)");
    return QString(found).replace(temporary, QStringLiteral("TMP")) + u' ' + QString::number(status.st_mode, 8);
}

} // namespace

// Without XDG_RUNTIME_DIR the instance's folder is the one the toolkit falls back to, under the same
// checks: made for this user alone where there is none; refused where it is a link, a file, open to
// others or someone else's. It is found without a word, where the toolkit warns on every call.
TEST(RuntimeFolder, WithoutXdgRuntimeDirTheToolkitsFolderWithoutItsWarning)
{
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    const QString user = QFile::decodeName(account->pw_name);
    enum class Kind { None, Folder, LinkToFolder, File };
    const struct {
        const char* what;
        Kind kind;
        mode_t mode; // of the folder
        bool someoneElses;
    } rows[] = {
        {"none there yet", Kind::None, 0, false},
        {"a private folder", Kind::Folder, 0700, false},
        {"a sticky private folder", Kind::Folder, 01700, false},
        {"a folder others may read", Kind::Folder, 0755, false},
        {"a folder without write access", Kind::Folder, 0500, false},
        {"a link to a private folder", Kind::LinkToFolder, 0700, false},
        {"a file", Kind::File, 0, false},
        {"someone else's private folder", Kind::Folder, 0700, true},
    };
    const auto lay = [](const auto& row, const QByteArray& path) {
        const QByteArray folder = row.kind == Kind::LinkToFolder ? path + ".real" : path;
        if (row.kind == Kind::Folder || row.kind == Kind::LinkToFolder) {
            ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
            ASSERT_EQ(::chmod(folder.constData(), row.mode), 0);
        }
        if (row.kind == Kind::LinkToFolder) {
            ASSERT_EQ(::symlink(folder.constData(), path.constData()), 0);
        }
        if (row.kind == Kind::File) {
            QFile file(QFile::decodeName(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (row.someoneElses) {
            ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0);
        }
    };
    ScopedVariable runtime("XDG_RUNTIME_DIR", QByteArray());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.someoneElses && ::geteuid() != 0)
            continue; // only root can give a folder away
        // The same start for the toolkit and for us, each in a temporary folder of its own.
        QTemporaryDir toolkitTemporary, ownTemporary;
        ASSERT_TRUE(toolkitTemporary.isValid() && ownTemporary.isValid());
        QString toolkitFound, ownFound;
        QStringList heard;
        {
            ScopedVariable tmp("TMPDIR", QFile::encodeName(toolkitTemporary.path()));
            lay(row, QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + user));
            toolkitFound = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        }
        {
            ScopedVariable tmp("TMPDIR", QFile::encodeName(ownTemporary.path()));
            lay(row, QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + user));
            heardMessages = &heard;
            const QtMessageHandler previous = qInstallMessageHandler(hear);
            ownFound = platform::runtimeFolder();
            qInstallMessageHandler(previous);
            heardMessages = nullptr;
        }
        EXPECT_EQ(describe(ownFound, ownTemporary.path()), describe(toolkitFound, toolkitTemporary.path()));
        EXPECT_EQ(heard.join(u'\n'), QString());
    }
}

// A folder XDG_RUNTIME_DIR names is taken where the toolkit takes it: made where it is missing, kept
// where it is a private folder of this user. Where the toolkit refuses it, the toolkit's fallback is
// taken, and the refusal says why, without a word on the way.
TEST(RuntimeFolder, AFolderXdgRuntimeDirNamesIsTakenOrRefusedAsTheToolkitDoes)
{
    using Why = platform::RuntimeFolderRefusal::Why;
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    const QString user = QFile::decodeName(account->pw_name);
    enum class Kind { None, Folder, LinkToFolder, DanglingLink, File, Fifo, UnderAFile };
    const struct {
        const char* what;
        Kind kind;
        mode_t mode; // of the folder
        bool someoneElses;
        Why why;
    } rows[] = {
        {"none there yet", Kind::None, 0, false, Why::NotRefused},
        {"a private folder", Kind::Folder, 0700, false, Why::NotRefused},
        {"a sticky private folder", Kind::Folder, 01700, false, Why::NotRefused},
        {"a folder others may read", Kind::Folder, 0755, false, Why::NotPrivate},
        {"a folder without write access", Kind::Folder, 0500, false, Why::NotPrivate},
        {"a link to a private folder", Kind::LinkToFolder, 0700, false, Why::Link},
        {"a link to nothing", Kind::DanglingLink, 0, false, Why::Link},
        {"a file", Kind::File, 0, false, Why::NotAFolder},
        {"a named pipe", Kind::Fifo, 0, false, Why::NotAFolder},
        {"a name under a file", Kind::UnderAFile, 0, false, Why::CannotBeMade},
        {"someone else's private folder", Kind::Folder, 0700, true, Why::SomeoneElses},
    };
    // The named folder at base/named; the temporary folder (where the fallback lies) at base/tmp.
    const auto lay = [](const auto& row, const QString& base) {
        ASSERT_TRUE(QDir(base).mkdir(QStringLiteral("tmp")));
        const QByteArray path = QFile::encodeName(base + QStringLiteral("/named"));
        const QByteArray folder = row.kind == Kind::LinkToFolder ? path + ".real" : path;
        if (row.kind == Kind::Folder || row.kind == Kind::LinkToFolder) {
            ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
            ASSERT_EQ(::chmod(folder.constData(), row.mode), 0);
        }
        if (row.kind == Kind::LinkToFolder || row.kind == Kind::DanglingLink) {
            ASSERT_EQ(::symlink(row.kind == Kind::LinkToFolder ? folder.constData() : "nowhere", path.constData()), 0);
        }
        if (row.kind == Kind::File || row.kind == Kind::UnderAFile) {
            QFile file(QFile::decodeName(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (row.kind == Kind::Fifo) {
            ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
        }
        if (row.someoneElses) {
            ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0);
        }
    };
    const auto named = [](const auto& row, const QString& base) {
        return base + (row.kind == Kind::UnderAFile ? QStringLiteral("/named/run") : QStringLiteral("/named"));
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.someoneElses && ::geteuid() != 0)
            continue; // only root can give a folder away
        // The same start for the toolkit and for us, each in a folder of its own.
        QTemporaryDir toolkitBase, ownBase;
        ASSERT_TRUE(toolkitBase.isValid() && ownBase.isValid());
        QString toolkitFound, ownFound;
        platform::RuntimeFolderChoice own;
        QStringList heard;
        {
            lay(row, toolkitBase.path());
            ScopedVariable tmp("TMPDIR", QFile::encodeName(toolkitBase.path() + QStringLiteral("/tmp")));
            ScopedVariable runtime("XDG_RUNTIME_DIR", QFile::encodeName(named(row, toolkitBase.path())));
            toolkitFound = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        }
        {
            lay(row, ownBase.path());
            ScopedVariable tmp("TMPDIR", QFile::encodeName(ownBase.path() + QStringLiteral("/tmp")));
            ScopedVariable runtime("XDG_RUNTIME_DIR", QFile::encodeName(named(row, ownBase.path())));
            heardMessages = &heard;
            const QtMessageHandler previous = qInstallMessageHandler(hear);
            own = platform::chooseRuntimeFolder();
            ownFound = platform::runtimeFolder();
            qInstallMessageHandler(previous);
            heardMessages = nullptr;
        }
        EXPECT_EQ(describe(ownFound, ownBase.path()), describe(toolkitFound, toolkitBase.path()));
        EXPECT_EQ(own.folder, ownFound);
        EXPECT_EQ(heard.join(u'\n'), QString());
        EXPECT_EQ(own.named, named(row, ownBase.path()));
        EXPECT_EQ(own.namedRefusal.why, row.why);
        // Refused, the fallback is the toolkit's: runtime-<user> in the temporary folder.
        EXPECT_EQ(own.fallback,
                  row.why == Why::NotRefused ? QString() : ownBase.path() + QStringLiteral("/tmp/runtime-") + user);
        EXPECT_EQ(own.fallbackRefusal.why, Why::NotRefused);
        if (row.why == Why::NotPrivate) {
            EXPECT_EQ(own.namedRefusal.mode, unsigned(row.mode));
        }
        if (row.why == Why::CannotBeMade) {
            EXPECT_EQ(own.namedRefusal.systemReason, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
        }
        if (row.why == Why::SomeoneElses) {
            EXPECT_EQ(own.namedRefusal.owner, QFile::decodeName(::getpwuid(65534)->pw_name));
            EXPECT_EQ(own.namedRefusal.user, user);
        }
    }
}

// Where the fallback cannot be used either, there is no runtime folder, and the refusal of each
// says why: the instance then goes without one rather than into a folder that is not this user's.
TEST(RuntimeFolder, WithoutAUsableFallbackThereIsNone)
{
    using Why = platform::RuntimeFolderRefusal::Why;
    const passwd* account = ::getpwuid(::geteuid());
    ASSERT_NE(account, nullptr);
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString tmp = base.path() + QStringLiteral("/tmp");
    const QString fallback = tmp + QStringLiteral("/runtime-") + QFile::decodeName(account->pw_name);
    ASSERT_TRUE(QDir().mkpath(fallback));
    ASSERT_EQ(::chmod(QFile::encodeName(fallback).constData(), 0755), 0);
    ScopedVariable temporary("TMPDIR", QFile::encodeName(tmp));
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set ? "XDG_RUNTIME_DIR names a file" : "XDG_RUNTIME_DIR not set");
        QFile file(base.path() + QStringLiteral("/file"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ScopedVariable runtime("XDG_RUNTIME_DIR", set ? QFile::encodeName(file.fileName()) : QByteArray());
        QStringList heard;
        heardMessages = &heard;
        const QtMessageHandler previous = qInstallMessageHandler(hear);
        const platform::RuntimeFolderChoice choice = platform::chooseRuntimeFolder();
        const QString found = platform::runtimeFolder();
        qInstallMessageHandler(previous);
        heardMessages = nullptr;
        EXPECT_EQ(found, QString());
        EXPECT_EQ(choice.folder, QString());
        EXPECT_EQ(choice.namedRefusal.why, set ? Why::NotAFolder : Why::NotRefused);
        EXPECT_EQ(choice.fallbackRefusal.why, Why::NotPrivate);
        EXPECT_EQ(choice.fallbackRefusal.mode, 0755u);
        EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), QString()); // as the toolkit
        EXPECT_EQ(heard.join(u'\n'), QString());
    }
}
