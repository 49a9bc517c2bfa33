#include "analysis/XmpToolkit.h"

#include "analysis/FileInfo.h"
#include "analysis/PacketMeter.h"
#include "analysis/ScanSession.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include "platform/DocumentSource.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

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

// A document this short holds nothing any of the toolkit's readers could choke on: even its
// densest XMP (a node every few bytes) stays within kToolkitMemory and kPropertiesPerParse.
constexpr qint64 kSmallDocument = qint64(128) << 10;

// A zip package (the toolkit's own name for it), which its header does not list.
constexpr quint32 kUcfFormat = 0x55434620; // 'UCF '

bool fits(qint64 bytes, const XmpMarks& marks)
{
    return toolkitMemory(bytes, marks.all) <= kToolkitMemory && marks.properties <= kPropertiesPerParse;
}

// Whether what the toolkit's TIFF reader takes fits: the values of the tags of the first image's
// directory and of the Exif, GPS and interoperability directories it points to, and the marks of
// the XMP among them. It leaves the next images' directories and the tags it does not know (the
// strips, a Photoshop document's layers). The scan passes directories and values in any order, so
// they are read here, bounded, from the file the toolkit is about to open.
bool tiffReaderFits(const QByteArray& path)
{
    constexpr quint32 kXmpTag = 700, kLayersTag = 37724;
    constexpr quint32 kPointerTags[] = {34665, 34853, 40965}; // Exif, GPS, interoperability
    constexpr quint32 kMostEntries = 4096;
    constexpr size_t kMostDirectories = 4;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    auto readAt = [&file](qint64 at, qint64 size) { return file.seek(at) ? file.read(size) : QByteArray(); };
    const QByteArray header = readAt(0, 8);
    if (header.size() != 8
        || !(header.startsWith(QByteArrayView("II*\0", 4)) || header.startsWith(QByteArrayView("MM\0*", 4))))
        return false;
    const bool little = header[0] == 'I';
    auto number = [little](const char* p, int bytes) {
        quint32 v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= quint32(uchar(p[i])) << (8 * (little ? i : bytes - 1 - i));
        return v;
    };
    auto unitSize = [](quint32 type) -> qint64 {
        switch (type) {
        case 1: case 2: case 6: case 7: return 1; // bytes, text, signed bytes, undefined
        case 3: case 8: return 2;
        case 4: case 9: case 11: case 13: return 4;
        default: return 8; // rationals, doubles and whatever the reader may take them for
        }
    };
    qint64 bytes = 0;
    XmpMarks marks;
    std::vector<qint64> directories{number(header.constData() + 4, 4)};
    std::vector<qint64> seen;
    while (!directories.empty()) {
        const qint64 at = directories.back();
        directories.pop_back();
        if (std::find(seen.begin(), seen.end(), at) != seen.end())
            continue;
        seen.push_back(at);
        const QByteArray count = readAt(at, 2);
        if (seen.size() > kMostDirectories || count.size() != 2 || number(count.constData(), 2) > kMostEntries)
            return false;
        const qint64 entries = number(count.constData(), 2);
        const QByteArray table = readAt(at + 2, entries * 12);
        if (table.size() != entries * 12)
            return false;
        for (qint64 e = 0; e < entries; ++e) {
            const char* entry = table.constData() + e * 12;
            const quint32 tag = number(entry, 2);
            const qint64 size = qint64(number(entry + 4, 4)) * unitSize(number(entry + 2, 2));
            const quint32 value = number(entry + 8, 4);
            if (tag == kLayersTag)
                continue;
            bytes += size;
            if (std::find(std::begin(kPointerTags), std::end(kPointerTags), tag) != std::end(kPointerTags))
                directories.push_back(value);
            if (tag == kXmpTag) {
                if (toolkitMemory(bytes, 0) > kToolkitMemory)
                    return false;
                const QByteArray xmp = size <= 4 ? QByteArray(entry + 8, int(size)) : readAt(value, size);
                marks += scanning::marksIn(xmp.constData(), 0, xmp.size());
            }
        }
    }
    return fits(bytes, marks);
}

// Whether the reader the toolkit has for the document's format takes only what was measured.
// Otherwise it is made to read the packets alone, which packetsFit has bounded.
bool readerFits(const XmpSource& source, const QByteArray& path, XmpFileType format)
{
    const XmpMeasure& m = source.measure;
    switch (quint32(format)) {
    case XMP_FT_UNKNOWN: return false; // read by packets anyway
    case XMP_FT_PS:
    case XMP_FT_EPS:
        // Its PostScript reader also takes the comment lines, and does not come back from a
        // "/DOCINFO" pdfmark whose dictionary it cannot find.
        return m.postScript && !m.docInfo && toolkitMemory(m.packetBytes + m.commentBytes, m.packetMarks) <= kToolkitMemory;
    case XMP_FT_PHOTOSHOP: return m.resourceBytes >= 0 && fits(m.resourceBytes, m.resourceMarks);
    case XMP_FT_TIFF: return source.length <= kSmallDocument || tiffReaderFits(path);
    case XMP_FT_SWF:
    case kUcfFormat:
        // Their readers expand compressed data in memory: a document of a few kilobytes may hold
        // hundreds of megabytes.
        return false;
    default: return source.length <= kSmallDocument;
    }
}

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
    // the name, so the scan's open file reads as the document does. Its reader for that format
    // (native metadata before the XMP) is used where what it takes was measured.
    const QByteArray path = source.openPath.isEmpty() ? source.file.nativePath() : source.openPath;
    const XmpFileType format = xmp_files_check_file_format(path.constData());
    const int options = XMP_OPEN_READ | (readerFits(source, path, format) ? 0 : XMP_OPEN_USEPACKETSCANNING);
    objects.file = xmp_files_open_new(path.constData(), XmpOpenFileOptions(options));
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

qint64 toolkitMemory(qint64 bytes, qint64 marks)
{
    // Saturates: the measures of a huge document are only compared with the bound.
    const qint64 most = std::numeric_limits<qint64>::max() / 2;
    return std::min(bytes, most / 8) * 7 + std::min(marks, most / 1024) * 700;
}

bool packetsFit(const XmpMeasure& measure)
{
    // The toolkit keeps every packet it reads; the time and depth of a parse are one packet's.
    return toolkitMemory(measure.packetBytes, measure.packetMarks) <= kToolkitMemory
           && measure.largestProperties <= kPropertiesPerParse;
}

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
