#include "platform/linux/LinuxCatalogue.h"

#include "platform/InfoPlist.h"
#include "platform/Services.h"

#include <QList>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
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

QByteArray canonical(const QByteArray& path)
{
    if (path.isEmpty())
        return {};
    char* resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

template <typename F>
void forEachProcess(F&& visit)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || !end || *end != '\0')
            continue;
        const QByteArray exe = readLink(QByteArray("/proc/") + entry->d_name + "/exe");
        if (!exe.isEmpty())
            visit(static_cast<int>(pid), exe);
    }
    ::closedir(proc);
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

QList<int> LinuxProcessTable::pidsInBundle(const QByteArray& bundlePath)
{
    QList<int> pids;
    const QByteArray bundle = canonical(bundlePath);
    if (bundle.isEmpty() || bundle == "/")
        return pids;
    const QByteArray prefix = bundle + '/';
    forEachProcess([&](int pid, const QByteArray& exe) {
        if (exe.startsWith(prefix))
            pids.append(pid);
    });
    return pids;
}

QByteArray LinuxLauncher::bundleExecutable(const QByteArray& bundlePath, LaunchResult::Failure* failure)
{
    auto fail = [&](LaunchResult::Failure why) {
        if (failure)
            *failure = why;
        return QByteArray();
    };
    const QByteArray contents = bundlePath + "/Contents";
    const std::optional<InfoPlist> plist = InfoPlist::read(contents + "/Info.plist");
    const std::optional<QByteArray> name = plist ? plist->string("CFBundleExecutable") : std::nullopt;
    if (!name || name->isEmpty())
        return fail(LaunchResult::Failure::NoProgram);
    // The name is one file in Contents/MacOS, never a path out of the bundle.
    if (name->contains('/') || *name == "." || *name == "..")
        return fail(LaunchResult::Failure::InvalidProgram);
    const QByteArray exe = contents + "/MacOS/" + *name;
    struct stat st {};
    if (::stat(exe.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(LaunchResult::Failure::ProgramMissing);
    if (::access(exe.constData(), X_OK) != 0)
        return fail(LaunchResult::Failure::NotExecutable);
    return exe;
}

LaunchResult LinuxLauncher::openDocuments(const QByteArray& bundlePath, const QList<QByteArray>& documents)
{
    LaunchResult::Failure failure = LaunchResult::Failure::None;
    const QByteArray exe = bundleExecutable(bundlePath, &failure);
    if (exe.isEmpty())
        return failed(failure);

    // Everything the child needs is prepared here: after fork() it may only make system calls.
    QList<QByteArray> args;
    args.reserve(documents.size() + 1);
    args.append(exe);
    for (const QByteArray& document : documents)
        args.append(document);
    QList<char*> argv;
    argv.reserve(args.size() + 1);
    for (QByteArray& arg : args)
        argv.append(arg.data());
    argv.append(nullptr);

    // The grandchild reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return failed(LaunchResult::Failure::StartFailed, errno);

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return failed(LaunchResult::Failure::StartFailed, error);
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
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof error))
        return failed(LaunchResult::Failure::StartFailed, error);
    return LaunchResult::started();
}

int LinuxBundleQuitter::quitBundle(const QByteArray& bundlePath)
{
    int asked = 0;
    const pid_t self = ::getpid();
    for (int pid : LinuxProcessTable::pidsInBundle(bundlePath)) {
        if (pid != self && ::kill(pid, SIGTERM) == 0)
            ++asked;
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
