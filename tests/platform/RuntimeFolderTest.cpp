#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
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
    const struct {
        const char* what;
        std::function<void(const QByteArray& path)> lay;
        bool needsRoot;
    } rows[] = {
        {"none there yet", [](const QByteArray&) {}, false},
        {"a private folder", [](const QByteArray& path) { ::mkdir(path.constData(), 0700); }, false},
        {"a sticky private folder",
         [](const QByteArray& path) {
             ::mkdir(path.constData(), 0700);
             ::chmod(path.constData(), 01700);
         },
         false},
        {"a folder others may read",
         [](const QByteArray& path) {
             ::mkdir(path.constData(), 0700);
             ::chmod(path.constData(), 0755);
         },
         false},
        {"a folder without write access",
         [](const QByteArray& path) {
             ::mkdir(path.constData(), 0700);
             ::chmod(path.constData(), 0500);
         },
         false},
        {"a link to a private folder",
         [](const QByteArray& path) {
             ::mkdir((path + ".real").constData(), 0700);
             (void)!::symlink((path + ".real").constData(), path.constData());
         },
         false},
        {"a file",
         [](const QByteArray& path) {
             QFile file(QFile::decodeName(path));
             (void)file.open(QIODevice::WriteOnly);
         },
         false},
        {"someone else's private folder",
         [](const QByteArray& path) {
             ::mkdir(path.constData(), 0700);
             (void)!::chown(path.constData(), 65534, 65534);
         },
         true},
    };
    ScopedVariable runtime("XDG_RUNTIME_DIR", QByteArray());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.needsRoot && ::geteuid() != 0)
            continue;
        // The same start for the toolkit and for us, each in a temporary folder of its own.
        QTemporaryDir toolkitTemporary, ownTemporary;
        ASSERT_TRUE(toolkitTemporary.isValid() && ownTemporary.isValid());
        QString toolkitFound, ownFound;
        QStringList heard;
        {
            ScopedVariable tmp("TMPDIR", QFile::encodeName(toolkitTemporary.path()));
            row.lay(QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + user));
            toolkitFound = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        }
        {
            ScopedVariable tmp("TMPDIR", QFile::encodeName(ownTemporary.path()));
            row.lay(QFile::encodeName(QDir::tempPath() + QStringLiteral("/runtime-") + user));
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
