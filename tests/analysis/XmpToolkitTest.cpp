#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"

#include "platform/DocumentSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace FileInfo;

namespace {

class XmpToolkitTest : public AnalysisTest {
protected:
    // The longest packet the scan measured in the document, read in blocks of chunk bytes.
    static qint64 measured(const FileRef& file, qint64 chunk)
    {
        ScanSession session(file, scaled(chunk));
        session.creatorTool(session.length()); // no CreatorTool element: scans to the end
        return session.xmpSource().largestPacket;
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

// Packets are measured from "<?xpacket begin" to "<?xpacket end", wherever the blocks cut them; a
// packet that never ends runs to the end of the document, and what lies between packets is no
// packet.
TEST_F(XmpToolkitTest, PacketsAreMeasuredWhereverTheBlocksCutThem)
{
    const QByteArray packet = docfix::xmpPacket(QStringLiteral("tool"), true);
    const qint64 p = packet.size();
    const QByteArray gap(20'000, 'x');
    const QByteArray unterminated = QByteArray(packet).replace("<?xpacket end=", "<?xpacket-end=");
    struct Case {
        const char* name;
        QByteArray content;
        qint64 least; // the measure is at least this
        qint64 most;  // and at most this
    };
    const Case cases[] = {
        {"None", "%PDF-1.5\n" + gap, 0, 0},
        {"One", "%PDF-1.5\n" + packet + gap, p, p + 32},
        {"TwoApart", "%PDF-1.5\n" + packet + gap + packet + gap + packet, p, p + 32},
        {"LongerOfTwo", packet + gap + longPacket(QStringLiteral("t"), 5'000), p + 5'000, p + 5'200},
        {"EndAfterBlanks", QByteArray(packet).replace("<?xpacket end=", "<?xpacket \r\n\tend=") + gap, p, p + 40},
        {"NeverEnds", "%PDF-1.5\n" + unterminated + gap, p + gap.size(), p + gap.size()},
        {"NestedBegin", packet.left(60) + packet + gap, p + 60, p + 92},
        {"CutAtTheEnd", gap + "<?xpacket", 9, 9},
    };
    for (const Case& c : cases) {
        const FileRef f = folder.write(QStringLiteral("m.ai"), c.content);
        for (const qint64 chunk : {qint64(5), qint64(16), qint64(21), qint64(4096)}) {
            const qint64 m = measured(f, chunk);
            EXPECT_GE(m, c.least) << c.name << " in blocks of " << chunk;
            EXPECT_LE(m, c.most) << c.name << " in blocks of " << chunk;
        }
    }
}

// A packet too long for the toolkit to parse within the analysis's memory is not handed to it: the
// CreatorTool is then empty. With the limit off the scan measures the packets the ladders did not
// reach.
TEST_F(XmpToolkitTest, APacketTooLongForTheAnalysisIsNotHandedToTheToolkit)
{
    fakeToolkit(QStringLiteral("toolkit value"));
    const QString tool = QStringLiteral("Adobe Photoshop 21.0");
    const qint64 small = docfix::xmpPacket(tool, true).size();
    struct Case {
        const char* name;
        qint64 at;   // where the packet lies
        qint64 text; // its long text
        bool limit;
        bool handed;
    };
    const Case cases[] = {
        {"JustFits", 0, kLargestToolkitPacket - small - 1'000, true, true},
        {"TooLong", 0, kLargestToolkitPacket, true, false},
        {"TooLongPastTheLadders", 500'000, kLargestToolkitPacket, false, false},
        {"FitsPastTheLadders", 500'000, 1'000, false, true},
    };
    for (const Case& c : cases) {
        const QByteArray packet = longPacket(tool, c.text);
        const FileRef f = folder.sparse(QStringLiteral("long.ai"), c.at + packet.size() + 100'000, {{c.at, packet}});
        ScanConfig config = scaled(1 << 20);
        config.limitSizeMB = 1'000'000; // the whole file within the limit
        toolkitCalls = 0;
        ScanSession s(f, config);
        EXPECT_EQ(GetCreatorTool(s, c.limit, xmpCreatorTool), c.handed ? QStringLiteral("toolkit value") : QString())
            << c.name;
        EXPECT_EQ(toolkitCalls, c.handed ? 1 : 0) << c.name;
    }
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

// A document whose packet is one long text, analysed in a process of its own, stays within the
// analysis's 64 MB (the toolkit would take about three times the packet).
TEST_F(XmpToolkitTest, ALongPacketKeepsTheAnalysisWithinItsMemory)
{
    const QString toolPath =
        QDir(qEnvironmentVariable("VORNAI_TEST_BUILD_DIR")).filePath(QStringLiteral("tools/fileinfo/vornai-fileinfo"));
    if (!QFile::exists(toolPath))
        GTEST_SKIP() << "vornai-fileinfo is not built";
    const FileRef f =
        folder.write(QStringLiteral("long.ai"), "%PDF-1.5\n" + longPacket(QStringLiteral("tool"), 24 << 20) + "\n");
    const FileRef out = folder.ref(QStringLiteral("out.txt"));
    // A child's peak starts from its parent's size when it is started: this process's peak is
    // reset to its size now, which the test takes to be small.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        GTEST_SKIP() << "the peak memory of this process cannot be reset";
    clear.close();

    const QByteArray tool = QFile::encodeName(toolPath);
    const QByteArray document = f.nativePath();
    char* argv[] = {const_cast<char*>(tool.constData()), const_cast<char*>(document.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.nativePath().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, tool.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QFile printed(out.path());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().contains("\nXMP: CreatorTool\t\n")); // not handed to the toolkit
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "no memory figure means anything under the address sanitizer";
#endif
    EXPECT_LT(usage.ru_maxrss, 64 * 1000); // kilobytes
}
