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
#include <sys/wait.h>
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

LaunchResult failed(LaunchResult::Failure failure, int error = 0)
{
    LaunchResult result;
    result.failure = failure;
    if (error != 0)
        result.detail = QString::fromLocal8Bit(std::strerror(error));
    return result;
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
    ++walks_;
    return std::make_unique<ProcSnapshot>();
}

QList<int> LinuxProcessTable::pidsRunning(const QByteArray& bundlePath, const QByteArray& executable)
{
    const std::optional<OwnProgram> own = ownProgram(bundlePath, executable);
    return own ? linux_impl::pidsRunning(*own) : QList<int>();
}

QByteArray LinuxLauncher::bundleExecutable(const QByteArray& bundlePath, LaunchResult::Failure* failure)
{
    auto fail = [&](LaunchResult::Failure why) {
        if (failure)
            *failure = why;
        return QByteArray();
    };
    bool invalid = false;
    const QByteArray exe = mainExecutablePath(bundlePath, &invalid);
    if (exe.isEmpty())
        return fail(invalid ? LaunchResult::Failure::InvalidProgram : LaunchResult::Failure::NoProgram);
    struct stat st {};
    if (::stat(exe.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(LaunchResult::Failure::ProgramMissing);
    if (::access(exe.constData(), X_OK) != 0)
        return fail(LaunchResult::Failure::NotExecutable);
    return exe;
}

namespace {

// Runs exe with documents [from, from + count) as its arguments, detached: 0 once the program has
// been executed, else the system's reason why it was not.
int startDetached(const QByteArray& exe, const QList<QByteArray>& documents, qsizetype from, qsizetype count)
{
    // Everything the child needs is prepared here: after fork() it may only make system calls.
    // execv() does not write to its arguments.
    QList<char*> argv;
    argv.reserve(count + 2);
    argv.append(const_cast<char*>(exe.constData()));
    for (qsizetype i = from; i < from + count; ++i)
        argv.append(const_cast<char*>(documents.at(i).constData()));
    argv.append(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        // First child: a new session, then a grandchild that init adopts, so that nothing is left
        // as a zombie of this process.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int error = errno;
                (void)!::write(report[1], &error, sizeof error);
            }
            ::_exit(0);
        }
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            ::signal(sig, SIG_DFL);
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (null > 2)
                ::close(null);
        }
        // Descriptors of this application do not belong to the started one.
        ::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
        ::execv(argv[0], argv.data());
        const int error = errno;
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }

    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    int error = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// What one string of a new program's arguments or environment takes of the system's limit: its
// bytes, its NUL and its pointer.
qsizetype argumentCost(qsizetype bytes)
{
    return bytes + 1 + qsizetype(sizeof(char*));
}

} // namespace

qsizetype LinuxLauncher::argumentSpace(const QByteArray& exe)
{
    // The kernel takes a quarter of the stack limit (sysconf's answer), but never more than 6 MiB
    // (three quarters of its 8 MiB stack cap) nor less than 128 KiB.
    long limit = ::sysconf(_SC_ARG_MAX);
    if (limit <= 0)
        limit = 128 * 1024;
    qsizetype space = std::min<qsizetype>(limit, 6 * 1024 * 1024);
    // What every start takes besides the documents: the environment it inherits, the program's
    // path (copied once as the file to run and once as the first argument) and the closing pointers.
    for (char** entry = environ; entry && *entry; ++entry)
        space -= argumentCost(qsizetype(std::strlen(*entry)));
    space -= argumentCost(exe.size()) + exe.size() + 1 + 2 * qsizetype(sizeof(char*));
    // Room for what the kernel's count may add beyond this one.
    space -= std::max<qsizetype>(space / 16, 4096);
    return std::max<qsizetype>(space, 0);
}

QList<qsizetype> LinuxLauncher::startSizes(const QList<QByteArray>& documents, qsizetype space)
{
    // One argument is limited on its own to 32 pages, NUL included.
    const long page = ::sysconf(_SC_PAGESIZE);
    const qsizetype argumentMax = 32 * qsizetype(page > 0 ? page : 4096);
    QList<qsizetype> sizes;
    qsizetype count = 0;
    qsizetype used = 0;
    for (const QByteArray& document : documents) {
        const qsizetype cost = argumentCost(document.size());
        // A document that fits no start goes alone, so that its failure is its own.
        const bool alone = cost > space || document.size() + 1 > argumentMax;
        if (count > 0 && (alone || used + cost > space)) {
            sizes.append(count);
            count = 0;
            used = 0;
        }
        ++count;
        used += cost;
        if (alone) {
            sizes.append(count);
            count = 0;
            used = 0;
        }
    }
    if (count > 0)
        sizes.append(count);
    return sizes;
}

LaunchResult LinuxLauncher::openDocuments(const QByteArray& bundlePath, const QList<QByteArray>& documents)
{
    LaunchResult::Failure failure = LaunchResult::Failure::None;
    const QByteArray exe = bundleExecutable(bundlePath, &failure);
    if (exe.isEmpty())
        return failed(failure);

    // As many documents to each start as the system takes, in their order.
    qsizetype at = 0;
    for (const qsizetype size : startSizes(documents, argumentSpace(exe))) {
        const qsizetype end = at + size;
        while (at < end) {
            qsizetype count = end - at;
            int error = startDetached(exe, documents, at, count);
            // Should the system count more than reckoned, fewer documents go to each start.
            while (error == E2BIG && count > 1) {
                count = (count + 1) / 2;
                error = startDetached(exe, documents, at, count);
            }
            if (error != 0) {
                LaunchResult result = failed(LaunchResult::Failure::StartFailed, error);
                result.documentsStarted = at;
                return result;
            }
            at += count;
        }
    }
    LaunchResult result = LaunchResult::started();
    result.documentsStarted = documents.size();
    return result;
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
