// vornai-xmpreader --memory BYTES --processor-seconds SECONDS
//
// The XMP toolkit's reading of documents, in a process of its own: the toolkit's format readers take
// whatever a document holds, in ways nobody outside can measure, so the system holds this process
// within a memory and a processor-time limit instead. A document that passes one ends the process;
// the one that started it tells the toolkit's failure and starts a fresh reader for the next.
// The limits never ask more than this process was given. Started by vornai
// (src/platform/linux/LinuxXmpReaderProcess), never by hand: the protocol is in ReaderProtocol.h.
#include "ReaderProtocol.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using xmpreader::Answer;

pid_t parent = 0;

extern "C" void onProcessorLimit(int)
{
    _exit(xmpreader::kExitProcessorTime);
}

// The process that started this one has gone (it crashed, or was killed): nobody waits for an
// answer any more, and nobody would end this one.
extern "C" void onTick(int)
{
    if (getppid() != parent)
        _exit(0);
}

// The processor time this process may take in all, as it was given: a document's share never goes
// past it.
rlim_t inheritedProcessorTime = RLIM_INFINITY;

// A limit of at most wanted: a lower one this process was given stays (asking more would fail).
bool limitAtMost(int resource, rlim_t wanted)
{
    rlimit current{};
    if (getrlimit(resource, &current) != 0)
        return false;
    const rlimit value{std::min(wanted, current.rlim_cur), std::min(wanted, current.rlim_max)};
    return setrlimit(resource, &value) == 0;
}

// Processor time from now on: this document's share, whatever the ones before it took.
bool allowProcessorTime(rlim_t seconds)
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return false;
    const rlim_t used = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1; // rounded up
    rlimit current{};
    if (getrlimit(RLIMIT_CPU, &current) != 0)
        return false;
    const rlimit value{std::min({used + seconds, inheritedProcessorTime, current.rlim_max}), current.rlim_max};
    return setrlimit(RLIMIT_CPU, &value) == 0;
}

// The toolkit's objects, released when a reading ends (the file with them).
struct ToolkitObjects {
    XmpFilePtr file = nullptr;
    XmpPtr xmp = nullptr;
    XmpStringPtr text = nullptr;
    ~ToolkitObjects()
    {
        if (text)
            xmp_string_free(text);
        if (xmp)
            xmp_free(xmp);
        if (file) {
            xmp_files_close(file, XMP_CLOSE_NOOPTION);
            xmp_files_free(file);
        }
    }
};

// The document opened read-only with the format left to the toolkit, its XMP, its CreatorTool.
Answer creatorTool(int descriptor, std::string& value)
{
    // The descriptor's own link opens the file the analysis has open, whatever its name names now.
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    ToolkitObjects objects;
    objects.file = xmp_files_open_new(path.c_str(), XMP_OPEN_READ);
    if (!objects.file)
        return Answer::ToolkitError;
    objects.xmp = xmp_new_empty();
    if (!objects.xmp || !xmp_files_get_xmp(objects.file, objects.xmp))
        return xmp_get_error() != 0 ? Answer::ToolkitError : Answer::NoValue; // no packet is no error
    objects.text = xmp_string_new();
    uint32_t bits = 0;
    if (!objects.text || !xmp_get_property(objects.xmp, NS_XAP, "CreatorTool", objects.text, &bits))
        return Answer::NoValue;
    value = xmp_string_cstr(objects.text);
    return value.size() > xmpreader::kMostValue ? Answer::TooLong : Answer::Value;
}

bool sendAll(int socket, const char* bytes, std::size_t size)
{
    for (std::size_t sent = 0; sent < size;) {
        const ssize_t n = send(socket, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

// The next request's document and its serial number; -1 once the socket is closed (or says
// anything else).
int nextDocument(int socket, std::uint32_t& serial)
{
    xmpreader::Request request;
    msghdr& message = request.message;
    ssize_t got;
    do
        got = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    int descriptor = -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS && c->cmsg_len == CMSG_LEN(sizeof(int)))
            std::memcpy(&descriptor, CMSG_DATA(c), sizeof(int));
    // The rest of a request that came in parts.
    std::size_t have = got > 0 ? std::size_t(got) : 0;
    while (got > 0 && have < xmpreader::kRequestLength) {
        do
            got = recv(socket, request.bytes + have, xmpreader::kRequestLength - have, 0);
        while (got < 0 && errno == EINTR);
        if (got > 0)
            have += std::size_t(got);
    }
    if (have == xmpreader::kRequestLength && request.bytes[0] == xmpreader::kAsk && descriptor >= 0
        && !(message.msg_flags & MSG_CTRUNC)) {
        serial = xmpreader::word(request.bytes + 1);
        return descriptor;
    }
    if (descriptor >= 0)
        close(descriptor);
    return -1;
}

bool reply(int socket, std::uint32_t serial, Answer answer, const std::string& value)
{
    const std::uint32_t length = answer == Answer::Value ? std::uint32_t(value.size()) : 0;
    std::string bytes(xmpreader::kReplyHeader, '\0');
    bytes[0] = char(answer);
    xmpreader::putWord(bytes.data() + 1, serial);
    xmpreader::putWord(bytes.data() + 5, length);
    bytes.append(value, 0, length);
    return sendAll(socket, bytes.data(), bytes.size());
}

int usage()
{
    std::fprintf(stderr, "vornai-xmpreader is started by vornai, not by hand\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    long long memory = 0;
    long long seconds = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        char* end = nullptr;
        const long long value = std::strtoll(argv[i + 1], &end, 10);
        if (!end || *end != '\0' || value <= 0)
            return usage();
        if (std::strcmp(argv[i], "--memory") == 0)
            memory = value;
        else if (std::strcmp(argv[i], "--processor-seconds") == 0)
            seconds = value;
        else
            return usage();
    }
    struct stat st{};
    if (argc != 5 || memory == 0 || seconds == 0 || fstat(xmpreader::kSocketDescriptor, &st) != 0 || !S_ISSOCK(st.st_mode))
        return usage();
    parent = getppid();

    // The limits hold before the toolkit reads anything (its library is loaded and initialised before
    // main, with what this process was given); no core file is left behind by a crash.
    rlimit processor{};
    if (getrlimit(RLIMIT_CPU, &processor) != 0 || !limitAtMost(RLIMIT_AS, rlim_t(memory))
        || !limitAtMost(RLIMIT_CORE, 0))
        return xmpreader::kExitSetUp;
    inheritedProcessorTime = processor.rlim_cur;
    struct sigaction action{};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onProcessorLimit;
    sigaction(SIGXCPU, &action, nullptr);
    action.sa_handler = onTick;
    action.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &action, nullptr);
    const itimerval tick{{0, 250'000}, {0, 250'000}};
    setitimer(ITIMER_REAL, &tick, nullptr);
    // Memory the toolkit cannot have ends the reading at once, whatever the toolkit would make of it
    // (AllocationFailure.cpp).
    if (!xmp_init())
        return xmpreader::kExitSetUp;
    if (!sendAll(xmpreader::kSocketDescriptor, xmpreader::kGreeting, xmpreader::kGreetingLength))
        return 0;

    for (;;) {
        std::uint32_t serial = 0;
        const int document = nextDocument(xmpreader::kSocketDescriptor, serial);
        if (document < 0)
            return 0;
        if (!allowProcessorTime(rlim_t(seconds)))
            return xmpreader::kExitSetUp;
        std::string value;
        const Answer answer = creatorTool(document, value);
        close(document);
        if (!reply(xmpreader::kSocketDescriptor, serial, answer, value))
            return 0;
    }
}
