#pragma once

#include "foundation/FileRef.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/xattr.h>

// Documents the sheet tests write themselves.
namespace SheetFixtures {

inline FileRef writeDocument(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return FileRef();
    file.close();
    return FileRef::fromPath(path);
}

// A document whose evidence lies beyond offset bytes of zeros (a sparse file: cheap to make).
inline FileRef writeSparseDocument(const QTemporaryDir& dir, const QString& name, const QByteArray& head, qint64 offset,
                                   const QByteArray& tail)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(head) != head.size() || !file.seek(offset)
        || file.write(tail) != tail.size())
        return FileRef();
    file.close();
    return FileRef::fromPath(path);
}

// Gives the document a resource fork as the file system keeps it; false where it takes none.
inline bool setResourceFork(const FileRef& file, const QByteArray& fork)
{
    return ::setxattr(file.nativePath().constData(), "user.com.apple.ResourceFork", fork.constData(),
                      size_t(fork.size()), 0)
           == 0;
}

inline QByteArray xmp(const QByteArray& creatorTool)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
           "<xmp:CreatorTool>"
           + creatorTool + "</xmp:CreatorTool></rdf:Description></rdf:RDF></x:xmpmeta>\n";
}

} // namespace SheetFixtures
