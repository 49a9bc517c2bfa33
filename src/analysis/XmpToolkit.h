#pragma once

#include "foundation/FileRef.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace FileInfo {

// Marks are the bytes '<', '&' and '=': each element, entity or attribute the toolkit builds a node
// for is one. The toolkit checks each new property against those its element has already, so its
// time grows with the square of those of one element; an array item ("<rdf:li") it only appends.
// The properties are the marks less the array items' tags: a long list of items (the ancestors of
// a document edited many times) parses as fast as its length.
struct XmpMarks {
    qint64 all = 0;
    qint64 properties = 0;
    XmpMarks& operator+=(const XmpMarks& other)
    {
        all += other.all;
        properties += other.properties;
        return *this;
    }
};

// What the scan measured of what the XMP toolkit would read of a document.
struct XmpMeasure {
    qint64 packetBytes = 0;       // every XMP packet, in every character form
    qint64 packetMarks = 0;       // the marks in them
    qint64 largestProperties = 0; // the most properties in one packet
    bool postScript = false; // the document begins as PostScript; then the next two were measured
    qint64 commentBytes = 0; // its "%%Creator:", "%%Title:", "%%For:" and "%%CreationDate:" lines
    bool docInfo = false;    // it holds a "/DOCINFO" pdfmark whose dictionary is not plain
    qint64 resourceBytes = -1; // the image resources of a Photoshop document; -1: none measured
    XmpMarks resourceMarks;
};

// The document as the analysis hands it to the XMP toolkit: the file the scan has open, no longer
// than the scan took it to be.
struct XmpSource {
    FileRef file;        // the document by its name (messages, the vanished check)
    QByteArray openPath; // opens the scan's own open file; empty: the document source has none
    qint64 length = 0;   // the document's length as the scan took it
    XmpMeasure measure;  // measured over those bytes
};

// The toolkit's share of the analysis's 64 MB, and the most properties it is handed in one parse
// (about half a second): its time grows with the square of the properties of one element, and its
// stack with their depth.
inline constexpr qint64 kToolkitMemory = qint64(40) << 20;
inline constexpr qint64 kPropertiesPerParse = 16384;
// What the toolkit holds while it reads bytes with marks among them (Exempi 2.6, the densest forms
// measured: about 7 bytes for each byte read, 700 for each node).
qint64 toolkitMemory(qint64 bytes, qint64 marks);
// Whether the toolkit can take every packet of the document, whichever of them it reads.
bool packetsFit(const XmpMeasure& measure);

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
