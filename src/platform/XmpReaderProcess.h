#pragma once

// The XMP toolkit's reading of a document: opened read-only with its format left to the toolkit,
// its XMP packet, the CreatorTool property of the xmp: namespace. The toolkit's format readers take
// whatever a document holds, so they run in a small process of their own that the system holds
// within a memory and a processor-time limit, and a reading within a deadline on the clock; the
// process is kept for the run, started when first needed, started afresh after a document it failed
// on, and ended at once when the analysis is stopped or the application is asked to quit.

#include <QByteArray>

#include <atomic>
#include <chrono>

namespace platform {

// Why the reader process cannot be used at all: its own fault, not a document's. Once met, it holds
// for the run.
struct XmpReaderFault {
    enum class Kind {
        None,
        NotStarted,   // the program could not be started: error
        EndedAtStart, // it ended before it said it was ready: exitCode, or signal
        SetUpFailed,  // it could not set up its limits or the toolkit
        Silent,       // it said nothing within seconds of its start
        NotTheReader, // what it said is not what the reader says
    };
    Kind kind = Kind::None;
    QByteArray program; // the reader's path
    int error = 0;
    int exitCode = 0;
    int signal = 0;
    int seconds = 0;
    // True for the reading that met it first (so that it is told once), false for the later ones.
    bool firstMet = false;
};

struct ToolkitReading {
    enum class Outcome {
        Value,          // the document's XMP has a CreatorTool: value
        NoValue,        // no XMP, or none with a CreatorTool
        ToolkitError,   // the toolkit failed on the document
        Failed,         // the reading passed a limit or its deadline, the reader died or broke the
                        // protocol, or no reader could be started for the moment
        Stopped,        // the analysis was stopped, or a quit was asked for, while it read
        ReaderUnusable, // the reader process itself cannot be used: fault
    };
    Outcome outcome = Outcome::NoValue;
    QByteArray value; // UTF-8, when Value
    XmpReaderFault fault;
};

class XmpReaderProcess {
public:
    virtual ~XmpReaderProcess() = default;
    // Reads the file open behind descriptor (the reader gets the open file, not a name). Waits for
    // the answer until deadline has passed since the document was handed over (then Failed, and the
    // reader is ended); gives Stopped at once when cancelled is set meanwhile or a quit is asked for.
    virtual ToolkitReading creatorTool(int descriptor, const std::atomic<bool>* cancelled,
                                       std::chrono::milliseconds deadline) = 0;
};

// The system's (src/platform/linux on Linux).
XmpReaderProcess& systemXmpReaderProcess();

} // namespace platform
