#include "platform/linux/LinuxCatalogue.h"

#include "platform/Services.h"

#include <QList>
#include <QLocale>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <plist/plist.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::linux_impl {

namespace {

constexpr qint64 kMaxInfoPlistBytes = 4 * 1024 * 1024;

bool japanese()
{
    return QLocale().language() == QLocale::Japanese;
}

QString tr2(const char* english, const char* japaneseText)
{
    return japanese() ? QString::fromUtf8(japaneseText) : QString::fromUtf8(english);
}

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

// The string under key at the top level of a regular Info.plist file of sane size.
std::optional<QByteArray> plistString(const QByteArray& plistPath, const char* key)
{
    const int fd = ::open(plistPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxInfoPlistBytes) {
        bytes.resize(static_cast<qsizetype>(st.st_size));
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    if (bytes.isEmpty())
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    std::optional<QByteArray> result;
    if (plist_get_node_type(root) == PLIST_DICT) {
        plist_t item = plist_dict_get_item(root, key);
        if (item && plist_get_node_type(item) == PLIST_STRING) {
            char* value = nullptr;
            plist_get_string_val(item, &value);
            if (value) {
                result = QByteArray(value);
                std::free(value);
            }
        }
    }
    plist_free(root);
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

QByteArray LinuxLauncher::bundleExecutable(const QByteArray& bundlePath, QString* reason)
{
    auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return QByteArray();
    };
    const QByteArray contents = bundlePath + "/Contents";
    const std::optional<QByteArray> name = plistString(contents + "/Info.plist", "CFBundleExecutable");
    if (!name || name->isEmpty())
        return fail(tr2("The application's Info.plist names no program to start.",
                        "アプリケーションの Info.plist に起動するプログラムがありません。"));
    // The name is one file in Contents/MacOS, never a path out of the bundle.
    if (name->contains('/') || *name == "." || *name == "..")
        return fail(tr2("The application's Info.plist names an invalid program.",
                        "アプリケーションの Info.plist のプログラム名が不正です。"));
    const QByteArray exe = contents + "/MacOS/" + *name;
    struct stat st {};
    if (::stat(exe.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(tr2("The application's program was not found.", "アプリケーションのプログラムが見つかりません。"));
    if (::access(exe.constData(), X_OK) != 0)
        return fail(tr2("The application's program may not be executed.",
                        "アプリケーションのプログラムを実行できません。"));
    return exe;
}

LaunchResult LinuxLauncher::openDocuments(const QByteArray& bundlePath, const QList<QByteArray>& documents)
{
    QString reason;
    const QByteArray exe = bundleExecutable(bundlePath, &reason);
    if (exe.isEmpty())
        return {false, reason};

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
        return {false, QString::fromLocal8Bit(std::strerror(errno))};

    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return {false, QString::fromLocal8Bit(std::strerror(error))};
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
        return {false, tr2("The application could not be started: ", "アプリケーションを起動できませんでした: ")
                           + QString::fromLocal8Bit(std::strerror(error))};
    return {true, {}};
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
