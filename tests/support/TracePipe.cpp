#include "TracePipe.h"

#include <atomic>
#include <cerrno>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The steps of the set-up, in order; a child exits with the number of the one that failed.
enum Step : int { Done = 0, OwnNamespace, PrivateMounts, MountTracefs, MakeInstance, BindPipe, RemoveInstance };

// Between fork and exec, or in a child that only exits: system calls only.
int enterAndMount(const char* mountPoint)
{
    if (::unshare(CLONE_NEWNS) != 0)
        return OwnNamespace;
    // Nothing mounted here reaches the namespace the test runs in.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return PrivateMounts;
    if (::mount("nodev", mountPoint, "tracefs", 0, nullptr) != 0)
        return MountTracefs;
    return Done;
}

int bindPipe(const char* pipe, const char* at)
{
    return ::mount(pipe, at, nullptr, MS_BIND, nullptr) == 0 ? int(Done) : int(BindPipe);
}

// Runs steps in a child of its own; the number of the step that failed, or Done.
template <typename Steps>
int inChild(Steps steps)
{
    const pid_t pid = ::fork();
    if (pid < 0)
        return OwnNamespace;
    if (pid == 0)
        ::_exit(steps());
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return OwnNamespace;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : OwnNamespace;
}

} // namespace

TracePipe::TracePipe(const QByteArray& mountPoint, const QByteArray& at) : mountPoint_(mountPoint), at_(at)
{
    static std::atomic<int> count{0};
    instance_ =
        mountPoint_ + "/instances/vornai-test-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(count++);
    pipe_ = instance_ + "/trace_pipe";

    const char* point = mountPoint_.constData();
    const char* instance = instance_.constData();
    const char* pipe = pipe_.constData();
    const char* target = at_.constData();
    const int failed = inChild([=] {
        if (const int step = enterAndMount(point))
            return step;
        if (::mkdir(instance, 0755) != 0)
            return int(MakeInstance);
        return bindPipe(pipe, target);
    });
    created_ = failed == Done || failed == BindPipe;
    switch (failed) {
    case Done: break;
    case OwnNamespace:
    case PrivateMounts: unavailable_ = QStringLiteral("no mount namespace of its own may be made here"); break;
    case MountTracefs: unavailable_ = QStringLiteral("tracefs cannot be mounted here"); break;
    case MakeInstance: unavailable_ = QStringLiteral("no tracing instance may be made here"); break;
    default: unavailable_ = QStringLiteral("a trace_pipe cannot be bound over a file here"); break;
    }
}

TracePipe::~TracePipe()
{
    if (!created_)
        return;
    const char* point = mountPoint_.constData();
    const char* instance = instance_.constData();
    inChild([=] {
        if (const int step = enterAndMount(point))
            return step;
        return ::rmdir(instance) == 0 ? int(Done) : int(RemoveInstance);
    });
}

std::function<void()> TracePipe::childSetUp() const
{
    // The texts are copied into the function, whose storage the child shares after the fork.
    return [point = mountPoint_, pipe = pipe_, at = at_] {
        if (enterAndMount(point.constData()) != Done || bindPipe(pipe.constData(), at.constData()) != Done)
            ::_exit(97);
    };
}
