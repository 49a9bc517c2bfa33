#pragma once

// The XMP reader processes of a program under test, as the system lists them.

#include <QList>
#include <QStringList>

#include <sys/types.h>

namespace ReaderProcesses {

// The XMP readers among the children of parent that hold one of the documents open: they have been
// handed it and read it (a reader that is still starting holds none).
QList<pid_t> readingChildrenOf(qint64 parent, const QStringList& documents);

// Whether the process has ended: gone, or waiting for whoever took it over to take its exit.
bool hasEnded(pid_t pid);

} // namespace ReaderProcesses
