#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"

#include "platform/DocumentSource.h"
#include "platform/linux/LinuxXmpReaderProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace FileInfo;

namespace {

class XmpToolkitTest : public AnalysisTest {
protected:
    docfix::Folder folder;
};

// An XMP packet of about text bytes more than a small one: the CreatorTool as an attribute and one
// long text in a description of its own.
QByteArray longPacket(const QString& tool, qint64 text)
{
    QByteArray packet = docfix::xmpPacket(tool, true);
    packet.replace("\n </rdf:RDF>", "\n  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                                    "<dc:format>"
                                        + QByteArray(text, 'a') + "</dc:format></rdf:Description>\n </rdf:RDF>");
    return packet;
}

// The text in 32 bits ("32BE", "32LE") or 16 bits ("16BE", "16LE"), big- or little-endian.
QByteArray wide(const QByteArray& utf8, const char* form)
{
    const int width = form[0] == '3' ? 4 : 2;
    const bool bigEndian = form[2] == 'B';
    QByteArray out;
    for (const char32_t c : QString::fromUtf8(utf8).toUcs4())
        for (int b = 0; b < width; ++b)
            out.append(char((c >> (8 * (bigEndian ? width - 1 - b : b))) & 0xFF));
    return out;
}

// The system's documents, with a step taken at the first read of each opened document (while the
// analysis reads it).
class OnFirstRead : public platform::DocumentSource {
public:
    explicit OnFirstRead(std::function<void()> step) : step_(std::move(step)) {}
    platform::OpenedDocument open(const QByteArray& path) override
    {
        platform::OpenedDocument opened = platform::systemDocuments().open(path);
        if (opened.reader)
            opened.reader = std::make_unique<Reader>(std::move(opened.reader), step_);
        return opened;
    }
    QByteArray documentPath(const QByteArray& path) override { return platform::systemDocuments().documentPath(path); }

private:
    class Reader : public platform::DocumentReader {
    public:
        Reader(std::unique_ptr<platform::DocumentReader> inner, std::function<void()> step)
            : inner_(std::move(inner)),
              step_(std::move(step))
        {
        }
        platform::ReadOutcome read(char* into, qint64 size) override
        {
            if (step_)
                std::exchange(step_, {})();
            return inner_->read(into, size);
        }
        platform::ReadOutcome length() override { return inner_->length(); }
        int descriptor() const override { return inner_->descriptor(); }

    private:
        std::unique_ptr<platform::DocumentReader> inner_;
        std::function<void()> step_;
    };
    std::function<void()> step_;
};

} // namespace

// What Exempi makes of the documents the analysis hands it.
TEST_F(XmpToolkitTest, ExempiReadsTheCreatorTool)
{
    struct Case {
        const char* name;
        QString file;
        QByteArray content;
        QString tool;
    };
    const QByteArray element = docfix::xmpPacket(QStringLiteral("Adobe Illustrator 24.0 (Macintosh)"));
    const QByteArray attribute = docfix::xmpPacket(QStringLiteral("Adobe Photoshop CC 2019 (Macintosh)"), true);
    const Case cases[] = {
        {"PdfStyleAi", "a.ai", "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n" + element + "\n%%EOF\n",
         "Adobe Illustrator 24.0 (Macintosh)"},
        {"AttributeForm", "b.ai", "%PDF-1.5\n" + attribute + "\n", "Adobe Photoshop CC 2019 (Macintosh)"},
        {"Psd", "c.psd", docfix::psd(attribute), "Adobe Photoshop CC 2019 (Macintosh)"},
        // An EPS without XMP: the toolkit takes its "%%Creator:" comment.
        {"EpsWithoutXmp", "old.eps",
         docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 8.0"), QStringLiteral("8.0"), "\n", true),
         "Adobe Illustrator(R) 8.0"},
        {"NoPacket", "d.bin", "just bytes\n", ""},
        {"PacketWithoutCreatorTool", "f.ai",
         "%PDF-1.5\n" + QByteArray(element).replace("xmp:CreatorTool", "xmp:Label") + "\n", ""},
        {"Empty", "e.ai", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreatorTool_mbs(folder.write(c.file, c.content)), c.tool) << c.name;
    EXPECT_TRUE(alerts.messages.isEmpty());
}

TEST_F(XmpToolkitTest, ToolkitFailureShowsTheMessageAndGivesEmpty)
{
    FileInfo::setXmpReader([](const XmpSource&) {
        XmpReading reading;
        reading.status = XmpReading::Status::ToolkitError;
        return reading;
    });
    const FileRef f = folder.write(QStringLiteral("a.ai"), "x");
    EXPECT_EQ(CreatorTool_mbs(f), QString());
    EXPECT_EQ(alerts.messages, QStringList{QStringLiteral("error: CreatorTool_mbs")});
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(XmpToolkitTest, DocumentThatVanishedIsAReadError)
{
    const FileRef f = folder.write(QStringLiteral("gone.ai"), "x");
    FileInfo::setXmpReader([](const XmpSource& source) {
        QFile::remove(source.file.path());
        XmpReading reading;
        reading.status = XmpReading::Status::ToolkitError;
        return reading;
    });
    EXPECT_THROW(CreatorTool_mbs(f), ReadError);
    EXPECT_TRUE(alerts.messages.isEmpty());
}




namespace {

void appendBig32(QByteArray& out, quint32 v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xFF));
}

quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

// A PNG image with the XMP as the text of its "XML:com.adobe.xmp" chunk.
QByteArray pngWithXmp(const QByteArray& xmp)
{
    auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray out;
        appendBig32(out, quint32(data.size()));
        out.append(type).append(data);
        appendBig32(out, crc32(type + data));
        return out;
    };
    QByteArray header;
    appendBig32(header, 1);
    appendBig32(header, 1);
    header.append("\x08\x02\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header)
           + chunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + xmp) + chunk("IEND", "");
}

void appendLittle(QByteArray& out, quint32 v, int bytes)
{
    for (int b = 0; b < bytes; ++b)
        out.append(char((v >> (8 * b)) & 0xFF));
}

// A Flash movie whose body, the XMP in its Metadata tag, is compressed.
QByteArray compressedSwfWithXmp(const QByteArray& xmp)
{
    QByteArray body("\0\0\x18\x01\0", 5);       // no frame rectangle, 24 frames a second, one frame
    body.append("\x44\x11\x10\0\0\0", 6);        // FileAttributes: has metadata
    body.append("\x7f\x13", 2);                   // Metadata, with a long length
    appendLittle(body, quint32(xmp.size() + 1), 4);
    body.append(xmp).append('\0').append("\0\0", 2); // the End tag
    QByteArray out("CWS\x0a");
    appendLittle(out, quint32(8 + body.size()), 4);
    return out + qCompress(body).mid(4); // a zlib stream without Qt's length
}

// A zip package whose XMP, META-INF/metadata.xml, is deflated.
QByteArray zipWithXmp(const QByteArray& xmp)
{
    struct Entry {
        QByteArray name;
        QByteArray data;
        QByteArray stored; // as the zip holds it
        int method;
    };
    const QByteArray zlib = qCompress(xmp);
    const Entry entries[] = {
        {"mimetype", "application/vnd.adobe.indesign-idml-package", "application/vnd.adobe.indesign-idml-package", 0},
        {"META-INF/metadata.xml", xmp, zlib.mid(6, zlib.size() - 10), 8}, // raw deflate
    };
    QByteArray out;
    QByteArray directory;
    for (const Entry& e : entries) {
        QByteArray common;
        appendLittle(common, 20, 2); // version needed
        appendLittle(common, 0, 2);  // flags
        appendLittle(common, quint32(e.method), 2);
        appendLittle(common, 0, 4); // time and date
        appendLittle(common, crc32(e.data), 4);
        appendLittle(common, quint32(e.stored.size()), 4);
        appendLittle(common, quint32(e.data.size()), 4);
        appendLittle(common, quint32(e.name.size()), 2);
        appendLittle(common, 0, 2); // extra
        appendLittle(directory, 0x02014b50, 4);
        appendLittle(directory, 20, 2); // version made by
        directory.append(common);
        directory.append(QByteArray(10, '\0')); // comment, disk, attributes
        appendLittle(directory, quint32(out.size()), 4);
        directory.append(e.name);
        appendLittle(out, 0x04034b50, 4);
        out.append(common).append(e.name).append(e.stored);
    }
    const quint32 at = quint32(out.size());
    out.append(directory);
    appendLittle(out, 0x06054b50, 4);
    appendLittle(out, 0, 4); // disks
    appendLittle(out, 2, 2);
    appendLittle(out, 2, 2);
    appendLittle(out, quint32(directory.size()), 4);
    appendLittle(out, at, 4);
    appendLittle(out, 0, 2); // comment
    return out;
}

struct TiffTag {
    quint16 tag;
    quint16 type; // 1 byte, 2 text, 3 short, 4 long, 7 undefined
    QByteArray value;
};

// A little-endian TIFF image of 300 KB: its first directory with the tags, an Exif directory when
// exif has any, each directory's values after it, then the image's bytes.
QByteArray tiff(QList<TiffTag> tags, const QList<TiffTag>& exif = {})
{
    auto directory = [](QList<TiffTag> list, quint32 at) {
        std::sort(list.begin(), list.end(), [](const TiffTag& a, const TiffTag& b) { return a.tag < b.tag; });
        QByteArray table;
        QByteArray values;
        appendLittle(table, quint32(list.size()), 2);
        const quint32 valuesAt = at + 2 + 12 * quint32(list.size()) + 4;
        for (const TiffTag& t : list) {
            const int unit = t.type == 3 ? 2 : t.type == 4 ? 4 : 1;
            appendLittle(table, t.tag, 2);
            appendLittle(table, t.type, 2);
            appendLittle(table, quint32(t.value.size() / unit), 4);
            if (t.value.size() <= 4) {
                table.append(t.value.leftJustified(4, '\0'));
            } else {
                appendLittle(table, valuesAt + quint32(values.size()), 4);
                values.append(t.value);
                if (values.size() % 2)
                    values.append('\0');
            }
        }
        appendLittle(table, 0, 4); // no next directory
        return table + values;
    };
    auto number = [](quint32 v, int bytes) {
        QByteArray out;
        appendLittle(out, v, bytes);
        return out;
    };
    tags += {{256, 3, number(1, 2)}, {257, 3, number(1, 2)}, {258, 3, number(8, 2)}, {262, 3, number(1, 2)},
             {273, 4, number(8, 4)}, {277, 3, number(1, 2)}, {279, 4, number(1, 4)}};
    QByteArray first = directory(tags, 8);
    if (!exif.isEmpty()) {
        tags.append({34665, 4, number(0, 4)});
        const quint32 exifAt = 8 + quint32(directory(tags, 8).size());
        tags.last().value = number(exifAt, 4);
        first = directory(tags, 8) + directory(exif, exifAt);
    }
    return QByteArray("II*\0\x08\0\0\0", 8) + first + QByteArray(300'000, 'U');
}

// A TIFF image of two images: the first with the XMP, the second with a long description.
QByteArray tiffWithSecondImage(const QByteArray& xmp, const QByteArray& description)
{
    auto number = [](quint32 v, int bytes) {
        QByteArray out;
        appendLittle(out, v, bytes);
        return out;
    };
    // A directory at 'at' with one tag whose value follows it, then the offset of the next one.
    auto directory = [&number](quint16 tag, quint16 type, const QByteArray& value, quint32 at, quint32 next) {
        return number(1, 2) + number(tag, 2) + number(type, 2) + number(quint32(value.size()), 4) + number(at + 18, 4)
               + number(next, 4) + value;
    };
    const quint32 second = 8 + 18 + quint32(xmp.size()) + quint32(xmp.size() % 2);
    QByteArray first = directory(700, 7, xmp, 8, second);
    if (xmp.size() % 2)
        first.append('\0');
    return QByteArray("II*\0\x08\0\0\0", 8) + first + directory(270, 2, description, second, 0);
}

// The bytes in a gzip file (the toolkit's SVG reader inflates one).
QByteArray gzip(const QByteArray& bytes)
{
    const QByteArray zlib = qCompress(bytes);
    QByteArray out("\x1F\x8B\x08\0\0\0\0\0\0\x03", 10);
    out += zlib.mid(6, zlib.size() - 10); // the raw deflate stream
    appendLittle(out, crc32(bytes), 4);
    appendLittle(out, quint32(bytes.size()), 4);
    return out;
}

// A JPEG image whose Exif Software tag names the tool, with a comment of padding bytes.
QByteArray jpegWithSoftware(const QByteArray& software, qint64 padding)
{
    auto big = [](quint32 v, int bytes) {
        QByteArray out;
        for (int b = bytes - 1; b >= 0; --b)
            out.append(char((v >> (8 * b)) & 0xFF));
        return out;
    };
    const QByteArray value = software + '\0';
    const QByteArray tiffHeader = QByteArray("MM\0*", 4) + big(8, 4);
    const QByteArray directory = big(1, 2) + big(305, 2) + big(2, 2) + big(quint32(value.size()), 4) + big(26, 4) + big(0, 4);
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiffHeader + directory + value;
    QByteArray out = QByteArray("\xFF\xD8\xFF\xE1", 4) + big(quint32(exif.size() + 2), 2) + exif;
    for (; padding > 0; padding -= 60'000) {
        const qint64 n = std::min<qint64>(padding, 60'000);
        out += QByteArray("\xFF\xFE", 2) + big(quint32(n + 2), 2) + QByteArray(n, 'x');
    }
    return out + QByteArray("\xFF\xD9", 2);
}

} // namespace

// Every format goes to the toolkit's own reader, which takes native metadata before the XMP: the
// CreatorTool a Photoshop document names beside the thousands of ancestors of a document edited
// many times, the Software tag of a JPEG or a TIFF, the "%%Creator:" of an EPS without XMP.
TEST_F(XmpToolkitTest, EveryFormatIsReadByTheToolkitsOwnReader)
{
    const QByteArray photoshop = docfix::xmpPacket(QStringLiteral("Adobe Photoshop 21.0 (Macintosh)"), true);
    const QByteArray eps8 = docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 8.0"), QStringLiteral("8.0"), "\n", true);
    const QByteArray bare = QByteArray(photoshop).replace("<?xpacket end=\"r\"?>", "").mid(photoshop.indexOf("<x:xmpmeta"));
    const TiffTag software{305, 2, QByteArray("Adobe Photoshop 22.0 (Windows)").append('\0')};
    QByteArray ancestors = docfix::xmpPacket(QStringLiteral("Adobe Photoshop 25.0 (Macintosh)"), true);
    QByteArray items;
    for (int i = 0; i < 25'000; ++i)
        items += "<rdf:li>xmp.did:" + QByteArray::number(i, 16).rightJustified(32, '0') + "</rdf:li>";
    ancestors.replace("\n </rdf:RDF>", "\n  <rdf:Description rdf:about=\"\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\">"
                                        "<photoshop:DocumentAncestors><rdf:Bag>"
                                            + items + "</rdf:Bag></photoshop:DocumentAncestors></rdf:Description>\n </rdf:RDF>");
    struct Case {
        const char* name;
        QByteArray content;
        QString tool;
    };
    const Case cases[] = {
        {"Psd", docfix::psd(photoshop) + QByteArray(300'000, '<'), "Adobe Photoshop 21.0 (Macintosh)"},
        {"PsdWithTwentyFiveThousandAncestors", docfix::psd(ancestors), "Adobe Photoshop 25.0 (Macintosh)"},
        {"JpegWithExifSoftware", jpegWithSoftware("Adobe Photoshop 24.1 (Macintosh)", 260'000),
         "Adobe Photoshop 24.1 (Macintosh)"},
        {"EpsWithoutXmp", eps8, "Adobe Illustrator(R) 8.0"},
        {"EpsDocInfo", eps8 + "[ /Creator (Adobe Illustrator 9) /DOCINFO pdfmark\n", "Adobe Illustrator 9"},
        {"PngWithoutWrapper", pngWithXmp(bare + QByteArray(200'000, ' ')), "Adobe Photoshop 21.0 (Macintosh)"},
        {"CompressedSwf", compressedSwfWithXmp(bare), "Adobe Photoshop 21.0 (Macintosh)"},
        {"ZipPackage", zipWithXmp(bare), "Adobe Photoshop 21.0 (Macintosh)"},
        {"Tiff", tiff({software, {700, 7, photoshop}}), "Adobe Photoshop 22.0 (Windows)"},
        {"TiffWithALongDescription", tiff({software, {700, 7, photoshop}, {270, 2, QByteArray(6 << 20, 'd')}}),
         "Adobe Photoshop 22.0 (Windows)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreatorTool_mbs(folder.write(QStringLiteral("r.ai"), c.content)), c.tool) << c.name;
    EXPECT_TRUE(alerts.messages.isEmpty());
}

// A document that passes the reader's limits goes the way of a toolkit failure: the message, then
// the empty text; the next document is read as ever. A compressed SVG that the toolkit's reader
// inflates to far more than the reader's memory; an EPS whose "/DOCINFO" pdfmark has no '[' before
// it, where the toolkit's PostScript reader never comes back, until its processor time is up.
TEST_F(XmpToolkitTest, ADocumentThatPassesTheReadersLimitsIsAToolkitFailure)
{
    const QByteArray eps8 = docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 8.0"), QStringLiteral("8.0"), "\n", true);
    const QByteArray svg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"><metadata>"
                           + longPacket(QStringLiteral("tool"), 160 << 20) + "</metadata></svg>";
    const std::pair<const char*, QByteArray> cases[] = {
        {"Memory", gzip(svg)},
        {"ProcessorTime", eps8 + "/Creator (Adobe Illustrator 9) /DOCINFO pdfmark\n"},
    };
    const QString tool = QStringLiteral("Adobe Photoshop CC 2019 (Macintosh)");
    const FileRef next = folder.write(QStringLiteral("next.ai"), "%PDF-1.5\n" + docfix::xmpPacket(tool, true) + "\n");
    for (const auto& [name, content] : cases) {
        alerts.messages.clear();
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(CreatorTool_mbs(folder.write(QStringLiteral("hostile.ai"), content)), QString()) << name;
        EXPECT_LT(timer.elapsed(), 20'000) << name;
        EXPECT_EQ(alerts.messages, QStringList{QStringLiteral("error: CreatorTool_mbs")}) << name;
        EXPECT_EQ(CreatorTool_mbs(next), tool) << name;
        EXPECT_EQ(alerts.messages.size(), 1) << name;
    }
}

// A reader that cannot be used (here none where it should be) is its own fault, not the
// documents': it is told once, in an alert that names the program and why, no document shows the
// toolkit's failure, and each goes on without the toolkit's answer.
TEST_F(XmpToolkitTest, AReaderThatCannotBeUsedIsToldOnceAsItself)
{
    const QByteArray program = QFile::encodeName(folder.path()) + "/vornai-xmpreader";
    platform::LinuxXmpReaderProcess missing(program);
    setXmpReader([&missing](const XmpSource& source) { return readXmpIn(missing, source); });
    const QByteArray document = "%PDF-1.5\n" + docfix::xmpPacket(QStringLiteral("Adobe Photoshop CC 2019"), true) + "\n";
    EXPECT_EQ(CreatorTool_mbs(folder.write(QStringLiteral("a.ai"), document)), QString());
    EXPECT_EQ(CreatorTool_mbs(folder.write(QStringLiteral("b.ai"), document)), QString());
    EXPECT_TRUE(alerts.messages.isEmpty());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].icon, platform::AlertIcon::Caution);
    EXPECT_EQ(alerts.alerts[0].message,
              QStringLiteral("The XMP reader \u201c%1\u201d cannot be used.").arg(QFile::decodeName(program)));
    EXPECT_TRUE(alerts.alerts[0].explanation.startsWith(
        QStringLiteral("It could not be started: No such file or directory.\rUntil Vorn Ai is started again")))
        << qPrintable(alerts.alerts[0].explanation);
}

// The toolkit's reading has a deadline on the clock: short for a document read at once, and longer
// by the toolkit's passes over the bytes for one whose reads took their time (a slow disk, a file
// server), so that such a document is not cut.
TEST_F(XmpToolkitTest, TheToolkitsDeadlineGrowsWithTheTimeTheDocumentTookToRead)
{
    std::chrono::milliseconds deadline{};
    setXmpReader([&deadline](const XmpSource& source) {
        deadline = toolkitDeadline(source);
        return XmpReading();
    });
    const QByteArray document = "%PDF-1.5\n" + QByteArray(1000, ' ') + "\n";
    EXPECT_EQ(CreatorTool_mbs(folder.write(QStringLiteral("quick.ai"), document)), QString());
    const std::chrono::milliseconds quick = deadline;
    EXPECT_GE(quick, std::chrono::seconds(5));
    EXPECT_LE(quick, std::chrono::seconds(15));

    const auto wait = std::chrono::milliseconds(400);
    ScanConfig config = ScanConfig::standard();
    config.documents = std::make_shared<OnFirstRead>([wait] { std::this_thread::sleep_for(wait); });
    ScanSession slow(folder.write(QStringLiteral("slow.ai"), document), config);
    EXPECT_EQ(toolkitAnswer(slow, xmpCreatorTool), QString());
    EXPECT_GE(deadline - quick, 4 * wait);
}

// The toolkit reads the file the scan has open: a document renamed over by a huge sparse file
// while it is read gives the toolkit the bytes that were scanned, at once.
TEST_F(XmpToolkitTest, TheToolkitReadsTheFileTheScanHasOpen)
{
    const QString tool = QStringLiteral("Adobe Photoshop CC 2019 (Macintosh)");
    const FileRef f = folder.write(QStringLiteral("swapped.ai"), "%PDF-1.5\n" + docfix::xmpPacket(tool, true) + "\n");
    const FileRef huge = folder.sparse(QStringLiteral("huge.ai"), qint64(20) << 30, {{0, "%PDF-1.5\n"}});
    auto documents = std::make_shared<OnFirstRead>(
        [&] { ASSERT_EQ(std::rename(huge.nativePath().constData(), f.nativePath().constData()), 0); });
    ScanConfig config = ScanConfig::standard();
    config.documents = documents;
    AnalysisOptions options;
    options.config = &config;
    QElapsedTimer timer;
    timer.start();
    const FileClassPtr record = Analyse(f, options);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->XMP_CreatorTool, tool);
    EXPECT_LT(timer.elapsed(), 5'000);
    EXPECT_EQ(QFileInfo(f.path()).size(), qint64(20) << 30); // the name did name the other file
    EXPECT_TRUE(alerts.messages.isEmpty());
}

// A file that grows while the toolkit reads it may have given it bytes the scan never saw.
TEST_F(XmpToolkitTest, AFileThatGrewWhileTheToolkitReadItGivesNothing)
{
    const FileRef f = folder.write(QStringLiteral("grows.ai"), "%PDF-1.5\n");
    FileInfo::setXmpReader([](const XmpSource& source) {
        QFile file(source.file.path());
        EXPECT_TRUE(file.resize(source.length + 1));
        XmpReading reading;
        reading.status = XmpReading::Status::Value;
        reading.value = QStringLiteral("read past the scan");
        return reading;
    });
    EXPECT_EQ(GetCreatorTool(f, true), QString());
}

// Documents whose XMP the toolkit's readers take in ways of their own, each analysed in a process
// of its own: the analysis stays within its 64 MB whatever the reader makes of them (the reader is
// held within its limits by the system). Each went past 64 MB, or took minutes, when the toolkit
// read in the analysis's own process.
TEST_F(XmpToolkitTest, XmpOfEveryFormKeepsTheAnalysisWithinItsMemory)
{
    const QString toolPath =
        QDir(qEnvironmentVariable("VORNAI_TEST_BUILD_DIR")).filePath(QStringLiteral("tools/fileinfo/vornai-fileinfo"));
    if (!QFile::exists(toolPath))
        GTEST_SKIP() << "vornai-fileinfo is not built";
    const QString tool = QStringLiteral("tool");
    // The XMP without its packet wrapper, its text of n bytes.
    auto bare = [&tool](qint64 n) {
        const QByteArray packet = longPacket(tool, n);
        const qsizetype from = packet.indexOf("<x:xmpmeta");
        return packet.mid(from, packet.indexOf("</x:xmpmeta>") + 12 - from);
    };
    auto utf16Packet = [&tool](qint64 n) {
        const QByteArray packet = longPacket(tool, 0);
        const qsizetype at = packet.indexOf("</dc:format>");
        return "%PDF-1.5\n" + wide(packet.left(at), "16LE") + QByteArray("a\0", 2).repeated(n)
               + wide(packet.mid(at) + "\n", "16LE");
    };
    auto eps = [&tool](const QByteArray& packet) {
        return docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 8.0"), QString(), "\n", true)
               + "%ADO_ContainsXMP: MainFirst\n" + packet + "\n%%EOF\n";
    };
    auto laterEnd = [&](qint64 n) {
        return eps(longPacket(tool, n).replace("?>\n<x:xmpmeta", "?>\n<?xpacket end='x'?>\n<x:xmpmeta"));
    };
    // A header that says how long the packet is: the toolkit's scanner takes its word for it.
    auto paddingSaid = [&](qint64 n) {
        return eps(longPacket(tool, 0).replace("?>\n<x:xmpmeta", " bytes='" + QByteArray::number(n) + "'?>\n<x:xmpmeta"))
               + QByteArray(n, ' ');
    };
    // A trailer inside an attribute of the header, a long text after it.
    auto trailerInTheHeader = [&](qint64 n) {
        return eps(longPacket(tool, n).replace("?>\n<x:xmpmeta", " x=\"<?xpacket end='w'?>\"?>\n<x:xmpmeta"));
    };
    auto compressedSvg = [&](qint64 n) {
        const QByteArray svg = "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"><metadata>"
                               + longPacket(tool, n) + "</metadata></svg>";
        return gzip(svg);
    };
    struct Case {
        const char* name;
        std::function<QByteArray()> content;
    };
    const Case cases[] = {
        {"LongPacket", [&] { return "%PDF-1.5\n" + longPacket(tool, 24 << 20) + "\n"; }},
        {"Utf16Packet", [&] { return utf16Packet(24 << 20); }},
        {"EpsWhoseFirstTrailerIsNotValid", [&] { return laterEnd(40 << 20); }},
        {"EpsWhosePacketHeaderSaysItsLength", [&] { return paddingSaid(100'000'000); }},
        {"EpsWithATrailerInItsPacketHeader", [&] { return trailerInTheHeader(40 << 20); }},
        {"PsdResourceWithoutWrapper", [&] { return docfix::psd(bare(16 << 20)); }},
        {"PngWithItxt", [&] { return pngWithXmp(bare(16 << 20)); }},
        {"SmallCompressedSwf", [&] { return compressedSwfWithXmp(bare(16 << 20)); }},
        {"SmallZipPackage", [&] { return zipWithXmp(bare(20 << 20)); }},
        {"SmallCompressedSvg", [&] { return compressedSvg(200 << 20); }},
        {"TiffXmpWithoutWrapper", [&] { return tiff({{700, 7, bare(16 << 20)}}); }},
        {"TiffWithALargeTagInItsSecondImage", [&] { return tiffWithSecondImage(bare(0), QByteArray(40 << 20, 'd')); }},
    };
    const FileRef out = folder.ref(QStringLiteral("out.txt"));
    const QByteArray program = QFile::encodeName(toolPath);
    for (const Case& c : cases) {
        const FileRef f = folder.write(QStringLiteral("hostile.ai"), c.content());
        // A child's peak starts from its parent's size when it is started: this process gives back
        // what making the document took and its peak is reset to its size now, which is small.
        malloc_trim(0);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            GTEST_SKIP() << "the peak memory of this process cannot be reset";
        clear.close();

        const QByteArray document = f.nativePath();
        char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>("--peak"),
                        const_cast<char*>(document.constData()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.nativePath().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
        QFile printed(out.path());
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        const QByteArray text = printed.readAll();
        EXPECT_TRUE(text.contains("\nXMP: CreatorTool\t")) << c.name;
        const qsizetype at = text.lastIndexOf("peak-kB=");
        ASSERT_GE(at, 0) << c.name;
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(text.mid(at + 8).trimmed().toLongLong(), 64 * 1000) << c.name; // kilobytes
#endif
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "no memory figure means anything under the address sanitizer";
#endif
}
