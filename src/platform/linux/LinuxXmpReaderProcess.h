#pragma once

// The XMP toolkit's readings in vornai-xmpreader (xmpreader/ReaderMain.cpp), started with
// posix_spawn, never by forking this process (it has threads): in a process group of its own, so
// that a Ctrl+C in the terminal reaches this process only, with nothing of this one but its socket.
// The open document goes over that socket as SCM_RIGHTS. The system holds the reader within
// setrlimit(2)'s address-space and processor-time limits, the latter for each document; disk waits
// cost no processor time, so a large document on a slow disk is not cut. A reader that failed a
// document (a limit, a crash, a toolkit error) is ended, and the next document gets a fresh one.

#include "platform/XmpReaderProcess.h"

#include <sys/types.h>

#include <mutex>

namespace platform {

// What the system allows the reader: its address space, and processor time for each document.
struct XmpReaderLimits {
    long long memoryBytes = 256ll << 20;
    int processorSeconds = 5;
};

class LinuxXmpReaderProcess : public XmpReaderProcess {
public:
    // program: the reader to start; by default vornai-xmpreader beside the running binary.
    explicit LinuxXmpReaderProcess(QByteArray program = besideThisProgram(), XmpReaderLimits limits = {});
    ~LinuxXmpReaderProcess() override;
    LinuxXmpReaderProcess(const LinuxXmpReaderProcess&) = delete;
    LinuxXmpReaderProcess& operator=(const LinuxXmpReaderProcess&) = delete;

    ToolkitReading creatorTool(int descriptor, const std::atomic<bool>* cancelled) override;

    // Also gives Stopped while stop() answers true (a quit request that has not reached the event
    // loop yet, which the thread waiting here keeps from running). Called from the waiting thread.
    void stopWhen(bool (*stop)());
    // Ends the reader at once, if one runs (the application quits).
    void end();
    // The reader's process, or -1 when none runs.
    pid_t readerProcess() const;

    static QByteArray besideThisProgram();

private:
    bool start();
    void endLocked();
    bool send(int descriptor);
    ToolkitReading awaitReply(const std::atomic<bool>* cancelled);
    bool stopped(const std::atomic<bool>* cancelled) const;

    const QByteArray program_;
    const XmpReaderLimits limits_;
    mutable std::mutex mutex_;
    pid_t pid_ = -1;
    int socket_ = -1;
    std::atomic<bool (*)()> stop_{nullptr};
};

// The one behind systemXmpReaderProcess().
LinuxXmpReaderProcess& linuxXmpReaderProcess();

} // namespace platform
