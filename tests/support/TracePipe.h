#pragma once

// A real regular file that never has data: the trace_pipe of a tracing instance of its own on
// tracefs (so that nothing else traces into it or holds it open), bound over a path for one child
// process inside a mount namespace of its own; the test's own namespace never sees the mounts. A
// blocking read(2) of it waits for ever, a non-blocking one answers EAGAIN.

#include <QByteArray>
#include <QString>

#include <functional>

class TracePipe {
public:
    // mountPoint: an empty folder where the child mounts tracefs; at: an existing file that the
    // pipe is bound over. Tries it all once in a child of its own.
    TracePipe(const QByteArray& mountPoint, const QByteArray& at);
    // Removes the tracing instance (its users must have ended).
    ~TracePipe();
    TracePipe(const TracePipe&) = delete;
    TracePipe& operator=(const TracePipe&) = delete;

    // Empty when the machine can do it; else why not, for GTEST_SKIP (no mount namespace, no
    // tracefs, no tracing instances).
    QString unavailable() const { return unavailable_; }

    // For QProcess::setChildProcessModifier: the mounts, made between fork and exec with system
    // calls only; the child exits with 97 when one fails.
    std::function<void()> childSetUp() const;

private:
    QByteArray mountPoint_;
    QByteArray at_;
    QByteArray instance_; // the instance's folder below mountPoint
    QByteArray pipe_;     // its trace_pipe
    bool created_ = false;
    QString unavailable_;
};
