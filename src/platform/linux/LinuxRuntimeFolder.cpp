// platform::runtimeFolder on Linux: the folder the toolkit takes, under the toolkit's own checks and
// with its fallback, but found without its warnings, and with the reason for a folder refused.

#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using Why = RuntimeFolderRefusal::Why;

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

QString userNameOrNumber(uid_t uid)
{
    const QString name = userName(uid);
    return name.isEmpty() ? QString::number(uid) : name;
}

// Whether the toolkit takes this folder: made for this user alone where there is none (and then
// taken as made); one that is there only when it is a folder of this user that nobody else may use
// (not a link, mode 0700).
RuntimeFolderRefusal check(const QString& folder, uid_t uid)
{
    RuntimeFolderRefusal refusal;
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) == 0)
        return refusal;
    if (errno != EEXIST) {
        refusal.why = Why::CannotBeMade;
        refusal.systemReason = QString::fromLocal8Bit(std::strerror(errno));
        return refusal;
    }
    struct stat status = {};
    if (::lstat(path.constData(), &status) != 0) {
        refusal.why = Why::CannotBeMade; // gone again since
        refusal.systemReason = QString::fromLocal8Bit(std::strerror(errno));
    } else if (S_ISLNK(status.st_mode)) {
        refusal.why = Why::Link;
    } else if (!S_ISDIR(status.st_mode)) {
        refusal.why = Why::NotAFolder;
    } else if (status.st_uid != uid) {
        refusal.why = Why::SomeoneElses;
        refusal.owner = userNameOrNumber(status.st_uid);
        refusal.user = userNameOrNumber(uid);
    } else if ((status.st_mode & 0777) != 0700) {
        refusal.why = Why::NotPrivate;
        refusal.mode = status.st_mode & 0777;
    }
    return refusal;
}

} // namespace

RuntimeFolderChoice chooseRuntimeFolder()
{
    RuntimeFolderChoice choice;
    const uid_t uid = ::geteuid();
    choice.named = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!choice.named.isEmpty()) {
        choice.namedRefusal = check(choice.named, uid);
        if (!choice.namedRefusal.refused()) {
            choice.folder = choice.named;
            return choice;
        }
    }
    choice.fallback = QDir::tempPath() + QStringLiteral("/runtime-") + userName(uid);
    choice.fallbackRefusal = check(choice.fallback, uid);
    if (!choice.fallbackRefusal.refused())
        choice.folder = choice.fallback;
    return choice;
}

QString runtimeFolder()
{
    return chooseRuntimeFolder().folder;
}

} // namespace platform
