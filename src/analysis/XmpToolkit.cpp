#include "analysis/XmpToolkit.h"

#include "analysis/FileInfo.h"
#include "analysis/ScanSession.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include "platform/DocumentSource.h"

#include <cstring>
#include <mutex>

namespace FileInfo {

namespace {

XmpReader& replacement()
{
    static XmpReader reader;
    return reader;
}

// The toolkit's objects, released when the call returns (the file with them).
struct ToolkitObjects {
    XmpFilePtr file = nullptr;
    XmpPtr xmp = nullptr;
    XmpStringPtr text = nullptr;
    ~ToolkitObjects()
    {
        if (text)
            xmp_string_free(text);
        if (xmp)
            xmp_free(xmp);
        if (file) {
            xmp_files_close(file, XMP_CLOSE_NOOPTION);
            xmp_files_free(file);
        }
    }
};

XmpReading readWithExempi(const XmpSource& source)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmp_init(); });
    // One toolkit call at a time: the sheet's re-detection may run beside the GUI thread.
    static std::mutex toolkit;
    const std::lock_guard<std::mutex> lock(toolkit);

    XmpReading reading;
    ToolkitObjects objects;
    // Read-only, with the format left to the toolkit. It finds the format from the bytes, not from
    // the name, so the scan's open file reads as the document does.
    const QByteArray path = source.openPath.isEmpty() ? source.file.nativePath() : source.openPath;
    objects.file = xmp_files_open_new(path.constData(), XMP_OPEN_READ);
    if (!objects.file) {
        reading.status = XmpReading::Status::ToolkitError;
        return reading;
    }
    objects.xmp = xmp_new_empty();
    if (!objects.xmp || !xmp_files_get_xmp(objects.file, objects.xmp)) {
        // No packet is no error; the toolkit says which it was.
        reading.status = xmp_get_error() != 0 ? XmpReading::Status::ToolkitError : XmpReading::Status::NoValue;
        return reading;
    }
    objects.text = xmp_string_new();
    uint32_t bits = 0;
    if (objects.text && xmp_get_property(objects.xmp, NS_XAP, "CreatorTool", objects.text, &bits)) {
        reading.status = XmpReading::Status::Value;
        reading.value = QString::fromUtf8(xmp_string_cstr(objects.text));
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
    return replacement() ? replacement()(source) : readWithExempi(source);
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
