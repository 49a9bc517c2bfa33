// platform::runtimeFolder on Linux: XDG_RUNTIME_DIR as the toolkit takes it, and where it is not set
// the toolkit's own fallback under its own checks, without its warning.

#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The name of the user with this id, as the toolkit resolves it; empty when there is none.
QString userName(uid_t uid)
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    return found ? QFile::decodeName(found->pw_name) : QString();
}

} // namespace

QString runtimeFolder()
{
    // Set: the toolkit checks the folder named there, and says what is wrong with one it refuses.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);

    // Not set: "runtime-<user>" in the temporary folder, made for this user alone where there is
    // none; one that is there is taken only when it is a folder of this user that nobody else may
    // use (not a link, mode 0700), as the toolkit takes it.
    const uid_t uid = ::geteuid();
    const QString folder = QDir::tempPath() + QStringLiteral("/runtime-") + userName(uid);
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) == 0)
        return folder;
    if (errno != EEXIST)
        return QString();
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != uid
        || (status.st_mode & 0777) != 0700)
        return QString();
    return folder;
}

} // namespace platform
