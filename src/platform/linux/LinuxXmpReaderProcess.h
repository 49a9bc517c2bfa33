#pragma once

// The XMP toolkit's readings in vornai-xmpreader (xmpreader/ReaderMain.cpp), started with
// posix_spawn, never by forking this process (it has threads): in a process group of its own, so
// that a Ctrl+C in the terminal reaches this process only, with nothing of this one but its socket.
// The open document goes over that socket as SCM_RIGHTS. The system holds the reader within
// setrlimit(2)'s address-space and processor-time limits, the latter for each document; disk waits
// cost no processor time, so a stopped reader or a file server that never answers is bounded by
// the reading's deadline instead. A reader that failed a document (a limit, the deadline, a crash,
// a toolkit error, a reply out of protocol) is ended with whatever it started (its process group),
// and the next document gets a fresh one. A reader told to end is never waited for without bound:
// one held by a read that a file server never answers outlives SIGKILL, and its exit is taken when
// it comes. A reader that cannot be started, or does not say it is ready, is the reader's own
// fault: it is reported once and not tried again in this run.

#include "platform/XmpReaderProcess.h"

#include <sys/types.h>

#include <QList>

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

// What the system allows the reader: its address space, and processor time for each document (the
// reader keeps lower limits it was given). How long a reader just started may take to say it is ready.
struct XmpReaderLimits {
    long long memoryBytes = 256ll << 20;
    int processorSeconds = 5;
    std::chrono::milliseconds readyWithin{10'000};
};

class LinuxXmpReaderProcess : public XmpReaderProcess {
public:
    // program: the reader to start; by default vornai-xmpreader beside the running binary.
    explicit LinuxXmpReaderProcess(QByteArray program = besideThisProgram(), XmpReaderLimits limits = {});
    ~LinuxXmpReaderProcess() override;
    LinuxXmpReaderProcess(const LinuxXmpReaderProcess&) = delete;
    LinuxXmpReaderProcess& operator=(const LinuxXmpReaderProcess&) = delete;

    ToolkitReading creatorTool(int descriptor, const std::atomic<bool>* cancelled,
                               std::chrono::milliseconds deadline) override;

    // Also gives Stopped while stop() answers true (a quit request that has not reached the event
    // loop yet, which the thread waiting here keeps from running). Called from the waiting thread.
    void stopWhen(bool (*stop)());
    // Ends the reader at once, if one runs (the application quits).
    void end();
    // The reader's process, or -1 when none runs.
    pid_t readerProcess() const;
    // Readers told to end whose exit has not come yet.
    QList<pid_t> endingReaders() const;

    static QByteArray besideThisProgram();

private:
    enum class Start { Ready, Stopped, Unusable, Failed };
    enum class Wait { Got, Ended, TimedOut, Stopped };
    using Clock = std::chrono::steady_clock;

    Start start(const std::atomic<bool>* cancelled);
    Start awaitGreeting(const std::atomic<bool>* cancelled);
    Start endedAtStart();
    // Ends the reader, if one runs; status: its exit, where it came at once.
    void endLocked(int* status = nullptr);
    void takeEndedExits();
    bool send(int descriptor);
    bool holdsUnasked() const;
    Wait receive(char* into, std::size_t size, const std::atomic<bool>* cancelled, Clock::time_point until);
    ToolkitReading awaitReply(const std::atomic<bool>* cancelled, std::chrono::milliseconds deadline);
    bool stopped(const std::atomic<bool>* cancelled) const;

    const QByteArray program_;
    const XmpReaderLimits limits_;
    mutable std::mutex mutex_;
    pid_t pid_ = -1;
    int socket_ = -1;
    std::vector<pid_t> ending_; // told to end, exit not taken yet
    std::uint32_t serial_ = 0;
    XmpReaderFault fault_;
    std::atomic<bool (*)()> stop_{nullptr};
};

// The one behind systemXmpReaderProcess().
LinuxXmpReaderProcess& linuxXmpReaderProcess();

} // namespace platform
