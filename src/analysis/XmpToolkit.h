#pragma once

#include "foundation/FileRef.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace FileInfo {

// The document as the analysis hands it to the XMP toolkit: the file the scan has open, no longer
// than the scan took it to be.
struct XmpSource {
    FileRef file;             // the document by its name (messages, the vanished check)
    QByteArray openPath;      // opens the scan's own open file; empty: the document source has none
    qint64 length = 0;        // the document's length as the scan took it
    qint64 largestPacket = 0; // the longest XMP packet the scan measured over those bytes
};

// The longest packet the toolkit is handed: it holds about three times a packet's bytes while it
// parses it, and the analysis keeps within 64 MB.
inline constexpr qint64 kLargestToolkitPacket = qint64(8) << 20;

// What the XMP toolkit made of a document.
struct XmpReading {
    enum class Status { Value, NoValue, ToolkitError };
    Status status = Status::NoValue;
    QString value; // the CreatorTool text when status is Value
};

using XmpReader = std::function<XmpReading(const XmpSource&)>;

// The toolkit behind CreatorTool_mbs: Exempi, unless a test puts a reader of its own in its place
// (an empty reader restores Exempi).
void setXmpReader(XmpReader reader);
XmpReading readXmpWithToolkit(const XmpSource& source);

} // namespace FileInfo
