#pragma once

#include "foundation/FileRef.h"

#include <QString>

#include <atomic>
#include <functional>

namespace FileInfo {

// The document as the analysis hands it to the XMP toolkit: the file the scan has open.
struct XmpSource {
    FileRef file;        // the document by its name (messages, the vanished check)
    int descriptor = -1; // the scan's own open file; -1: the document source has none, so the name is opened
    qint64 length = 0;   // the document's length as the scan took it
    const std::atomic<bool>* cancelled = nullptr; // set from another thread, it stops the reading
};

// What the XMP toolkit made of a document.
struct XmpReading {
    enum class Status { Value, NoValue, ToolkitError };
    Status status = Status::NoValue;
    QString value; // the CreatorTool text when status is Value
};

using XmpReader = std::function<XmpReading(const XmpSource&)>;

// The toolkit behind CreatorTool_mbs: the system's XMP reader process (platform/XmpReaderProcess.h),
// unless a test puts a reader of its own in its place (an empty reader restores the system's). A
// reading that passed the reader's limits is a toolkit error; one stopped by the cancel flag or a
// quit request throws Cancelled.
void setXmpReader(XmpReader reader);
XmpReading readXmpWithToolkit(const XmpSource& source);

} // namespace FileInfo
