#include "analysis/XmpToolkit.h"

#include "analysis/FileInfo.h"
#include "analysis/ScanSession.h"

#include "platform/DocumentSource.h"
#include "platform/XmpReaderProcess.h"

#include <cstring>

namespace FileInfo {

namespace {

XmpReader& replacement()
{
    static XmpReader reader;
    return reader;
}

XmpReading readInReaderProcess(const XmpSource& source)
{
    XmpReading reading;
    int descriptor = source.descriptor;
    // A document source without descriptors (one in memory) has the document opened by its name.
    platform::OpenedDocument byName;
    if (descriptor < 0) {
        byName = platform::systemDocuments().open(source.file.nativePath());
        descriptor = byName.reader ? byName.reader->descriptor() : -1;
    }
    if (descriptor < 0) {
        reading.status = XmpReading::Status::ToolkitError;
        return reading;
    }
    const platform::ToolkitReading read = platform::systemXmpReaderProcess().creatorTool(descriptor, source.cancelled);
    switch (read.outcome) {
    case platform::ToolkitReading::Outcome::Value:
        reading.status = XmpReading::Status::Value;
        reading.value = QString::fromUtf8(read.value);
        break;
    case platform::ToolkitReading::Outcome::NoValue: reading.status = XmpReading::Status::NoValue; break;
    case platform::ToolkitReading::Outcome::ToolkitError:
    case platform::ToolkitReading::Outcome::Failed: reading.status = XmpReading::Status::ToolkitError; break;
    case platform::ToolkitReading::Outcome::Stopped: throw Cancelled();
    }
    return reading;
}

} // namespace

void setXmpReader(XmpReader reader)
{
    replacement() = std::move(reader);
}

XmpReading readXmpWithToolkit(const XmpSource& source)
{
    return replacement() ? replacement()(source) : readInReaderProcess(source);
}

QString CreatorTool_mbs(const FileRef& file)
{
    ScanSession session(file);
    return toolkitAnswer(session, xmpCreatorTool);
}

QString xmpCreatorTool(const XmpSource& source)
{
    return toolkitCreatorTool(source, platform::systemDocuments());
}

QString toolkitCreatorTool(const XmpSource& source, platform::DocumentSource& documents)
{
    const FileRef& file = source.file;
    const XmpReading reading = readXmpWithToolkit(source);
    if (reading.status == XmpReading::Status::ToolkitError) {
        // A toolkit that fails on a document that has vanished meanwhile is a read error of the
        // analysis, not a toolkit failure.
        if (const int reason = documents.open(file.nativePath()).error)
            throw ReadError(file, reason, QString::fromLocal8Bit(std::strerror(reason)));
        showAnalysisMessage(QStringLiteral("error: CreatorTool_mbs"));
        return QString();
    }
    return reading.value;
}

} // namespace FileInfo
