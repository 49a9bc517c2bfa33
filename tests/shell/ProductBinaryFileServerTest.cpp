// The product binary and vornai-fileinfo with a document on a file server that takes the XMP
// reader's read and never answers it: the reader cannot be ended, not even by SIGKILL, until the
// server goes, and neither program waits for it.
#include "EndToEnd.h"
#include "support/StallingFileServer.h"

#include <optional>

using namespace EndToEnd;

namespace {

// The XMP reader among the children of process that the kernel holds in its read of document; -1
// when none is seen in time.
pid_t heldReader(qint64 process, const QString& document)
{
    pid_t held = -1;
    waitFor(
        [&] {
            for (pid_t reader : ReaderProcesses::readingChildrenOf(process, {document})) {
                QFile stat(QStringLiteral("/proc/%1/stat").arg(reader));
                if (stat.open(QIODevice::ReadOnly)) {
                    const QByteArray text = stat.readAll();
                    if (text.mid(text.lastIndexOf(')') + 2, 1) == "D")
                        held = reader;
                }
            }
            return held > 0;
        },
        kTimeoutMs);
    return held;
}

// vornai started on a document that a file server holds and on a next one, both of the one version
// installed. Started only where the server runs (whyNot() empty).
struct HeldRun {
    HeldRun()
    {
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        QFile bytes(machine.document(QStringLiteral("source.ai"), QStringLiteral("24.0.0")));
        EXPECT_TRUE(bytes.open(QIODevice::ReadOnly));
        server.emplace(QStringLiteral("held.ai"), bytes.readAll());
        if (!whyNot().isEmpty())
            return;
        next = machine.document(QStringLiteral("next.ai"), QStringLiteral("24.0.0"));
        vornai.setProcessEnvironment(machine.environment());
        vornai.start(QStringLiteral(VORNAI_BINARY), {server->document(), next});
    }
    const QString& whyNot() const { return server->whyNot(); }

    Machine machine;
    std::optional<StallingFileServer> server;
    QString next;
    QProcess vornai;
};

// A PDF whose XMP packet names the tool that created it.
QByteArray pdfCreatedBy(const QByteArray& tool)
{
    return "%PDF-1.5\n<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\""
           + tool + "\"/></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"r\"?>\n%%EOF\n";
}

} // namespace

// The document goes the toolkit's failure way at its deadline (10 s), the next one gets a fresh
// reader and its CreatorTool, and the program ends by itself.
TEST(FileInfoTool, AReadTheFileServerNeverAnswersCostsItsDocumentTheDeadlineOnly)
{
    Machine machine;
    const QByteArray document = pdfCreatedBy("Adobe Photoshop CC 2019");
    StallingFileServer server(QStringLiteral("held.ai"), document);
    if (!server.whyNot().isEmpty())
        GTEST_SKIP() << qPrintable(server.whyNot());
    const QString next = machine.writeDocument(QStringLiteral("next.ai"), document);
    QProcess tool;
    tool.start(
        QDir(qEnvironmentVariable("VORNAI_TEST_BUILD_DIR")).filePath(QStringLiteral("tools/fileinfo/vornai-fileinfo")),
        {server.document(), next});
    ASSERT_TRUE(tool.waitForStarted(kTimeoutMs));
    const pid_t held = heldReader(tool.processId(), server.document());
    ASSERT_GT(held, 0);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(tool.waitForFinished(60'000));
    EXPECT_LT(timer.elapsed(), 10'000 + 20'000);
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0);
    const QString out = QString::fromUtf8(tool.readAllStandardOutput());
    const QStringList parts = out.split(QStringLiteral("File Name\t"));
    ASSERT_EQ(parts.size(), 3) << qPrintable(out);
    EXPECT_FALSE(parts[1].contains(QStringLiteral("XMP: CreatorTool\tAdobe Photoshop CC 2019")))
        << qPrintable(parts[1]);
    EXPECT_TRUE(parts[2].contains(QStringLiteral("XMP: CreatorTool\tAdobe Photoshop CC 2019"))) << qPrintable(parts[2]);
    EXPECT_TRUE(tool.readAllStandardError().contains("error: CreatorTool_mbs"));
}

// Offscreen, the document's CreatorTool is the toolkit's failure at its deadline (said on standard
// error), and the run goes on: both documents open in their version and the run ends by itself.
TEST(ProductBinary, AReadTheFileServerNeverAnswersCostsItsDocumentTheDeadlineOnly)
{
    HeldRun run;
    if (!run.whyNot().isEmpty())
        GTEST_SKIP() << qPrintable(run.whyNot());
    QProcess& vornai = run.vornai;
    ASSERT_TRUE(vornai.waitForStarted(kTimeoutMs));
    ASSERT_GT(heldReader(vornai.processId(), run.server->document()), 0);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(vornai.waitForFinished(60'000));
    EXPECT_LT(timer.elapsed(), 10'000 + 20'000);
    EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vornai.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(vornai.readAllStandardError()),
              QStringLiteral("vornai: error: CreatorTool_mbs\n"));
    ASSERT_TRUE(run.machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(run.machine.launches(QStringLiteral("24.0.0")), (QList<QStringList>{{run.server->document(), run.next}}));
}

// A quit (SIGTERM, or Ctrl+C in the terminal) while the kernel holds the reader ends the run at
// once: nothing is started, and nothing waits for the reader.
TEST(ProductBinary, AQuitWhileTheFileServerHoldsTheReaderEndsTheRunAtOnce)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        HeldRun run;
        if (!run.whyNot().isEmpty())
            GTEST_SKIP() << qPrintable(run.whyNot());
        QProcess& vornai = run.vornai;
        ASSERT_TRUE(vornai.waitForStarted(kTimeoutMs));
        ASSERT_GT(heldReader(vornai.processId(), run.server->document()), 0);
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(::kill(pid_t(vornai.processId()), signal), 0);
        ASSERT_TRUE(vornai.waitForFinished(kTimeoutMs));
        EXPECT_LT(timer.elapsed(), 3'000);
        EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vornai.exitCode(), 0);
        EXPECT_EQ(QString::fromLocal8Bit(vornai.readAllStandardError()), QString());
        EXPECT_TRUE(run.machine.launches(QStringLiteral("24.0.0")).isEmpty());
    }
}
