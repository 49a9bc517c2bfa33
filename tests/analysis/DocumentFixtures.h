#pragma once

#include "foundation/FileRef.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>

// Documents written by the tests themselves: PostScript headers, XMP packets, EPS and PSD bodies,
// sparse large files and resource-fork attributes.
namespace docfix {

// A temporary folder that holds the documents of one test.
class Folder {
public:
    Folder();
    FileRef write(const QString& name, const QByteArray& bytes) const;
    // A file of the given length made of zeros (a hole, cheap on disk) with pieces written at offsets.
    FileRef sparse(const QString& name, qint64 length, const QList<std::pair<qint64, QByteArray>>& pieces) const;
    FileRef ref(const QString& name) const;
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Lines joined by the line end, one after the last line too.
QByteArray lines(const QStringList& lines, const QByteArray& lineEnd = "\n");

// An XMP packet with the CreatorTool as an element of its own or as an attribute of the description.
QByteArray xmpPacket(const QString& creatorTool, bool attributeForm = false);

// The PostScript head of an Illustrator document: "%!PS-Adobe-3.0", the "%%Creator:" line and the
// "%%AI8_CreatorVersion:" line (each left out when empty).
QByteArray illustratorHead(const QString& creator, const QString& ai8, const QByteArray& lineEnd = "\n",
                           bool eps = false);

// A DOS EPS file: the binary header (C5 D0 D3 C6 and the section offsets) before the PostScript.
QByteArray dosEps(const QByteArray& postscript);

// A minimal Photoshop document with the XMP packet in its image resource 0x0424.
QByteArray psd(const QByteArray& xmp);

// Writes the resource-fork attribute; false (with errno) where the file system refuses it.
bool setFork(const FileRef& file, const QByteArray& fork);

// A resource fork whose version resource names the saved and the created version.
QByteArray forkWithVersions(const QByteArray& saved, const QByteArray& created);

// SHA-256 of a file's bytes and of its resource-fork attribute.
QByteArray fingerprint(const FileRef& file);

} // namespace docfix
