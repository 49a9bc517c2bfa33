#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"
#include "NaiveLadders.h"

using namespace FileInfo;

namespace {

class ScannerTest : public AnalysisTest {
protected:
    docfix::Folder folder;
};

QByteArray pad(qsizetype n, char c = ' ')
{
    return QByteArray(n, c);
}

} // namespace

TEST_F(ScannerTest, TheRealLadderSizes)
{
    const ScanConfig& config = ScanConfig::standard();
    EXPECT_EQ(config.kindSizes, (std::vector<qint64>{100'000, 500'000, 1'000'000, 10'000'000}));
    EXPECT_EQ(config.evidenceSizes, (std::vector<qint64>{100'000, 1'000'000, 10'000'000, 50'000'000, 100'000'000}));
    EXPECT_EQ(config.megabyte, 1'000'000);
    EXPECT_LE(config.chunkBytes, qint64(1) << 30);
    forPlefs::pLimitSizeMB = 5000; // a stored value out of range is bounded where used
    EXPECT_EQ(limitBytes(config), 950'000'000);
    forPlefs::pLimitSizeMB = 3;
    EXPECT_EQ(limitBytes(config), 100'000'000);
}

TEST_F(ScannerTest, CommentValueWhateverTheLineEnd)
{
    for (const QByteArray& end : {QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n")}) {
        const FileRef f =
            folder.write(QStringLiteral("a.ai"), docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 24.0"),
                                                                         QStringLiteral("24.0.0"), end));
        const auto both = GetBothVersion(f, true);
        EXPECT_EQ(both[0], QStringLiteral("24.0.0")) << end.toHex().toStdString();
        EXPECT_EQ(both[1], QStringLiteral("Adobe Illustrator(R) 24.0"));
    }
}

TEST_F(ScannerTest, WindowRules)
{
    struct Case {
        const char* name;
        QByteArray content;
        QString ai8, creator1;
    };
    const Case cases[] = {
        // A value of blanks only: the first line comes from the next line of the 30-byte window.
        {"BlankValueTakesNextLine", "%%Creator: x\n%%AI8_CreatorVersion:   \r%%For: (x) ()\r", "%%For: (x) ()", "x"},
        // The window is 30 bytes.
        {"ThirtyBytes", "%%Creator: x\n%%AI8_CreatorVersion: 123456789012345678901234567890123\n",
         "12345678901234567890123456789", "x"},
        // It ends at the next occurrence of the same marker.
        {"EndsAtNextMarker", "%%Creator: x\n%%AI8_CreatorVersion:24%%AI8_CreatorVersion:25\n", "24", "x"},
        // Bytes that are not UTF-8 are dropped.
        {"InvalidBytesDropped",
         "%%Creator: x\n%%AI8_CreatorVersion: 2\xFF"
         "4.0\n",
         "24.0", "x"},
        // Without "%%AI8_CreatorVersion:" the creator is not looked for.
        {"CreatorNeedsAi8", "%%Creator: Adobe Illustrator(R) 24.0\n", "", ""},
    };
    for (const Case& c : cases) {
        const FileRef f = folder.write(QStringLiteral("w.ai"), c.content);
        const auto both = BothVersion_binary(f, 100'000);
        EXPECT_EQ(both[0], c.ai8) << c.name;
        EXPECT_EQ(both[1], c.creator1) << c.name;
    }
}

TEST_F(ScannerTest, KindScanner)
{
    struct Case {
        QByteArray content;
        const char* kind;
    };
    const Case cases[] = {
        {"%!PS-Adobe-3.0 EPSF-3.0\n", "EPS"},
        {"%!PS-Adobe-3.0\n%%Creator: x\nbinary \x01\x02 EPSF-\n", "EPS"}, // "EPSF-" anywhere wins
        {"%!PS-Adobe-3.0\n", "Ai"},
        {"%PDF-1.5\n", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileKind_binaly(folder.write(QStringLiteral("k"), c.content), 100'000), QLatin1String(c.kind))
            << c.content.toStdString();
    // A DOS EPS header in front of the PostScript.
    EXPECT_EQ(
        FileKind_binaly(folder.write(QStringLiteral("dos"), docfix::dosEps("%!PS-Adobe-3.0 EPSF-3.0\n")), 100'000),
        QStringLiteral("EPS"));
}

TEST_F(ScannerTest, Creator2Scanner)
{
    struct Case {
        const char* name;
        QByteArray content;
        QString creator2;
    };
    const Case cases[] = {
        {"Single", "%%Creator: Adobe Illustrator(R) 24.0\n", ""},
        {"PhotoshopThenIllustrator",
         "%%Creator: Adobe Illustrator(R) 17.0\n" + pad(50) + "%%Creator: Adobe Photoshop CC\n" + pad(50)
             + "%%Creator: Adobe Illustrator(R) 16.0\n",
         "Adobe Illustrator(R) 16.0"},
        {"IllustratorOnSecondLineOfWindow", "%%Creator: first\n%%Creator: Tool 1.0\nAdobe Illustrator\n", "Tool 1.0"},
        {"WindowIsFortyBytes", "%%Creator: a\n%%Creator: 123456789012345678901234567890 Illustrator\n", ""},
        {"CaseMatters", "%%Creator: a\n%%Creator: adobe illustrator 10\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Creator2_binary(folder.write(QStringLiteral("c2.eps"), c.content), 100'000), c.creator2) << c.name;
}

TEST_F(ScannerTest, CreatorToolScanner)
{
    struct Case {
        const char* name;
        QByteArray content;
        QString tool;
    };
    const Case cases[] = {
        {"Element", docfix::xmpPacket(QStringLiteral("Adobe Illustrator 24.0 (Macintosh)")),
         "Adobe Illustrator 24.0 (Macintosh)"},
        {"AttributeForm", docfix::xmpPacket(QStringLiteral("Adobe Photoshop 21.0"), true), ""},
        {"ValueOnItsOwnLine", "<xmp:CreatorTool>\r\n  Tool 1\r\n</xmp:CreatorTool>", ""},
        {"TooLong", "<xmp:CreatorTool>" + QByteArray(120, 'x') + "</xmp:CreatorTool>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreatorTool_binaly(folder.write(QStringLiteral("t.ai"), c.content), 100'000), c.tool) << c.name;
}

TEST_F(ScannerTest, ZeroByteFile)
{
    fakeToolkit(QStringLiteral("from toolkit"));
    const FileRef f = folder.write(QStringLiteral("empty"), QByteArray());
    FileClass record;
    record.File = f;
    EXPECT_EQ(GetFileKind(record), QString());
    EXPECT_FALSE(record.IsIllustratorFile);
    EXPECT_EQ(GetBothVersion(f, true), (std::array<QString, 2>{}));
    EXPECT_EQ(GetCreator2(f, true), QString());
    EXPECT_EQ(GetCreatorTool(f, true), QStringLiteral("from toolkit"));
    EXPECT_EQ(toolkitCalls, 1);
}

// The example table of the Creator2 ladder, a thousand times smaller: the blocks the plain ladder
// reads and the result, with the real reader giving the same result.
TEST_F(ScannerTest, Creator2LadderExamples)
{
    struct Case {
        qint64 length;
        qint64 preference;
        std::vector<qint64> blocks;
        bool markerResult;
    };
    const std::vector<qint64> six{100, 1'000, 10'000, 50'000, 100'000, 300'000};
    const Case cases[] = {
        {40, 300, {100, 1'000}, false},
        {3'000, 300, {100, 1'000, 10'000}, false},
        {250'000, 300, six, false},
        {400'000, 300, six, true},
        {250'000, 100, {100, 1'000, 10'000, 50'000, 100'000}, true},
    };
    const ScanConfig config = scaled();
    for (const Case& c : cases) {
        forPlefs::pLimitSizeMB = c.preference;
        const FileRef f =
            folder.sparse(QStringLiteral("c2"), c.length, {{0, "%%Creator: Adobe Illustrator(R) 24.0\n"}});
        std::vector<std::pair<QByteArray, qint64>> log;
        naive::Env env{f.nativePath(), config, c.preference, marker(), {}, &log};
        const QString expected = c.markerResult ? marker() : QString();
        EXPECT_EQ(naive::GetCreator2(env, true), expected) << c.length;
        std::vector<qint64> blocks;
        for (const auto& call : log)
            blocks.push_back(call.second);
        EXPECT_EQ(blocks, c.blocks) << c.length;

        ScanSession session(f, config);
        EXPECT_EQ(GetCreator2(session, true), expected) << c.length;
        EXPECT_LE(session.stats().bytesRead, c.length);
    }
}

TEST_F(ScannerTest, LadderRules)
{
    const ScanConfig config = scaled();
    fakeToolkit(QStringLiteral("toolkit value"));

    // "%%Creator:" without "%%AI8_CreatorVersion:" in a file longer than the limit: both markers.
    FileRef f = folder.sparse(QStringLiteral("noai8"), 400'000, {{0, "%%Creator: Adobe Illustrator(R) 24.0\n"}});
    {
        ScanSession s(f, config);
        EXPECT_EQ(GetBothVersion(s, true), (std::array<QString, 2>{marker(), marker()}));
    }
    // A value that the block end cuts counts as found; the ladder does not climb.
    f = folder.sparse(QStringLiteral("cut"), 5'000, {{75, "%%AI8_CreatorVersion: 24.0.0\n%%Creator: x\n"}});
    {
        ScanSession s(f, config);
        EXPECT_EQ(s.bothVersion(100), (std::array<QByteArray, 2>{"24.", ""}));
        std::vector<std::pair<QByteArray, qint64>> log;
        naive::Env env{f.nativePath(), config, 300, marker(), {}, &log};
        EXPECT_EQ(naive::GetBothVersion(env, true), (std::array<QString, 2>{"24.0.0", "x"}));
        EXPECT_EQ(GetBothVersion(s, true), (std::array<QString, 2>{"24.0.0", "x"}));
    }
    // A value made only of bytes that are not UTF-8 is empty, and the ladder climbs on.
    f = folder.sparse(QStringLiteral("bad"), 400'000,
                      {{0, "%%Creator: x\n%%AI8_CreatorVersion: \xFF\xFE%%AI8_CreatorVersion: 9\n"}});
    {
        ScanSession s(f, config);
        EXPECT_EQ(GetBothVersion(s, true), (std::array<QString, 2>{marker(), QStringLiteral("x")}));
    }
    // Preference 110 and a file of 105 units: one more block of 110, and missing evidence ends empty.
    forPlefs::pLimitSizeMB = 110;
    f = folder.sparse(QStringLiteral("105"), 105'000, {{0, "%!PS-Adobe-3.0\n"}});
    {
        ScanSession s(f, config);
        EXPECT_EQ(GetCreator2(s, true), QString());
        EXPECT_EQ(GetBothVersion(s, true), (std::array<QString, 2>{}));
        EXPECT_EQ(GetCreatorTool(s, true, xmpCreatorTool), QStringLiteral("toolkit value"));
        EXPECT_EQ(s.stats().bytesRead, 105'000);
    }
    // Preference 100: no limit step, and the marker.
    forPlefs::pLimitSizeMB = 100;
    {
        ScanSession s(f, config);
        EXPECT_EQ(GetCreator2(s, true), marker());
        EXPECT_EQ(GetCreatorTool(s, true, xmpCreatorTool), marker());
        EXPECT_EQ(s.stats().bytesRead, 100'000);
    }
    // Limit off: the both-versions and Creator2 ladders read the whole file; CreatorTool asks the toolkit.
    forPlefs::pLimitSizeMB = 300;
    f = folder.sparse(
        QStringLiteral("off"), 400'000,
        {{0, "%%Creator: a\n"}, {390'000, "%%AI8_CreatorVersion: 24.1\n%%Creator: Adobe Illustrator 24\n"}});
    {
        ScanSession s(f, config);
        toolkitCalls = 0;
        EXPECT_EQ(GetCreatorTool(s, false, xmpCreatorTool), QStringLiteral("toolkit value"));
        EXPECT_EQ(toolkitCalls, 1);
        // What the toolkit would read was measured over the whole file; the other ladders answer
        // from that one pass.
        EXPECT_EQ(s.stats().bytesRead, 400'000);
        EXPECT_EQ(GetBothVersion(s, false), (std::array<QString, 2>{"24.1", "a"}));
        EXPECT_EQ(GetCreator2(s, false), QStringLiteral("Adobe Illustrator 24"));
        EXPECT_EQ(s.stats().bytesRead, 400'000);
    }
    // With the limit on, the same file gives the markers and the toolkit is not asked.
    {
        ScanSession s(f, config);
        toolkitCalls = 0;
        EXPECT_EQ(GetCreatorTool(s, true, xmpCreatorTool), marker());
        EXPECT_EQ(GetCreator2(s, true), marker());
        EXPECT_EQ(toolkitCalls, 0);
        EXPECT_EQ(s.stats().bytesRead, 300'000);
    }
}

TEST_F(ScannerTest, AttributeFormCreatorToolFallsBackOnTheToolkit)
{
    const ScanConfig config = scaled();
    fakeToolkit(QStringLiteral("Adobe Photoshop 21.0"));
    const QByteArray packet = docfix::xmpPacket(QStringLiteral("Adobe Photoshop 21.0"), true);
    // Wholly scanned: the toolkit answers.
    FileRef small = folder.write(QStringLiteral("small.psd"), packet);
    {
        ScanSession s(small, config);
        EXPECT_EQ(GetCreatorTool(s, true, xmpCreatorTool), QStringLiteral("Adobe Photoshop 21.0"));
    }
    // Longer than the limit: the marker, with the limit off the toolkit.
    FileRef big = folder.sparse(QStringLiteral("big.psd"), 400'000, {{0, packet}});
    {
        ScanSession s(big, config);
        EXPECT_EQ(GetCreatorTool(s, true, xmpCreatorTool), marker());
    }
    {
        ScanSession s(big, config);
        EXPECT_EQ(GetCreatorTool(s, false, xmpCreatorTool), QStringLiteral("Adobe Photoshop 21.0"));
    }
}

TEST_F(ScannerTest, KindLadderStopsAtTenMillionUnits)
{
    const ScanConfig config = scaled();
    // Found at the third step.
    FileRef f = folder.sparse(QStringLiteral("late"), 20'000, {{600, "%!PS-Adobe-3.0\n"}});
    {
        ScanSession s(f, config);
        EXPECT_EQ(KindLadder(s), QStringLiteral("Ai"));
    }
    // Never past the last kind size, whatever the limit.
    f = folder.sparse(QStringLiteral("never"), 20'000, {{10'000, "%!PS-Adobe-3.0 EPSF-3.0\n"}});
    {
        ScanSession s(f, config);
        EXPECT_EQ(KindLadder(s), QString());
        EXPECT_EQ(s.stats().bytesRead, 10'000);
    }
}

// The real sizes on sparse files: the reader reads each byte once and stops where the answer is.
TEST_F(ScannerTest, RealSizesReadEachByteOnce)
{
    const QByteArray head =
        docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 24.0"), QStringLiteral("24.0.0"))
        + docfix::xmpPacket(QStringLiteral("Adobe Illustrator 24.0 (Macintosh)"));
    const FileRef early = folder.sparse(QStringLiteral("early.ai"), 1'000'000'000, {{0, head}});
    {
        ScanSession s(early);
        EXPECT_EQ(GetCreatorTool(s, true, xmpCreatorTool), QStringLiteral("Adobe Illustrator 24.0 (Macintosh)"));
        EXPECT_EQ(GetBothVersion(s, true), (std::array<QString, 2>{"24.0.0", "Adobe Illustrator(R) 24.0"}));
        EXPECT_EQ(GetCreator2(s, true), marker());
        EXPECT_EQ(s.stats().bytesRead, 300'000'000);
        EXPECT_LE(s.stats().largestRead, ScanConfig::standard().chunkBytes);
    }
    // Evidence past 100 MB is found by the limit step, and reading stops soon after it.
    const FileRef late = folder.sparse(QStringLiteral("late.ai"), 1'000'000'000, {{200'000'000, head}});
    {
        ScanSession s(late);
        EXPECT_EQ(GetCreatorTool(s, true, xmpCreatorTool), QStringLiteral("Adobe Illustrator 24.0 (Macintosh)"));
        EXPECT_EQ(GetBothVersion(s, true), (std::array<QString, 2>{"24.0.0", "Adobe Illustrator(R) 24.0"}));
        EXPECT_LT(s.stats().bytesRead, 200'000'000 + 2 * ScanConfig::standard().chunkBytes);
    }
}
