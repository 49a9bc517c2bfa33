#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"
#include "support/TracePipe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <functional>

namespace {

QString toolPath()
{
    return QDir(qEnvironmentVariable("VORNAI_TEST_BUILD_DIR"))
        .filePath(QStringLiteral("tools/fileinfo/vornai-fileinfo"));
}

QByteArray runTool(const QStringList& arguments, int* exitCode, const std::function<void()>& inChild = {})
{
    QProcess tool;
    if (inChild)
        tool.setChildProcessModifier(inChild);
    tool.start(toolPath(), arguments);
    if (!tool.waitForFinished(20'000))
        return "TIMEOUT";
    *exitCode = tool.exitCode();
    return tool.readAllStandardOutput();
}

} // namespace

TEST(FileInfoTool, PrintsTheExportTextAndTheTimeOfEachFile)
{
    if (!QFile::exists(toolPath()))
        GTEST_SKIP() << "vornai-fileinfo is not built";
    docfix::Folder folder;
    const FileRef a =
        folder.write(QStringLiteral("a.ai"),
                     docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 24.0"), QStringLiteral("22.0.0")));
    int exitCode = -1;
    const QByteArray out = runTool({a.path(), folder.ref(QStringLiteral("missing.ai")).path(), a.path()}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // One block per file, separated by "=====" lines.
    QList<QByteArray> blocks;
    for (qsizetype from = 0;;) {
        const qsizetype at = out.indexOf("\n=====\n", from);
        blocks.append(out.mid(from, at < 0 ? -1 : at + 1 - from));
        if (at < 0)
            break;
        from = at + 7;
    }
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_TRUE(blocks[0].startsWith("Info\tValue\nFile Name\ta.ai\n"));
    EXPECT_TRUE(blocks[0].contains(
        "\nCreated:\tIllustrator CC 2018 (22.0.0)\nSaved:\tIllustrator 2020 (24.0)\n-----\ntime-us="));
    EXPECT_EQ(blocks[1], "NO RECORD\n");
    EXPECT_TRUE(blocks[2].endsWith("\n"));

    const QByteArray japanese = runTool({QStringLiteral("--lang"), QStringLiteral("ja"), a.path()}, &exitCode);
    EXPECT_TRUE(japanese.startsWith(QStringLiteral("項目\t").toUtf8()));
    EXPECT_EQ(runTool({QStringLiteral("--bogus")}, &exitCode), QByteArray());
    EXPECT_EQ(exitCode, 2);
}

// A regular file that never has data (a tracefs trace_pipe bound over pipe.ai) is a read error once
// reads have made no progress for the stall bound (3 s, the one wait here); the next file is read.
TEST(FileInfoTool, AFileThatNeverHasDataIsAReadErrorAndTheNextFileIsRead)
{
    if (!QFile::exists(toolPath()))
        GTEST_SKIP() << "vornai-fileinfo is not built";
    docfix::Folder folder;
    const FileRef pipe = folder.write(QStringLiteral("pipe.ai"), QByteArray());
    const FileRef plain =
        folder.write(QStringLiteral("plain.ai"),
                     docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 24.0"), QStringLiteral("24.0.0")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("tracefs")));
    const TracePipe trace(QFile::encodeName(folder.path() + QStringLiteral("/tracefs")), pipe.nativePath());
    if (!trace.unavailable().isEmpty())
        GTEST_SKIP() << qPrintable(trace.unavailable());

    QElapsedTimer timer;
    timer.start();
    int exitCode = -1;
    const QByteArray out = runTool({pipe.path(), plain.path()}, &exitCode, trace.childSetUp());
    EXPECT_GE(timer.elapsed(), 2'900);
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(out.startsWith("READ ERROR: " + pipe.nativePath()
                               + ": Resource temporarily unavailable\n=====\nInfo\tValue\nFile Name\tplain.ai\n"))
        << out.constData();
    EXPECT_TRUE(out.contains("\nCreated:\tIllustrator 2020 (24.0.0)\n")) << out.constData();
}
