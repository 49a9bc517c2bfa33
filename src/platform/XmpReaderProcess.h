#pragma once

// The XMP toolkit's reading of a document: opened read-only with its format left to the toolkit,
// its XMP packet, the CreatorTool property of the xmp: namespace. The toolkit's format readers take
// whatever a document holds, so they run in a small process of their own that the system holds
// within a memory and a processor-time limit; the process is kept for the run, started when first
// needed, started afresh after a document it failed on, and ended at once when the analysis is
// stopped or the application is asked to quit.

#include <QByteArray>

#include <atomic>

namespace platform {

struct ToolkitReading {
    enum class Outcome {
        Value,        // the document's XMP has a CreatorTool: value
        NoValue,      // no XMP, or none with a CreatorTool
        ToolkitError, // the toolkit failed on the document
        Failed,       // the reading passed a limit, or the reader died or could not be started
        Stopped,      // the analysis was stopped, or a quit was asked for, while it read
    };
    Outcome outcome = Outcome::NoValue;
    QByteArray value; // UTF-8, when Value
};

class XmpReaderProcess {
public:
    virtual ~XmpReaderProcess() = default;
    // Reads the file open behind descriptor (the reader gets the open file, not a name). Waits for
    // the answer; gives Stopped at once when cancelled is set meanwhile or a quit is asked for.
    virtual ToolkitReading creatorTool(int descriptor, const std::atomic<bool>* cancelled) = 0;
};

// The system's (src/platform/linux on Linux).
XmpReaderProcess& systemXmpReaderProcess();

} // namespace platform
