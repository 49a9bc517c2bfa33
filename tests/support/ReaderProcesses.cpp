/*
 * Finds, through /proc, the XMP reader children of a process that hold given documents open, and
 * tells whether a process has ended. statFields reads /proc/PID/stat and splits what follows the
 * name, so field 0 is the state and field 1 the parent's PID. readingChildrenOf walks every /proc
 * entry, keeps those whose name and parent match, and then compares the targets of their
 * descriptors with the documents' canonical paths. hasEnded reads the state field alone.
 */
#include "ReaderProcesses.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ReaderProcesses {

namespace {

// The fields of /proc/PID/stat after the process's name; empty when it is gone.
QList<QByteArray> statFields(const QString& pid, QByteArray* name = nullptr)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // The last ')' is used because the name inside the parentheses may itself hold ')' or spaces.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return {};
    if (name)
        *name = text.left(close + 1);
    // Skipping ") " leaves the state first, e.g. "42 (cat) S 7 ..." gives "S", "7", ...
    return text.mid(close + 2).split(' ');
}

} // namespace

QList<pid_t> readingChildrenOf(qint64 parent, const QStringList& documents)
{
    QStringList wanted;
    // Canonical paths, so that they compare with the resolved targets of the /proc/PID/fd links.
    for (const QString& document : documents)
        wanted.append(QFileInfo(document).canonicalFilePath());
    QList<pid_t> found;
    // Entries that are not processes either have no stat file or fail the name test below.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QByteArray name;
        const QList<QByteArray> fields = statFields(entry, &name);
        // The kernel keeps only 15 characters of a name, so only that prefix is matched.
        if (fields.size() < 2 || !name.contains("(vornai-xmpreade") || fields.at(1).toLongLong() != parent)
            continue;
        // 0 to 2 are /dev/null and 3 its socket: a document comes after them.
        const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(entry));
        for (const QString& fd : descriptors.entryList(QDir::Files | QDir::System)) {
            if (fd.toInt() > 3 && wanted.contains(QFile::symLinkTarget(descriptors.filePath(fd)))) {
                found.append(pid_t(entry.toInt()));
                // A reader is listed once, however many of the documents it holds.
                break;
            }
        }
    }
    return found;
}

bool hasEnded(pid_t pid)
{
    const QList<QByteArray> fields = statFields(QString::number(pid));
    // "Z" is a zombie, which has exited but has not yet been reaped.
    return fields.isEmpty() || fields.first() == "Z";
}

} // namespace ReaderProcesses
