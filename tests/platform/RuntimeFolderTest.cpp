#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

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
