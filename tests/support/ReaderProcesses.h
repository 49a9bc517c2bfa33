#pragma once

// The XMP reader processes of a program under test, as the system lists them.

#include <QList>

#include <sys/types.h>

namespace ReaderProcesses {

// The XMP readers among the children of parent that have begun to take processor time (are busy
// with a document).
QList<pid_t> busyChildrenOf(qint64 parent);

// Whether the process has ended: gone, or waiting for whoever took it over to take its exit.
bool hasEnded(pid_t pid);

} // namespace ReaderProcesses
