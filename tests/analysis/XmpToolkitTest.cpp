#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"

#include "platform/DocumentSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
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
    // What the scan measured of the document, read in blocks of chunk bytes.
    static XmpMeasure measured(const FileRef& file, qint64 chunk)
    {
        ScanSession session(file, scaled(chunk));
        session.creatorTool(100); // a ladder's answer first, then the rest for the toolkit
        return session.xmpSource().measure;
    }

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

// The XMP with n more properties beside its CreatorTool.
QByteArray withProperties(QByteArray xmp, int n)
{
    QByteArray properties;
    for (int i = 0; i < n; ++i)
        properties += " xmp:p" + QByteArray::number(i) + "=\"\"";
    return xmp.replace(" xmp:CreatorTool=", properties + " xmp:CreatorTool=");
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
        QByteArray reopenPath() const override { return inner_->reopenPath(); }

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

// Packets are measured from "<?xpacket" to the valid trailer of their own character form,
// wherever the blocks cut them; a packet that never ends runs to the end of the document, and what
// lies between packets is no packet. Every packet counts: the toolkit keeps all it reads.
TEST_F(XmpToolkitTest, PacketsAreMeasuredWhereverTheBlocksCutThem)
{
    const QByteArray packet = docfix::xmpPacket(QStringLiteral("tool"), true);
    const qint64 p = packet.size();
    const QByteArray gap(20'000, 'x');
    const qint64 w2 = 2 * (p - 2); // the packet in 16 bits: its three-byte mark is one character
    auto withEnd = [&packet](const QByteArray& trailer) { return QByteArray(packet).replace("<?xpacket end=\"r\"?>", trailer); };
    struct Case {
        const char* name;
        QByteArray content;
        qint64 least; // the measure is at least this
        qint64 most;  // and at most this
    };
    const Case cases[] = {
        {"None", "%PDF-1.5\n" + gap, 0, 0},
        {"One", "%PDF-1.5\n" + packet + gap, p, p},
        {"ThreeApart", "%PDF-1.5\n" + packet + gap + packet + gap + packet, 3 * p, 3 * p},
        {"SingleQuotes", withEnd("<?xpacket end='w'?>") + gap, p, p},
        {"NeverEnds", "%PDF-1.5\n" + withEnd("<?xpacket-end=\"r\"?>") + gap, p + gap.size(), p + gap.size()},
        // Trailers the toolkit does not take do not end the packet.
        {"BadAccess", withEnd("<?xpacket end='x'?>") + gap + packet, p + gap.size() + p, p + gap.size() + p},
        {"MixedQuotes", withEnd("<?xpacket end='w\"?>") + gap, p + gap.size(), p + gap.size()},
        {"BlankBeforeEnd", withEnd("<?xpacket  end='w'?>") + gap, p + gap.size(), p + gap.size() + 1},
        {"NestedBegin", packet.left(60) + packet + gap, p + 60, p + 60},
        {"CutAtTheEnd", gap + "<?xpacket", 9, 9},
        {"CutTrailerAtTheEnd", gap + packet.left(p - 3), p - 3, p - 3},
        // The wide forms: the byte-order mark is one character of them. Text of one byte order read
        // one byte later is text of the other, so a packet is measured in both.
        {"Utf16BE", "%PDF-1.5\n" + wide(packet + "\n", "16BE") + gap, w2, 2 * w2},
        {"Utf16LE", "%PDF-1.5\n" + wide(packet + "\n", "16LE") + gap, w2, 2 * w2},
        {"Utf32BE", "%PDF-1.5\n" + wide(packet + "\n", "32BE") + gap, 2 * w2, 4 * w2},
        {"Utf32LE", "%PDF-1.5\n" + wide(packet + "\n", "32LE") + gap, 2 * w2, 4 * w2},
        // An 8-bit trailer ends no 16-bit packet.
        {"Utf16EndedIn8Bits", wide(packet.left(p - 19), "16LE") + "<?xpacket end='w'?>" + gap,
         2 * (p - 21) + 19 + gap.size(), 2 * (p - 21) + 19 + gap.size()},
    };
    for (const Case& c : cases) {
        const FileRef f = folder.write(QStringLiteral("m.ai"), c.content);
        for (const qint64 chunk : {qint64(1), qint64(5), qint64(16), qint64(37), qint64(4096)}) {
            const XmpMeasure m = measured(f, chunk);
            EXPECT_GE(m.packetBytes, c.least) << c.name << " in blocks of " << chunk;
            EXPECT_LE(m.packetBytes, c.most) << c.name << " in blocks of " << chunk;
        }
    }
}

// The marks of a packet ('<', '&' and '=': the nodes the toolkit builds) are counted wherever
// the blocks cut it, the array items' tags apart from the properties, and so are the toolkit's
// other readings: the image resources of a Photoshop document, the comment lines and pdfmarks of a
// PostScript one.
TEST_F(XmpToolkitTest, WhatTheToolkitsReadersTakeIsMeasured)
{
    const QByteArray packet = docfix::xmpPacket(QStringLiteral("tool"), true);
    const qint64 marks = packet.count('<') + packet.count('&') + packet.count('=');
    const QByteArray dense = QByteArray(packet).replace("/>", "/><a>&amp;=</a>");
    // Three items' tags ("<rdf:lix>" is none), five marks.
    const QByteArray listed = QByteArray(packet).replace("/>", "/><rdf:li>a</rdf:li><rdf:li\tb=''/><rdf:lix>");
    const QByteArray eps = docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 8.0"), QStringLiteral("8.0"), "\r", true);
    const qint64 creatorLine = QByteArray("%%Creator: Adobe Illustrator(R) 8.0").size();
    const qint64 titleLine = QByteArray("%%Title: (drawing)").size();
    for (const qint64 chunk : {qint64(1), qint64(7), qint64(4096)}) {
        XmpMeasure m = measured(folder.write(QStringLiteral("a.ai"), "%PDF\n" + packet + "\n" + dense), chunk);
        EXPECT_EQ(m.packetMarks, 2 * marks + 4) << chunk;
        EXPECT_EQ(m.largestProperties, marks + 4) << chunk;
        EXPECT_FALSE(m.postScript);
        EXPECT_EQ(m.resourceBytes, -1);
        m = measured(folder.write(QStringLiteral("a.ai"), "%PDF\n" + listed + "\n"), chunk);
        EXPECT_EQ(m.packetMarks, marks + 5) << chunk;
        EXPECT_EQ(m.largestProperties, marks + 2) << chunk;
        // In 32 bits the marker is known long after the blocks have passed its first marks.
        m = measured(folder.write(QStringLiteral("a.ai"), "%PDF\n" + wide(packet, "32LE")), chunk);
        EXPECT_EQ(m.packetMarks, marks) << chunk;

        m = measured(folder.write(QStringLiteral("b.eps"), eps + "[ /Creator (x) /DOCINFO pdfmark\r"), chunk);
        EXPECT_TRUE(m.postScript);
        EXPECT_EQ(m.commentBytes, creatorLine + titleLine) << chunk;
        // A "/DOCINFO" counts where the toolkit's reader might not find the '[' of its dictionary.
        const std::pair<QByteArray, bool> dictionaries[] = {
            {"[ /Creator (x) /DOCINFO pdfmark\r", false},
            {"[/Title(t)/Count 3/DOCINFO pdfmark\r", false},
            {"[ /Title (" + QByteArray(1'000, 't') + ") /DOCINFO pdfmark\r", false},
            {"/Creator (x) /DOCINFO pdfmark\r", true},
            {"(a[b) pop\r/Creator (x) /DOCINFO pdfmark\r", true},
            {"[ /Title (a\\) b) /DOCINFO pdfmark\r", true},
            {"[ /Title (" + QByteArray(20'000, 't') + ") /DOCINFO pdfmark\r", true},
            {"[ /Creator (x) /DOCINFO pdfmark\r/Creator (y) /DOCINFO pdfmark\r", false}, // walks back to the first
        };
        for (const auto& [dictionary, counts] : dictionaries)
            EXPECT_EQ(measured(folder.write(QStringLiteral("b.eps"), eps + dictionary), chunk).docInfo, counts)
                << dictionary.left(40).constData() << " in blocks of " << chunk;
        m = measured(folder.write(QStringLiteral("c.eps"), docfix::dosEps(eps + "%%Title: " + QByteArray(5'000, 'x'))), chunk);
        EXPECT_TRUE(m.postScript);
        EXPECT_FALSE(m.docInfo);
        EXPECT_EQ(m.commentBytes, creatorLine + titleLine + 9 + 5'000) << chunk; // the last runs to the end

        m = measured(folder.write(QStringLiteral("d.psd"), docfix::psd(listed)), chunk);
        EXPECT_EQ(m.resourceBytes, 12 + listed.size() + listed.size() % 2) << chunk;
        EXPECT_EQ(m.resourceMarks.all, marks + 5) << chunk;
        EXPECT_EQ(m.resourceMarks.properties, marks + 2) << chunk;
    }
    // A dictionary whose '[' came in the block before, one longer than what is kept of a block: the
    // blocks of 30,000 bytes from the ladders' step at 10,000 end at 40,000.
    const QByteArray padding = "%" + QByteArray(39'990 - 2 - eps.size(), 'p') + "\r";
    const QByteArray late = eps + padding + "[ /Title (" + QByteArray(1'000, 't') + ") /DOCINFO pdfmark\r";
    EXPECT_FALSE(measured(folder.write(QStringLiteral("b.eps"), late), 30'000).docInfo);
}

// Packets too long or too dense for the toolkit to parse within the analysis's memory and time
// are not handed to it: the CreatorTool is then empty. With the limit off the scan measures the
// packets the ladders did not reach.
TEST_F(XmpToolkitTest, PacketsTooLongForTheAnalysisAreNotHandedToTheToolkit)
{
    fakeToolkit(QStringLiteral("toolkit value"));
    const QString tool = QStringLiteral("Adobe Photoshop 21.0");
    const qint64 small = docfix::xmpPacket(tool, true).size();
    const qint64 most = kToolkitMemory / 7 - 10'000; // bytes, leaving room for a small packet's marks
    struct Case {
        const char* name;
        qint64 at;   // where the packet lies
        qint64 text; // its long text
        int copies;  // of the packet, one after the other
        bool limit;
        bool handed;
    };
    const Case cases[] = {
        {"JustFits", 0, most - small, 1, true, true},
        {"TooLong", 0, most + 10'000, 1, true, false},
        {"TwoThatFitAlone", 0, most / 2 + 6'000, 2, true, false},
        {"TooLongPastTheLadders", 500'000, most + 10'000, 1, false, false},
        {"FitsPastTheLadders", 500'000, 1'000, 1, false, true},
    };
    for (const Case& c : cases) {
        const QByteArray packet = longPacket(tool, c.text).repeated(c.copies);
        const FileRef f = folder.sparse(QStringLiteral("long.ai"), c.at + packet.size() + 100'000, {{c.at, packet}});
        ScanConfig config = scaled(1 << 20);
        config.limitSizeMB = 1'000'000; // the whole file within the limit
        toolkitCalls = 0;
        ScanSession s(f, config);
        EXPECT_EQ(GetCreatorTool(s, c.limit, xmpCreatorTool), c.handed ? QStringLiteral("toolkit value") : QString())
            << c.name;
        EXPECT_EQ(toolkitCalls, c.handed ? 1 : 0) << c.name;
    }
    // Short packets: one parse holds only so many properties, but any number of array items (the
    // ancestors of a document edited many times).
    struct Dense {
        const char* name;
        QByteArray packet;
        bool handed;
    };
    const Dense dense[] = {
        {"ManyEntities",
         longPacket(tool, 0).replace("<dc:format>", "<dc:format>" + QByteArray("&amp;").repeated(kPropertiesPerParse)),
         false},
        {"ManyProperties", withProperties(longPacket(tool, 0), kPropertiesPerParse), false},
        {"ManyArrayItems",
         longPacket(tool, 0).replace("<dc:format>", "<dc:subject><rdf:Bag>"
                                                        + QByteArray("<rdf:li>xmp.did:0123456789abcdef</rdf:li>\n").repeated(20'000)
                                                        + "</rdf:Bag></dc:subject><dc:format>"),
         true},
    };
    for (const Dense& c : dense) {
        toolkitCalls = 0;
        EXPECT_EQ(GetCreatorTool(folder.write(QStringLiteral("dense.ai"), "%PDF-1.5\n" + c.packet), true),
                  c.handed ? QStringLiteral("toolkit value") : QString())
            << c.name;
        EXPECT_EQ(toolkitCalls, c.handed ? 1 : 0) << c.name;
    }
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

} // namespace

// The toolkit's reader for the document's format takes native metadata before the XMP: it is used
// where what it takes was measured; otherwise the toolkit reads the packets alone. Its PostScript
// reader never comes back from a "/DOCINFO" pdfmark without a '[' before it.
TEST_F(XmpToolkitTest, TheToolkitsReaderForTheFormatIsUsedWhereItWasMeasured)
{
    const QByteArray photoshop = docfix::xmpPacket(QStringLiteral("Adobe Photoshop 21.0 (Macintosh)"), true);
    const QByteArray eps8 = docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 8.0"), QStringLiteral("8.0"), "\n", true);
    const QByteArray bare = QByteArray(photoshop).replace("<?xpacket end=\"r\"?>", "").mid(photoshop.indexOf("<x:xmpmeta"));
    const TiffTag software{305, 2, QByteArray("Adobe Photoshop 22.0 (Windows)").append('\0')};
    struct Case {
        const char* name;
        QByteArray content;
        QString tool;
    };
    const Case cases[] = {
        {"Psd", docfix::psd(photoshop) + QByteArray(300'000, '<'), "Adobe Photoshop 21.0 (Macintosh)"},
        {"PsdWhoseResourcesAreTooDense", docfix::psd(withProperties(bare, kPropertiesPerParse + 1)), ""},
        {"EpsWithoutXmp", eps8, "Adobe Illustrator(R) 8.0"},
        {"EpsDocInfo", eps8 + "[ /Creator (Adobe Illustrator 9) /DOCINFO pdfmark\n", "Adobe Illustrator 9"},
        {"EpsDocInfoWithoutBracket", eps8 + "/Creator (Adobe Illustrator 9) /DOCINFO pdfmark\n", ""},
        {"EpsDocInfoWithABracketInAString", eps8 + "(a[b) pop\n/Creator (Adobe Illustrator 9) /DOCINFO pdfmark\n", ""},
        {"EpsDocInfoWithoutBracketAndXmp",
         eps8 + "%ADO_ContainsXMP: MainFirst\n" + photoshop + "\n/DOCINFO pdfmark\n", "Adobe Photoshop 21.0 (Macintosh)"},
        {"EpsCreatorTooLong", QByteArray(eps8).replace("(R) 8.0", "(R) 8.0" + QByteArray(kToolkitMemory / 7, ' ')), ""},
        {"SmallPngWithoutWrapper", pngWithXmp(bare), "Adobe Photoshop 21.0 (Macintosh)"},
        {"PngWithoutWrapper", pngWithXmp(bare + QByteArray(200'000, ' ')), ""},
        {"PngWithPacket", pngWithXmp(photoshop + QByteArray(200'000, ' ')), "Adobe Photoshop 21.0 (Macintosh)"},
        // Readers that expand what they read: however small the document, the packets alone.
        {"SmallCompressedSwf", compressedSwfWithXmp(bare), ""},
        {"SmallZipPackage", zipWithXmp(bare), ""},
        // The TIFF reader takes the Software tag before the XMP, whatever the document's size, where
        // the tags it takes fit: not those of the layers, but those of the Exif directory.
        {"Tiff", tiff({software, {700, 7, photoshop}}), "Adobe Photoshop 22.0 (Windows)"},
        {"TiffWithLayers", tiff({software, {700, 7, photoshop}, {37724, 7, QByteArray(6 << 20, '\0')}}),
         "Adobe Photoshop 22.0 (Windows)"},
        {"TiffWithALongDescription", tiff({software, {700, 7, photoshop}, {270, 2, QByteArray(6 << 20, 'd')}}),
         "Adobe Photoshop 21.0 (Macintosh)"},
        {"TiffWithALongExifComment", tiff({software, {700, 7, photoshop}}, {{37510, 7, QByteArray(6 << 20, ' ')}}),
         "Adobe Photoshop 21.0 (Macintosh)"},
        {"TiffWithDenseXmp", tiff({{700, 7, withProperties(bare, kPropertiesPerParse + 1)}}), ""},
    };
    for (const Case& c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(CreatorTool_mbs(folder.write(QStringLiteral("r.ai"), c.content)), c.tool) << c.name;
        EXPECT_LT(timer.elapsed(), 5'000) << c.name;
    }
    EXPECT_TRUE(alerts.messages.isEmpty());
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

// Documents whose XMP the toolkit could not take within the analysis's 64 MB, whatever its form,
// each analysed in a process of its own, stay within it: the XMP is not handed to the toolkit, or
// the toolkit reads the packets alone. Each is about as small as still goes past 64 MB when the
// toolkit takes it all.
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
    auto laterEnd = [&tool](qint64 n) {
        const QByteArray packet =
            longPacket(tool, n).replace("?>\n<x:xmpmeta", "?>\n<?xpacket end='x'?>\n<x:xmpmeta");
        return docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 8.0"), QString(), "\n", true)
               + "%ADO_ContainsXMP: MainFirst\n" + packet + "\n%%EOF\n";
    };
    struct Case {
        const char* name;
        std::function<QByteArray()> content;
    };
    const Case cases[] = {
        {"LongPacket", [&] { return "%PDF-1.5\n" + longPacket(tool, 24 << 20) + "\n"; }},
        {"Utf16Packet", [&] { return utf16Packet(24 << 20); }},
        {"EpsWhoseFirstTrailerIsNotValid", [&] { return laterEnd(40 << 20); }},
        {"PsdResourceWithoutWrapper", [&] { return docfix::psd(bare(16 << 20)); }},
        {"PngWithItxt", [&] { return pngWithXmp(bare(16 << 20)); }},
        {"SmallCompressedSwf", [&] { return compressedSwfWithXmp(bare(16 << 20)); }},
        {"SmallZipPackage", [&] { return zipWithXmp(bare(20 << 20)); }},
        {"TiffXmpWithoutWrapper", [&] { return tiff({{700, 7, bare(16 << 20)}}); }},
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
        char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(document.constData()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.nativePath().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
        int status = 0;
        rusage usage{};
        ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
        QFile printed(out.path());
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        EXPECT_TRUE(printed.readAll().contains("\nXMP: CreatorTool\t\n")) << c.name; // the toolkit found nothing
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_LT(usage.ru_maxrss, 64 * 1000) << c.name; // kilobytes
#endif
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "no memory figure means anything under the address sanitizer";
#endif
}
