#pragma once

#include "foundation/AlertRouting.h"
#include "foundation/FileRef.h"
#include "platform/XmpReaderProcess.h"

#include <QString>

#include <atomic>
#include <functional>

namespace FileInfo {

// The document as the analysis hands it to the XMP toolkit: the file the scan has open.
struct XmpSource {
    FileRef file;        // the document by its name (messages, the vanished check)
    int descriptor = -1; // the scan's own open file; -1: the document source has none, so the name is opened
    qint64 length = 0;   // the document's length as the scan took it
    qint64 readMs = 0;   // how long the scan took to read it whole
    const std::atomic<bool>* cancelled = nullptr; // set from another thread, it stops the reading
};

// What the XMP toolkit made of a document.
struct XmpReading {
    // Unavailable: the reader itself cannot be used (fault), whatever the document.
    enum class Status { Value, NoValue, ToolkitError, Unavailable };
    Status status = Status::NoValue;
    QString value; // the CreatorTool text when status is Value
    platform::XmpReaderFault fault;
};

using XmpReader = std::function<XmpReading(const XmpSource&)>;

// The toolkit behind CreatorTool_mbs: the system's XMP reader process (platform/XmpReaderProcess.h),
// unless a test puts a reader of its own in its place (an empty reader restores the system's). A
// reading that passed the reader's limits or its deadline is a toolkit error; one stopped by the
// cancel flag or a quit request throws Cancelled.
void setXmpReader(XmpReader reader);
XmpReading readXmpWithToolkit(const XmpSource& source);
// The same through the given reader process.
XmpReading readXmpIn(platform::XmpReaderProcess& process, const XmpSource& source);

// How long the toolkit may take for a document: its own passes over bytes the scan has just read,
// however slow their disk, and its processor time; a small document's reading ends within seconds.
std::chrono::milliseconds toolkitDeadline(const XmpSource& source);

// Who tells that the reader cannot be used. The application goes without it until it is started
// again and gives the system's reason in the user's locale, as it gives every system reason. A tool
// that reads documents for one run (vornai-fileinfo) goes without it for that run, and says the whole
// line in the language of its texts, the system's reason too.
enum class ReaderFaultTeller { Application, OneRunTool };
void setReaderFaultTeller(ReaderFaultTeller teller); // the application's unless set

// The alert that tells that the reader cannot be used: the program's path and why.
AlertRouting::Alert readerFaultAlert(const platform::XmpReaderFault& fault);

} // namespace FileInfo
