// The analysis over documents and attributes held in memory: the scan finds every marker once,
// however the reads and blocks cut it, and the whole analysis needs no file system.
#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"
#include "MemoryDocuments.h"

using namespace FileInfo;

namespace {

const QByteArray kPath = "/memory/drawing.eps";

// Every marker the scanners look for, two "%%Creator:" among them, after lead filler bytes.
QByteArray evidenceAfter(qsizetype lead)
{
    return QByteArray(lead, '.') + "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n"
           + "%%AI8_CreatorVersion: 24.0.0\n" + QByteArray(17, '.') + "%%Creator: Adobe Illustrator(R) 17.0\n"
           + "<xmp:CreatorTool>Adobe Illustrator 24.0</xmp:CreatorTool>\n" + QByteArray(40, '.');
}

class MemorySourceTest : public AnalysisTest {
protected:
    std::shared_ptr<memdocs::MemoryDocuments> documents = std::make_shared<memdocs::MemoryDocuments>();
};

} // namespace

// Blocks of 16 bytes and filler of every length up to two blocks: each marker straddles a block
// end at every offset. A marker lost at a block end, or counted in both blocks (a second first
// "%%Creator:" would become Creator2), changes an answer; no byte is read twice, also when the
// source answers three bytes at a time.
TEST_F(MemorySourceTest, MarkersAcrossBlockEndsAreFoundOnce)
{
    for (const qint64 largestAnswer : {0, 3}) {
        documents->largestAnswer = largestAnswer;
        for (qsizetype lead = 0; lead <= 32; ++lead) {
            SCOPED_TRACE(testing::Message() << "lead " << lead << ", answers of at most " << largestAnswer);
            const QByteArray bytes = evidenceAfter(lead);
            documents->add(kPath, bytes);
            ScanConfig config = scaled(16);
            config.documents = documents;
            ScanSession session(FileRef(kPath), config);
            const qint64 n = bytes.size();
            EXPECT_EQ(session.kind(n), QByteArray("EPS"));
            EXPECT_EQ(session.bothVersion(n), (std::array<QByteArray, 2>{"24.0.0", "Adobe Illustrator(R) 24.0"}));
            EXPECT_EQ(session.creator2(n), QByteArray("Adobe Illustrator(R) 17.0"));
            EXPECT_EQ(session.creatorTool(n), QByteArray("Adobe Illustrator 24.0"));
            EXPECT_EQ(session.stats().bytesRead, n);
            EXPECT_LE(session.stats().largestRead, 16);
        }
    }
}

// The answer for a prefix cut inside a marker, or inside its value, is the prefix's own.
TEST_F(MemorySourceTest, PrefixesEndingInsideAMarker)
{
    documents->add(kPath, evidenceAfter(0));
    ScanConfig config = scaled(16);
    config.documents = documents;
    const qint64 ai8 = evidenceAfter(0).indexOf("%%AI8");
    struct Case {
        qint64 n;
        QByteArray expected;
    };
    const Case cases[] = {
        {ai8 + 20, ""},    // one byte of the marker missing
        {ai8 + 21, ""},    // the marker, nothing after it
        {ai8 + 25, "24."}, // the value cut short
        {ai8 + 200, "24.0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        ScanSession session(FileRef(kPath), config);
        EXPECT_EQ(session.bothVersion(c.n)[0], c.expected);
        EXPECT_LE(session.stats().bytesRead, c.n);
    }
}

// The analysis takes the document, the link check, the resource fork and the toolkit's failure
// check from the sources it is given.
TEST_F(MemorySourceTest, TheWholeAnalysisFromMemory)
{
    fakeToolkit(QString());
    memdocs::MemoryAttributes attributes;
    ScanConfig config = scaled();
    config.documents = documents;
    AnalysisOptions options;
    options.config = &config;
    options.attributes = &attributes;

    documents->add(kPath, evidenceAfter(0));
    FileClassPtr record = Analyse(FileRef(kPath), options);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Kind, QStringLiteral("EPS"));
    EXPECT_EQ(record->AI8_CreatorVersion, QStringLiteral("24.0.0"));
    EXPECT_EQ(record->Creator2, QStringLiteral("Adobe Illustrator(R) 17.0"));
    EXPECT_EQ(record->XMP_CreatorTool, QStringLiteral("Adobe Illustrator 24.0"));
    EXPECT_TRUE(record->ResourceFork_Created.isEmpty());

    const QByteArray forked = "/memory/forked.bin";
    documents->add(forked, "no PostScript here");
    attributes.set(forked, "com.apple.ResourceFork", docfix::forkWithVersions("24.0.0", "17.0"));
    record = Analyse(FileRef(forked), options);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ResourceFork_Saved, QStringLiteral("24.0.0"));
    EXPECT_EQ(record->ResourceFork_Created, QStringLiteral("17.0"));
    EXPECT_TRUE(record->IsIllustratorFile);

    EXPECT_EQ(Analyse(FileRef(QByteArray("/memory/absent.ai")), options), nullptr);
    EXPECT_TRUE(alerts.messages.isEmpty());
}
