#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// Copies of programs for a test that starts one as another user. The build tree may lie where only
// its owner may go (a clone in root's home, which is drwx------), and a program its user cannot reach
// does not start; the copies lie in a fresh folder under /tmp that every user may enter, each under
// its own name, so that a program finds what lies beside it (vornai its XMP reader) there too.
class ReachableCopies {
public:
    // Copies each program (the file a link leads to) into the folder, for everyone to run.
    explicit ReachableCopies(const QStringList& programs)
    {
        QByteArray folder = "/tmp/vornai-reachable-XXXXXX";
        if (!::mkdtemp(folder.data())) {
            unavailable_ =
                QStringLiteral("no folder can be made in /tmp: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        folder_ = QFile::decodeName(folder);
        if (::chmod(folder.constData(), 0755) != 0) {
            unavailable_ = QStringLiteral("the folder %1 cannot be opened to every user").arg(folder_);
            return;
        }
        for (const QString& program : programs) {
            const QString copy = path(QFileInfo(program).fileName());
            if (!QFile::copy(program, copy) || ::chmod(QFile::encodeName(copy).constData(), 0755) != 0) {
                unavailable_ = QStringLiteral("%1 cannot be copied to %2").arg(program, folder_);
                return;
            }
        }
    }
    ~ReachableCopies()
    {
        if (!folder_.isEmpty())
            QDir(folder_).removeRecursively();
    }
    ReachableCopies(const ReachableCopies&) = delete;
    ReachableCopies& operator=(const ReachableCopies&) = delete;

    // Empty when every copy is there; else why not.
    const QString& unavailable() const { return unavailable_; }
    // The folder, which every user may enter.
    const QString& folder() const { return folder_; }
    // What lies in the folder under that name.
    QString path(const QString& name) const { return folder_ + u'/' + name; }
    // A folder in it that every user may enter too (for PATH); its path, empty where it cannot be made.
    QString subfolder(const QString& name) const
    {
        const QString made = path(name);
        return QDir().mkpath(made) && ::chmod(QFile::encodeName(made).constData(), 0755) == 0 ? made : QString();
    }

private:
    QString folder_;
    QString unavailable_;
};
