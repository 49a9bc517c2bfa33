/*
 * Checks the ScanSession ladders and scanners against the naive transcriptions on random documents
 * written to a temporary folder. The fixture draws lengths, byte content and marker pieces from a
 * 64-bit Mersenne Twister. Its seed can be shifted by an environment variable, so a failing run
 * can be repeated with the same value. Each test gets a ScanConfig from scaled with a randomly
 * picked chunk size, asks the session and the naive Env the same questions, and checks the
 * session's read statistics.
 */
#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"
#include "NaiveLadders.h"

#include <random>

using namespace FileInfo;

// The shared reader against the plain transcription of the scanners and ladders: the same answers
// for random documents built around the block sizes, the markers and their windows, read in chunks
// of every size, with each byte read at most once.
namespace {

class EquivalenceTest : public AnalysisTest {
protected:
    docfix::Folder folder;
    // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so a
    // default run uses the constant alone.
    std::mt19937_64 rng{quint64(qEnvironmentVariableIntValue("VORNAI_EQUIVALENCE_SEED")) + 20240611u};

    // Both ends are included, as std::uniform_int_distribution includes them.
    qint64 uniform(qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(rng); }
    template <typename T, size_t N>
    const T& pick(const T (&list)[N])
    {
        // The upper end is N - 1 because uniform includes it.
        return list[size_t(uniform(0, qint64(N) - 1))];
    }

    // A position near one of the block sizes, or anywhere.
    qint64 position(qint64 length)
    {
        static const qint64 anchors[] = {0, 100, 500, 1'000, 10'000, 50'000, 100'000, 110'000, 300'000};
        // One time in four the position is any offset up to length; otherwise it is an anchor
        // moved up to 40 bytes back or 10 forward, so pieces land across the scaled block ends.
        // The clamp keeps the start inside the document and gives 0 for an empty one.
        qint64 p = uniform(0, 3) == 0 ? uniform(0, std::max<qint64>(0, length)) : pick(anchors) + uniform(-40, 10);
        return std::clamp<qint64>(p, 0, std::max<qint64>(0, length - 1));
    }

    QByteArray document()
    {
        static const qint64 lengths[] = {0,     3,      40,     100,     101,     500,     1'000,
                                         3'000, 10'000, 50'000, 100'000, 105'000, 300'000, 400'000};
        // The length lands within 30 bytes of a listed length, for example anywhere from 70 to 130
        // around 100.
        qint64 length = pick(lengths) + uniform(-30, 30);
        // Two times in three, a length above 100,000 is replaced by one up to 12,000.
        if (length > 100'000 && uniform(0, 2) != 0)
            length = uniform(0, 12'000); // keep most documents small
        length = std::max<qint64>(0, length);

        static const char alphabet[] = "abcIlustr 0123456789.%%<>:-\r\n\t EPSF";
        QByteArray bytes(length, Qt::Uninitialized);
        for (qint64 i = 0; i < length; ++i) {
            const qint64 r = uniform(0, 99);
            // For each byte, 8 in 100 are high bytes, 4 in 100 are zero bytes and the rest come
            // from alphabet. sizeof alphabet - 2 leaves out the terminating zero.
            bytes[i] = r < 8 ? char(uniform(0x80, 0xFF)) : r < 12 ? '\0' : alphabet[uniform(0, sizeof alphabet - 2)];
        }

        static const QByteArray pieces[] = {
            // clang-format off
            "EPSF-", "%!PS-Adobe-", "%!PS-Adobe-3.0 EPSF-3.0\n", "%%AI8_CreatorVersion:", "%%AI8_CreatorVersion: 24.0.0\r",
            "%%AI8_CreatorVersion:   \r\n%%For: x\n", "%%Creator:", "%%Creator: Adobe Illustrator(R) 24.0\n",
            "%%Creator: Adobe Photoshop\n", "%%Creator: x\nIllustrator\n", "%%Creator:%%Creator: Illustrator 8\n",
            "<xmp:CreatorTool>", "<xmp:CreatorTool>Adobe Illustrator 24.0 (Macintosh)</xmp:CreatorTool>",
            "<xmp:CreatorTool>\r\nTool<", "<xmp:CreatorTool><xmp:CreatorTool>a<", "Illustrator", "<", "\xE2\x82\xAC",
            "\xE2\x82", "\xFF\xFE", "%%AI8_Creator", "%%Crea", "<xmp:Creator", "\r\n", "   ",
            // Windows that the next occurrence of their marker cuts.
            // Windows that the next occurrence of their marker cuts, also where only the start of that
            // marker lies inside the window.
            "%%Creator: Adobe Illustrator 9 %%Creator: 10 Illustrator", "%%AI8_CreatorVersion: 24.0 %%AI8_CreatorVersion: 1",
            "<xmp:CreatorTool>Tool 1<xmp:CreatorTool>Tool 2<", "%%Creator: Adobe Illustrator 10.0 abcdefghi%%Creator: y",
            "%%AI8_CreatorVersion: 24.0.0.0.0.0%%AI8_CreatorVersion: 1",
        };
        // clang-format on
        const qint64 events = uniform(0, 14);
        // Pieces overwrite bytes in place and are cut at the document end, so the length never
        // changes. A piece near the end may leave only the start of a marker.
        for (qint64 e = 0; e < events && length > 0; ++e) {
            const QByteArray& piece = pick(pieces);
            const qint64 at = position(length);
            for (qsizetype i = 0; i < piece.size() && at + i < length; ++i)
                bytes[at + i] = piece[i];
        }
        return bytes;
    }

    ScanConfig config()
    {
        // The chunk sizes range from 1 byte, which splits every marker, to 1 MiB, which is larger
        // than any document here.
        static const qint64 chunks[] = {1, 3, 16, 21, 64, 1'000, 4'096, 1 << 20};
        return scaled(pick(chunks));
    }
};

// Joins the two strings with '|' for the failure message.
std::string show(const std::array<QString, 2>& a)
{
    return (a[0] + u'|' + a[1]).toStdString();
}

} // namespace

TEST_F(EquivalenceTest, LaddersGiveThePlainAnswers)
{
    int documents = 0;
    // A file name is reused every seven rounds, and write truncates, so each round reads only its
    // own bytes.
    for (int round = 0; round < 250; ++round) {
        const QByteArray bytes = document();
        const FileRef f = folder.write(QStringLiteral("doc%1").arg(round % 7), bytes);
        ++documents;
        // Under scaled the preference is in units of 1,000 bytes. So 100 equals the largest
        // evidence block, 110 equals an anchor, and 950 lies beyond every generated length.
        static const qint64 preferences[] = {100, 110, 300, 950};
        for (const bool limit : {true, false}) {
            forPlefs::pLimitSizeMB = pick(preferences);
            const ScanConfig cfg = config();
            SCOPED_TRACE(testing::Message() << "round " << round << " length " << bytes.size() << " limit " << limit
                                            << " MB " << forPlefs::pLimitSizeMB << " chunk " << cfg.chunkBytes);

            int plainToolkit = 0;
            // The naive Env gets the same preference and counts its toolkit calls, so the two
            // counts can be compared below.
            naive::Env env{f.nativePath(), cfg, forPlefs::pLimitSizeMB, marker(), [&plainToolkit] {
                               ++plainToolkit;
                               return QStringLiteral("toolkit");
                           }};
            int realToolkit = 0;
            auto toolkit = [&realToolkit](const XmpSource&) {
                ++realToolkit;
                return QStringLiteral("toolkit");
            };

            // In the analysis's order, on one session.
            ScanSession session(f, cfg);
            // All four calls share one session in the analysis's order, so later ones may reuse
            // what earlier ones read. The stats checks then require no more bytes read than the
            // file has and no single read larger than the chunk.
            EXPECT_EQ(GetCreatorTool(session, limit, toolkit), naive::GetCreatorTool(env, limit));
            EXPECT_EQ(KindLadder(session), naive::KindLadder(env));
            const auto both = GetBothVersion(session, limit);
            const auto plainBoth = naive::GetBothVersion(env, limit);
            EXPECT_EQ(both, plainBoth) << show(both) << " / " << show(plainBoth);
            EXPECT_EQ(GetCreator2(session, limit), naive::GetCreator2(env, limit));
            EXPECT_EQ(realToolkit, plainToolkit);
            EXPECT_LE(session.stats().bytesRead, bytes.size());
            EXPECT_LE(session.stats().largestRead, cfg.chunkBytes);
        }
    }
    EXPECT_EQ(documents, 250);
}

TEST_F(EquivalenceTest, ScannersAnswerForEveryPrefixInAnyOrder)
{
    for (int round = 0; round < 150; ++round) {
        const QByteArray bytes = document();
        const FileRef f = folder.write(QStringLiteral("scan"), bytes);
        const ScanConfig cfg = config();
        naive::Env env{f.nativePath(), cfg, 300, marker(), {}};
        SCOPED_TRACE(testing::Message() << "round " << round << " length " << bytes.size() << " chunk "
                                        << cfg.chunkBytes);

        // The list holds every block size of both ladders, the limit in bytes, the whole length,
        // zero, and four random sizes up to 10 past the end. It is shuffled so the session is
        // asked about prefixes that shrink as well as grow.
        std::vector<qint64> sizes(cfg.evidenceSizes.begin(), cfg.evidenceSizes.end());
        sizes.insert(sizes.end(), cfg.kindSizes.begin(), cfg.kindSizes.end());
        sizes.push_back(limitBytes(cfg));
        sizes.push_back(bytes.size());
        sizes.push_back(0);
        for (int i = 0; i < 4; ++i)
            sizes.push_back(uniform(0, bytes.size() + 10));
        std::shuffle(sizes.begin(), sizes.end(), rng);

        ScanSession session(f, cfg);
        for (const qint64 n : sizes) {
            SCOPED_TRACE(testing::Message() << "n " << n);
            EXPECT_EQ(session.creatorTool(n), naive::CreatorTool(env, n));
            EXPECT_EQ(session.bothVersion(n), naive::BothVersion(env, n));
            EXPECT_EQ(session.creator2(n), naive::Creator2(env, n));
            // kind is only asked up to the largest kind size.
            if (n <= cfg.kindSizes.back()) {
                EXPECT_EQ(session.kind(n), naive::FileKind(env, n));
            }
        }
        // Questions about sizes it did not stop at are answered by reading again; everything else once.
        EXPECT_LE(session.stats().largestRead, cfg.chunkBytes);
    }
}

TEST_F(EquivalenceTest, ValuesThatStraddleReadsAndBlockEnds)
{
    // Every marker placed across every chunk boundary and every block end, in a document where each
    // scanner's window is cut differently.
    const QByteArray head = "%%Creator: one\n%%Creator: Adobe Illustrator 10.0 abcdefghi%%Creator: x Illustrator\n"
                            "%%AI8_CreatorVersion: 24.0.0.0.0.0%%AI8_CreatorVersion: 1\n"
                            "<xmp:CreatorTool>Adobe Illustrator 24.0 <xmp:CreatorTool>x<EPSF-%!PS-Adobe-";
    // Chunk sizes from 1 to 64 with offsets 0, 3, ..., 39 move every marker of head across read
    // boundaries. The file is short, so even a 1-byte chunk stays cheap.
    for (const qint64 chunk : {1, 2, 5, 7, 13, 64}) {
        for (qint64 offset = 0; offset < 40; offset += 3) {
            QByteArray bytes(offset, 'x');
            bytes += head;
            bytes += QByteArray(200, 'y');
            const FileRef f = folder.write(QStringLiteral("straddle"), bytes);
            const ScanConfig cfg = scaled(chunk);
            naive::Env env{f.nativePath(), cfg, 300, marker(), {}};
            ScanSession session(f, cfg);
            // Every prefix length from 0 to the whole file is tried, so every cut through a marker
            // or window is asked about. ASSERT stops at the first difference.
            for (qint64 n = 0; n <= bytes.size(); ++n) {
                SCOPED_TRACE(testing::Message() << "chunk " << chunk << " offset " << offset << " n " << n);
                ASSERT_EQ(session.bothVersion(n), naive::BothVersion(env, n));
                ASSERT_EQ(session.creator2(n), naive::Creator2(env, n));
                ASSERT_EQ(session.creatorTool(n), naive::CreatorTool(env, n));
                ASSERT_EQ(session.kind(n), naive::FileKind(env, n));
            }
        }
    }
}
