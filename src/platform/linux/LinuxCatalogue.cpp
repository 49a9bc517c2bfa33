#include "platform/linux/LinuxCatalogue.h"

#include "platform/FileSystem.h"
#include "platform/InfoPlist.h"
#include "platform/Services.h"

#include <QList>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::linux_impl {

namespace {

QByteArray readLink(const QByteArray& path)
{
    QByteArray buffer(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(path.constData(), buffer.data(), static_cast<size_t>(buffer.size()));
        if (n < 0)
            return {};
        if (n < buffer.size())
            return buffer.left(n);
        if (buffer.size() > 64 * 1024)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

template <typename F>
void forEachPid(F&& visit)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid > 0 && pid <= INT_MAX && end && *end == '\0')
            visit(static_cast<int>(pid));
    }
    ::closedir(proc);
}

template <typename F>
void forEachProcess(F&& visit)
{
    forEachPid([&](int pid) {
        const QByteArray exe = readLink("/proc/" + QByteArray::number(pid) + "/exe");
        if (!exe.isEmpty())
            visit(pid, exe);
    });
}

// True when the process's real and effective user are this user.
bool runsAsThisUser(int pid)
{
    const std::optional<QByteArray> status =
        FileSystem::readSystemFile("/proc/" + QByteArray::number(pid) + "/status", 64 * 1024);
    if (!status)
        return false;
    const qsizetype at = status->indexOf("\nUid:");
    if (at < 0)
        return false;
    const QList<QByteArray> ids =
        status->mid(at + 5, status->indexOf('\n', at + 1) - at - 5).simplified().split(' ');
    const QByteArray me = QByteArray::number(qulonglong(::getuid()));
    return ids.size() >= 2 && ids.at(0) == me && ids.at(1) == me;
}

// A canonical path (as realpath and /proc give them) inside the canonical folder: compared by whole
// components, so "/A/Foo.app2/x" is not inside "/A/Foo.app".
bool isInside(const QByteArray& path, const QByteArray& folder)
{
    if (folder == "/")
        return path.startsWith('/');
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == '/';
}

// The bundle's main executable as the bundle's own: the file (device and inode) and the bundle's
// resolved folder. Found only when the executable, all links followed, lies inside that folder.
struct OwnProgram {
    struct stat file {};
    QByteArray folder;
};

std::optional<OwnProgram> ownProgram(const QByteArray& bundlePath, const QByteArray& executable)
{
    if (bundlePath.isEmpty() || executable.isEmpty())
        return std::nullopt;
    char* resolved = ::realpath(bundlePath.constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    OwnProgram own;
    own.folder = resolved;
    std::free(resolved);
    // The identity and the resolved path come from one open file, so that they are of the same one.
    const int fd = ::open(executable.constData(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const bool regular = ::fstat(fd, &own.file) == 0 && S_ISREG(own.file.st_mode);
    const QByteArray path = regular ? readLink("/proc/self/fd/" + QByteArray::number(fd)) : QByteArray();
    ::close(fd);
    if (!regular || !isInside(path, own.folder))
        return std::nullopt;
    return own;
}

// True when the process runs the bundle's own program as this user: the same file (device and
// inode: a link or another path to it counts, a file beside it does not), started through a path
// inside the bundle. The path tells a hard link of a shared program inside the bundle from the
// program itself, which has the same inode. The user is checked too: a privileged user sees the
// executable of every process.
bool isInstanceOf(int pid, const OwnProgram& own)
{
    const QByteArray exe = "/proc/" + QByteArray::number(pid) + "/exe";
    struct stat running {};
    return ::stat(exe.constData(), &running) == 0 && running.st_dev == own.file.st_dev
           && running.st_ino == own.file.st_ino && isInside(readLink(exe), own.folder) && runsAsThisUser(pid);
}

QList<int> pidsRunning(const OwnProgram& own)
{
    QList<int> pids;
    forEachPid([&](int pid) {
        if (isInstanceOf(pid, own))
            pids.append(pid);
    });
    return pids;
}

} // namespace

QByteArray LinuxPaths::applicationsRoot()
{
    const QByteArray overridden = qgetenv("VORNAI_APPLICATIONS_DIR");
    return overridden.isEmpty() ? QByteArrayLiteral("/Applications") : overridden;
}

QString LinuxPaths::dataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QList<QByteArray> LinuxProcessTable::executables()
{
    QList<QByteArray> result;
    forEachProcess([&](int, const QByteArray& exe) { result.append(exe); });
    return result;
}

namespace {

class ProcSnapshot : public ProcessTable::Snapshot {
public:
    ProcSnapshot()
    {
        forEachPid([&](int pid) {
            struct stat running {};
            if (::stat(("/proc/" + QByteArray::number(pid) + "/exe").constData(), &running) == 0)
                byFile_[{running.st_dev, running.st_ino}].append(pid);
        });
    }

    bool runs(const QByteArray& bundlePath, const QByteArray& executable) override
    {
        const std::optional<OwnProgram> own = ownProgram(bundlePath, executable);
        if (!own)
            return false;
        const auto found = byFile_.find({own->file.st_dev, own->file.st_ino});
        if (found == byFile_.end())
            return false;
        // Only the few processes of that very file are looked at closely, and checked in full.
        return std::any_of(found->second.cbegin(), found->second.cend(),
                           [&](int pid) { return isInstanceOf(pid, *own); });
    }

private:
    std::map<std::pair<dev_t, ino_t>, QList<int>> byFile_;
};

} // namespace

std::unique_ptr<ProcessTable::Snapshot> LinuxProcessTable::snapshot()
{
    return std::make_unique<ProcSnapshot>();
}

QList<int> LinuxProcessTable::pidsRunning(const QByteArray& bundlePath, const QByteArray& executable)
{
    const std::optional<OwnProgram> own = ownProgram(bundlePath, executable);
    return own ? linux_impl::pidsRunning(*own) : QList<int>();
}

int LinuxBundleQuitter::quitBundle(const QByteArray& bundlePath)
{
    int asked = 0;
    const std::optional<OwnProgram> own = ownProgram(bundlePath, mainExecutablePath(bundlePath));
    if (!own)
        return 0;
    const pid_t self = ::getpid();
    for (int pid : pidsRunning(*own)) {
        if (pid == self)
            continue;
        // Held by a descriptor and checked again, so that a number reused meanwhile by another
        // process is never signalled.
        const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
        if (handle >= 0) {
            if (isInstanceOf(pid, *own) && ::syscall(SYS_pidfd_send_signal, handle, SIGTERM, nullptr, 0) == 0)
                ++asked;
            ::close(handle);
        } else if (errno == ENOSYS && isInstanceOf(pid, *own) && ::kill(pid, SIGTERM) == 0) {
            ++asked;
        }
    }
    return asked;
}

} // namespace platform::linux_impl

namespace platform {

LinuxCatalogueServices::~LinuxCatalogueServices()
{
    Services& s = services();
    if (s.paths == &paths)
        s.paths = nullptr;
    if (s.processTable == &processTable)
        s.processTable = nullptr;
    if (s.launcher == &launcher)
        s.launcher = nullptr;
    if (s.bundleQuitter == &bundleQuitter)
        s.bundleQuitter = nullptr;
}

void LinuxCatalogueServices::install()
{
    install(services());
}

void LinuxCatalogueServices::install(Services& s)
{
    s.paths = &paths;
    s.processTable = &processTable;
    s.launcher = &launcher;
    s.bundleQuitter = &bundleQuitter;
}

} // namespace platform
