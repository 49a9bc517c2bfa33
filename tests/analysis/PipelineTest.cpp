/*
 * Drives the whole analysis over small documents built in a temporary folder and checks the
 * records it returns. A table pairs each builder, which writes one document and returns its
 * reference, with the fields its record must hold. Each case goes through GetInfoMinimum with the
 * read limit on and then off, and both records must meet the same expectation. Other tests cover
 * forks (skipped where the folder cannot take extended attributes), evidence placed past the
 * limit, items that are not regular files, links, a file removed during analysis, the step order
 * of the re-detection sheet, and that no run changes or adds files.
 */
#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"
#include "support/SocketFile.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace FileInfo;

namespace {

// Filler spaces that set a later %%Creator: line apart from what comes before it in an EPS tail.
QByteArray pad(qsizetype n)
{
    return QByteArray(n, ' ');
}

const QString kIllustrator24 = QStringLiteral("Adobe Illustrator(R) 24.0");

QByteArray aiDocument(const QByteArray& lineEnd = "\n", const QString& creator = kIllustrator24,
                      const QString& ai8 = QStringLiteral("24.0.0"))
{
    return docfix::illustratorHead(creator, ai8, lineEnd)
           + docfix::xmpPacket(QStringLiteral("Adobe Illustrator 24.0 (Macintosh)"));
}

// The XMP packet is added only for a non-empty xmpTool, and tail follows it unchanged, so any
// extra %%Creator: lines come after the packet.
QByteArray epsDocument(const QString& creator1, const QString& ai8, const QString& xmpTool, const QByteArray& tail)
{
    QByteArray out = docfix::illustratorHead(creator1, ai8, "\n", true);
    if (!xmpTool.isEmpty())
        out += docfix::xmpPacket(xmpTool);
    return out + tail;
}

// What a record is expected to hold; fields left at their defaults are not checked unless noted.
struct Expect {
    QString kind;
    bool illustrator = false;
    QString appName;
    QString created;
    QString saved;
    bool savedDown = false;
    bool hasCreator2 = true;
    QString creator2;
    // The default lets most cases skip XMP_CreatorTool; a case that writes "" checks that the tool
    // is empty.
    QString xmp = QStringLiteral("*"); // "*": not checked
};

struct PipelineCase {
    const char* name;
    // Writes the case's document into the given folder and returns its reference; name labels
    // every failure of the case.
    std::function<FileRef(const docfix::Folder&)> make;
    Expect expect;
};

class PipelineTest : public AnalysisTest {
protected:
    docfix::Folder folder;

    // Only the null check stops the case; every other mismatch is reported with the case name, so
    // one run shows all wrong fields.
    void check(const FileClassPtr& record, const Expect& e, const char* name)
    {
        ASSERT_TRUE(record) << name;
        EXPECT_EQ(record->Kind, e.kind) << name;
        EXPECT_EQ(record->IsIllustratorFile, e.illustrator) << name;
        EXPECT_EQ(record->AppName, e.appName) << name;
        EXPECT_EQ(record->Determine_Created, e.created) << name;
        EXPECT_EQ(record->Determine_Saved, e.saved) << name;
        EXPECT_EQ(record->IsSavedLowerVersion, e.savedDown) << name;
        EXPECT_EQ(record->hasCreator2, e.hasCreator2) << name;
        EXPECT_EQ(record->Creator2, e.creator2) << name;
        if (e.xmp != QLatin1String("*")) {
            EXPECT_EQ(record->XMP_CreatorTool, e.xmp) << name;
        }
        // Never written by the analysis.
        EXPECT_EQ(record->InfoWindowMode, 0) << name;
        EXPECT_TRUE(record->FinderInfo_Creator.isEmpty() && record->FinderInfo_FileType.isEmpty()) << name;
        EXPECT_TRUE(record->OS.isEmpty()) << name;
        // Every caller passes records from GetInfoMinimum; the re-detection sheet leaves Time at
        // 0, so its records cannot go through this check.
        EXPECT_GT(record->Time, 0) << name;
        // This holds even when the document carried those lines, as in
        // IllustratorInLowerCaseIsNotPromoted, whose head has an AI8 version of 24.0.
        if (!record->IsIllustratorFile) {
            EXPECT_TRUE(record->AI8_CreatorVersion.isEmpty() && record->Creator1.isEmpty()) << name;
        }
    }

    // The hidden probe stays in the folder, which is why AnalysisNeverWritesTheDocument counts one
    // entry more than its files.
    bool forksWork()
    {
        const FileRef probe = folder.write(QStringLiteral(".probe"), "x");
        return docfix::setFork(probe, "probe");
    }
};

// The fork result is ignored; callers call forksWork first.
FileRef withFork(const docfix::Folder& folder, const QString& name, const QByteArray& content, const QByteArray& fork)
{
    const FileRef f = folder.write(name, content);
    docfix::setFork(f, fork);
    return f;
}

const PipelineCase kCases[] = {
    {"AiWithCrLines",
     [](const docfix::Folder& d) { return d.write("draw.ai", aiDocument("\r")); },
     {"Ai", true, "Illustrator", "24.0.0", "24.0", false, false, "", "Adobe Illustrator 24.0 (Macintosh)"}},
    {"AiWithLfLines",
     [](const docfix::Folder& d) { return d.write("draw.AI", aiDocument("\n")); },
     {"Ai", true, "Illustrator", "24.0.0", "24.0", false, false, ""}},
    {"AitWithCrLfLines",
     [](const docfix::Folder& d) { return d.write("draw.ait", aiDocument("\r\n")); },
     {"Ai", true, "Illustrator", "24.0.0", "24.0", false, false, ""}},
    {"SavedDown",
     [](const docfix::Folder& d) { return d.write("down.ai", aiDocument("\n", "Adobe Illustrator(R) 17.0", "24.1")); },
     {"Ai", true, "Illustrator", "24.1", "17.0", true, false, ""}},
    {"EmptyValueTakesNextLine",
     [](const docfix::Folder& d) {
         // The AI8_CreatorVersion value is empty on its own line, so the following CR-ended line
         // is taken whole as the created version.
         return d.write("blank.ai", "%!PS-Adobe-3.0\r%%Creator: Adobe Illustrator(R) 24.0\r%%AI8_CreatorVersion: \r"
                                    "%%For: (x) ()\r");
     },
     {"Ai", true, "Illustrator", "%%For: (x) ()", "24.0", false, false, ""}},
    {"NoExtensionSniffedAi",
     [](const docfix::Folder& d) { return d.write("Drawing", aiDocument()); },
     {"Ai", true, "Illustrator", "24.0.0", "24.0", false, false, ""}},
    {"NoExtensionSniffedEps",
     [](const docfix::Folder& d) {
         // The name has no extension, so the kind comes from the EPSF header; no %%Creator: line
         // means neither field is set.
         return d.write("Drawing2", "%!PS-Adobe-3.0 EPSF-3.0\n" + docfix::xmpPacket("Other Tool 1.0"));
     },
     {"EPS", false, "", "", "", false, true, "", "Other Tool 1.0"}},
    {"LastDotNotFollowedByLetters",
     [](const docfix::Folder& d) { return d.write("Drawing.v-1", "%!PS-Adobe-3.0 EPSF-3.0\n"); },
     {"EPS", false, "", "", "", false, true, ""}},
    {"NoHeaderWithinTenMillion",
     [](const docfix::Folder& d) {
         // The only header starts at offset 10,000,000 of a sparse file; the empty kind shows the
         // sniffing gives up before that offset.
         return d.sparse("Drawing4", 10'000'100, {{10'000'000, "%!PS-Adobe-3.0\n"}});
     },
     {"", false, "", "", "", false, true, ""}},
    {"ExtensionOfTheLastDot",
     [](const docfix::Folder& d) { return d.write("Drawing.ai.bak", aiDocument()); },
     {"", false, "", "", "", false, true, ""}},
    {"OldEpsPromotedByTheToolkit",
     [](const docfix::Folder& d) { return d.write("old.eps", epsDocument("Adobe Illustrator(R) 8.0", "8.0", "", "")); },
     {"EPS", true, "Illustrator", "8.0", "8.0", false, false, "", "Adobe Illustrator(R) 8.0"}},
    {"EpsTakesALaterCreator",
     [](const docfix::Folder& d) {
         // The Photoshop %%Creator: line is passed over and the Illustrator 16.0 one becomes
         // Creator2, so saved is 16.0 against created 23.0.1 and the record counts as saved down.
         return d.write("modern.eps",
                        epsDocument("Adobe Illustrator(R) 17.0", "23.0.1", "Adobe Illustrator CC 23.0 (Macintosh)",
                                    pad(50) + "%%Creator: Adobe Photoshop CC\n" + pad(50)
                                        + "%%Creator: Adobe Illustrator(R) 16.0\n"));
     },
     {"EPS", true, "Illustrator", "23.0.1", "16.0", true, true, "Adobe Illustrator(R) 16.0"}},
    {"EpsLaterCreatorSaved17",
     [](const docfix::Folder& d) {
         // Same as above with a later 17.0 creator: saved becomes 17.0, and here the record is not
         // marked as saved down.
         return d.write("modern17.EPS",
                        epsDocument("Adobe Illustrator(R) 17.0", "23.0.1", "Adobe Illustrator CC 23.0 (Macintosh)",
                                    pad(50) + "%%Creator: Adobe Illustrator(R) 17.0\n"));
     },
     {"EPS", true, "Illustrator", "23.0.1", "17.0", false, true, "Adobe Illustrator(R) 17.0"}},
    {"EpsIllustrator10ReadsCreator2",
     [](const docfix::Folder& d) {
         // Creator1 names Illustrator 10 and the tail holds no later %%Creator:, so saved stays
         // empty while hasCreator2 is still set.
         return d.write("ten.eps", epsDocument("Adobe Illustrator(R) 10.0", "10.0", "Adobe Illustrator 10", ""));
     },
     {"EPS", true, "Illustrator", "10.0", "", false, true, ""}},
    {"EpsNoIllustratorInCreator1ReadsCreator2",
     [](const docfix::Folder& d) {
         // Creator1 does not mention Illustrator, so the later line supplies both Creator2 and the
         // saved version of 24.0.
         return d.write("other.eps", epsDocument("Some Tool", "24.0", "Adobe Illustrator 24.0",
                                                 pad(10) + "%%Creator: Adobe Illustrator(R) 24.0\n"));
     },
     {"EPS", true, "Illustrator", "24.0", "24.0", false, true, "Adobe Illustrator(R) 24.0"}},
    {"DosEpsHeader",
     [](const docfix::Folder& d) {
         // Wrapped as a DOS EPS, the record keeps the AI8 version but leaves saved empty.
         return d.write("dos.eps",
                        docfix::dosEps(epsDocument(kIllustrator24, "24.0.0", "Adobe Illustrator 24.0 (Windows)", "")));
     },
     {"EPS", true, "Illustrator", "24.0.0", "", false, true, ""}},
    {"PhotoshopEps",
     [](const docfix::Folder& d) {
         // The XMP tool makes the application Photoshop without making it an Illustrator document,
         // and there is no created or saved version.
         return d.write("photo.eps",
                        epsDocument("Adobe Photoshop Version 21.0", "", "Adobe Photoshop 21.0 (Macintosh)", ""));
     },
     {"EPS", false, "Photoshop", "", "", false, true, ""}},
    {"PhotoshopInCapitals",
     [](const docfix::Folder& d) { return d.write("Photo.EPS", epsDocument("x", "", "ADOBE PHOTOSHOP 21.0", "")); },
     {"EPS", false, "Photoshop", "", "", false, true, ""}},
    {"IllustratorInLowerCaseIsNotPromoted",
     [](const docfix::Folder& d) { return d.write("lower.eps", epsDocument("x", "24.0", "adobe illustrator 24", "")); },
     {"EPS", false, "", "", "", false, true, ""}},
    {"PhotoshopToolOnOtherName",
     [](const docfix::Folder& d) {
         // On a .tif name the Photoshop packet gives no kind and no application; the re-detection
         // sheet gives Photoshop for the same name.
         return d.write("photo.tif", docfix::xmpPacket("Adobe Photoshop 21.0 (Macintosh)"));
     },
     {"", false, "", "", "", false, true, ""}},
    {"PsdThroughTheToolkit",
     [](const docfix::Folder& d) {
         // The application comes from the packet read by the toolkit; the kind stays empty for
         // .psd.
         return d.write("min.psd", docfix::psd(docfix::xmpPacket("Adobe Photoshop CC 2019 (Macintosh)", true)));
     },
     {"", false, "Photoshop", "", "", false, true, "", "Adobe Photoshop CC 2019 (Macintosh)"}},
    {"EmptyAi",
     [](const docfix::Folder& d) { return d.write("empty.ai", QByteArray()); },
     {"Ai", true, "Illustrator", "", "", false, false, "", ""}},
};

} // namespace

// Both limit settings must give the same record, and no case may raise a message.
TEST_F(PipelineTest, Documents)
{
    for (const PipelineCase& c : kCases) {
        const FileRef f = c.make(folder);
        check(GetInfoMinimum(f, true), c.expect, c.name);
        check(GetInfoMinimum(f, false), c.expect, c.name);
    }
    EXPECT_TRUE(alerts.messages.isEmpty());
}

TEST_F(PipelineTest, ResourceFork)
{
    if (!forksWork())
        GTEST_SKIP() << "no user extended attributes here";
    // By the checks below, the first version becomes ResourceFork_Saved and the second
    // ResourceFork_Created.
    const QByteArray fork = docfix::forkWithVersions("24.0.0", "17.0");
    // Both versions: an Illustrator document whatever its name, no PostScript read, no kind.
    FileClassPtr r = GetInfoMinimum(withFork(folder, "fork.bin", "x", fork), true);
    check(r, {"", true, "Illustrator", "17.0", "24.0.0", true, true, "", ""}, "Shortcut");
    EXPECT_TRUE(r->AI8_CreatorVersion.isEmpty() && r->Creator1.isEmpty());
    EXPECT_EQ(r->ResourceFork_Created, QStringLiteral("17.0"));
    EXPECT_EQ(r->ResourceFork_Saved, QStringLiteral("24.0.0"));

    // One version only: no shortcut, but it still wins in the verdict.
    r = GetInfoMinimum(withFork(folder, "half.ai", aiDocument(), QByteArray::fromHex("AA20762E3234AA20762E313700")),
                       true);
    // Created becomes 17 rather than the document's 24.0.0, saved still comes from Creator1, and
    // AI8_CreatorVersion keeps the document's own value.
    check(r, {"Ai", true, "Illustrator", "17", "24.0", true, false, ""}, "HalfFork");
    EXPECT_EQ(r->AI8_CreatorVersion, QStringLiteral("24.0.0"));

    // A fork the rule refuses is no fork.
    r = GetInfoMinimum(withFork(folder, "bad.ai", aiDocument(), QByteArray::fromHex("0020762E32342E3020")), true);
    // The record matches the plain aiDocument one, and neither fork field is set.
    check(r, {"Ai", true, "Illustrator", "24.0.0", "24.0", false, false, ""}, "RefusedFork");
    EXPECT_TRUE(r->ResourceFork_Created.isEmpty() && r->ResourceFork_Saved.isEmpty());
}

TEST_F(PipelineTest, ResourceForkShortcutStillReadsTheCreatorTool)
{
    if (!forksWork())
        GTEST_SKIP() << "no user extended attributes here";
    const ScanConfig config = scaled();
    // The 400,000-byte file has no content at all, so any creator tool has to come from the fork
    // path and not from the bytes.
    const FileRef f = folder.sparse("big.ai", 400'000, {});
    docfix::setFork(f, docfix::forkWithVersions("24.0.0", "24.0.0"));
    AnalysisOptions options;
    options.config = &config;
    const FileClassPtr r = Analyse(f, options);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->IsIllustratorFile);
    EXPECT_TRUE(r->Kind.isEmpty());
    // The shortcut leaves no kind, yet the field holds marker(), the value EvidenceBeyondTheLimit
    // gets when the evidence lies past the limit.
    EXPECT_EQ(r->XMP_CreatorTool, marker()); // the run then shows it with mode 11
}

TEST_F(PipelineTest, EvidenceBeyondTheLimit)
{
    const ScanConfig config = scaled();
    // The whole document starts at 350,000, beyond the 300,000 bytes the limited read stops at by
    // the stats check below.
    const FileRef f = folder.sparse("big.ai", 400'000, {{350'000, aiDocument()}});
    AnalysisOptions options;
    options.config = &config;
    ScanStats stats;
    options.stats = &stats;
    FileClassPtr r = Analyse(f, options);
    ASSERT_TRUE(r);
    // Each field whose evidence was not reached holds marker() rather than an empty string;
    // Determine_Saved alone is empty.
    EXPECT_EQ(r->XMP_CreatorTool, marker());
    EXPECT_EQ(r->AI8_CreatorVersion, marker());
    EXPECT_EQ(r->Creator1, marker());
    EXPECT_EQ(r->Determine_Created, marker());
    EXPECT_EQ(r->Determine_Saved, QString());
    EXPECT_FALSE(r->IsSavedLowerVersion);
    EXPECT_EQ(stats.bytesRead, 300'000);
    EXPECT_EQ(stats.xmpToolkitCalls, 0);

    // The same options and stats are used again, with only the limit turned off.
    options.limitReadSize = false;
    r = Analyse(f, options);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->XMP_CreatorTool, QStringLiteral("Adobe Illustrator 24.0 (Macintosh)")); // from the toolkit
    EXPECT_EQ(r->Determine_Created, QStringLiteral("24.0.0"));
    EXPECT_EQ(r->Determine_Saved, QStringLiteral("24.0"));
    EXPECT_EQ(stats.bytesRead, 400'000); // once, measured for the toolkit
    EXPECT_EQ(stats.xmpToolkitCalls, 1);
}

// Each item must yield a null record, and none may hang the run.
TEST_F(PipelineTest, OddItemsGiveNoRecordWithoutBlocking)
{
    QDir(folder.path()).mkpath(QStringLiteral("dir.ai"));
    QDir(folder.path()).mkpath(QStringLiteral("Package.app/Contents"));
    const FileRef fifo = folder.ref(QStringLiteral("pipe.ai"));
    // A blocking open of a FIFO waits for a writer, so the analysis must not open it that way or
    // this test hangs.
    ASSERT_EQ(::mkfifo(fifo.nativePath().constData(), 0644), 0);
    const FileRef dangling = folder.ref(QStringLiteral("dangling.ai"));
    ASSERT_EQ(::symlink("nowhere.ai", dangling.nativePath().constData()), 0);
    const FileRef device = folder.ref(QStringLiteral("device.ai"));
    // /dev/zero never ends, so reading through this link without a bound would not return.
    ASSERT_EQ(::symlink("/dev/zero", device.nativePath().constData()), 0);
    const FileRef loop = folder.ref(QStringLiteral("loop.ai"));
    // A link to itself cannot be resolved, since following it loops.
    ASSERT_EQ(::symlink("loop.ai", loop.nativePath().constData()), 0);
    const FileRef socketFile = folder.ref(QStringLiteral("s.ai"));
    const int fd = bindSocketFile(socketFile.nativePath());
    // Binding can fail, for example on a long path; the socket item is then skipped.
    const bool haveSocket = fd >= 0;

    const FileRef items[] = {FileRef(),
                             folder.ref(QStringLiteral("dir.ai")),
                             folder.ref(QStringLiteral("Package.app")),
                             folder.ref(QStringLiteral("missing.ai")),
                             fifo,
                             dangling,
                             device,
                             loop,
                             socketFile};
    for (const FileRef& item : items) {
        if (item == socketFile && !haveSocket)
            continue;
        EXPECT_EQ(GetInfoMinimum(item, true), nullptr) << item.path().toStdString();
    }
    if (haveSocket)
        ::close(fd);
}

// The record names the target, and the kind comes from its content, not from the link's .eps name.
TEST_F(PipelineTest, LinkIsResolvedToItsTarget)
{
    const FileRef target = folder.write("real.ai", aiDocument());
    const FileRef link = folder.ref("link.eps");
    ASSERT_EQ(::symlink("real.ai", link.nativePath().constData()), 0);
    const FileClassPtr r = GetInfoMinimum(link, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->File.name(), QStringLiteral("real.ai"));
    EXPECT_EQ(r->Kind, QStringLiteral("Ai"));
}

TEST_F(PipelineTest, DocumentThatVanishesIsAReadError)
{
    if (!forksWork())
        GTEST_SKIP() << "no user extended attributes here";
    // The fork holds both versions, so by the re-detection step orders the document is read next,
    // for CreatorTool.
    const FileRef f = withFork(folder, "gone.ai", aiDocument(), docfix::forkWithVersions("24.0.0", "24.0.0"));
    struct Remover : StepObserver {
        FileRef file;
        void stepTimed(Step step, double) override
        {
            // The file goes away once the fork is read and before the content, so the next read
            // must fail as a ReadError and not as an empty record.
            if (step == Step::ResourceForkSaved)
                QFile::remove(file.path());
        }
    } remover;
    remover.file = f;
    AnalysisOptions options;
    options.observer = &remover;
    EXPECT_THROW(Analyse(f, options), ReadError);
}

namespace {

// Keeps every step in the order it was timed and checks that no duration is negative.
struct Recorder : StepObserver {
    std::vector<Step> steps;
    void stepTimed(Step step, double microseconds) override
    {
        EXPECT_GE(microseconds, 0);
        steps.push_back(step);
    }
};

} // namespace

TEST_F(PipelineTest, ReDetectionDiffersWhereTheSheetSaysSo)
{
    AnalysisOptions sheet;
    sheet.reDetection = true;
    Recorder recorder;
    sheet.observer = &recorder;

    // Photoshop whatever the name, and no Time.
    FileClassPtr r = Analyse(folder.write("photo.tif", docfix::xmpPacket("adobe photoshop 21.0")), sheet);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->AppName, QStringLiteral("Photoshop"));
    EXPECT_EQ(r->Time, 0);
    // Only two steps run, and the lowercase tool still gives Photoshop on a .tif name.
    EXPECT_EQ(recorder.steps, (std::vector<Step>{Step::CreatorTool, Step::Kind}));

    // A first "%%Creator:" beyond the limit: the run leaves the later line, the sheet reads it.
    const ScanConfig config = scaled();
    // Creator1 is empty and both %%Creator: lines lie at 350,000, past the limit, so the run sees
    // no Creator2 while the sheet reads beyond it.
    const FileRef eps = folder.sparse("m.eps", 400'000,
                                      {{0, epsDocument("", "24.0", "Adobe Illustrator 24.0", "")},
                                       {350'000, "%%Creator: a\n%%Creator: Adobe Illustrator(R) 24.0\n"}});
    AnalysisOptions run;
    run.config = &config;
    r = Analyse(eps, run);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Creator1, marker());
    EXPECT_FALSE(r->hasCreator2);
    EXPECT_EQ(r->Creator2, QString());
    sheet.config = &config;
    recorder.steps.clear();
    r = Analyse(eps, sheet);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->hasCreator2);
    EXPECT_EQ(r->Creator2, marker());
    // The sheet runs five steps in this order for an EPS without a fork.
    EXPECT_EQ(recorder.steps, (std::vector<Step>{Step::CreatorTool, Step::Kind, Step::AI8CreatorVersion, Step::Creator1,
                                                 Step::Creator2}));
}

TEST_F(PipelineTest, ReDetectionShortWayFollowsTheBox)
{
    if (!forksWork())
        GTEST_SKIP() << "no user extended attributes here";
    const FileRef f = withFork(
        folder, "fork.eps",
        epsDocument(kIllustrator24, "24.0.0", "Adobe Illustrator 24.0", "%%Creator: Adobe Illustrator(R) 24.0\n"),
        docfix::forkWithVersions("24.0.0", "24.0.0"));
    AnalysisOptions sheet;
    sheet.reDetection = true;
    Recorder recorder;
    sheet.observer = &recorder;
    FileClassPtr r = Analyse(f, sheet);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Kind.isEmpty());
    // With the default options the sheet takes the short way and stops after the creator tool, as
    // the run does.
    EXPECT_EQ(recorder.steps,
              (std::vector<Step>{Step::ResourceForkCreated, Step::ResourceForkSaved, Step::CreatorTool}));

    // With minimumOnly off the sheet goes on past the fork steps, gives the kind and takes
    // Creator2 from the tail.
    sheet.minimumOnly = false;
    recorder.steps.clear();
    r = Analyse(f, sheet);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Kind, QStringLiteral("EPS"));
    EXPECT_EQ(r->Creator2, kIllustrator24);
    EXPECT_EQ(recorder.steps, (std::vector<Step>{Step::ResourceForkCreated, Step::ResourceForkSaved, Step::CreatorTool,
                                                 Step::Kind, Step::AI8CreatorVersion, Step::Creator1, Step::Creator2}));
    // The run takes the short way whatever the box.
    r = GetInfoMinimum(f, true);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Kind.isEmpty());
}

TEST_F(PipelineTest, AnalysisNeverWritesTheDocument)
{
    // Builds every case document again in this test's folder, plus a fork document where forks
    // work.
    std::vector<FileRef> files;
    for (const PipelineCase& c : kCases)
        files.push_back(c.make(folder));
    if (forksWork())
        files.push_back(withFork(folder, "fork.bin", "x", docfix::forkWithVersions("24.0.0", "17.0")));
    std::vector<QByteArray> before;
    std::vector<struct stat> stats;
    for (const FileRef& f : files) {
        // A fingerprint of the content, plus the time and size from stat, is taken before any
        // analysis.
        before.push_back(docfix::fingerprint(f));
        struct stat st;
        ::stat(f.nativePath().constData(), &st);
        stats.push_back(st);
    }
    for (const FileRef& f : files) {
        // Both entry points run on each file with the limit on and off, the sheet doing every
        // step.
        for (const bool limit : {true, false}) {
            GetInfoMinimum(f, limit);
            AnalysisOptions sheet;
            sheet.limitReadSize = limit;
            sheet.reDetection = true;
            sheet.minimumOnly = false;
            Analyse(f, sheet);
        }
    }
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(docfix::fingerprint(files[i]), before[i]) << files[i].path().toStdString();
        struct stat st;
        ::stat(files[i].nativePath().constData(), &st);
        // Modification time down to the nanosecond and the size must not change.
        EXPECT_EQ(st.st_mtim.tv_sec, stats[i].st_mtim.tv_sec);
        EXPECT_EQ(st.st_mtim.tv_nsec, stats[i].st_mtim.tv_nsec);
        EXPECT_EQ(st.st_size, stats[i].st_size);
    }
    // Nothing new was left in the folder (no side files, no temporary copies).
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              qsizetype(files.size()) + 1); // and the probe of forksWork()
}
