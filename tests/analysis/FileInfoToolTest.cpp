#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"

#include <QDir>
#include <QProcess>

namespace {

QString toolPath()
{
    return QDir(qEnvironmentVariable("VORNAI_TEST_BUILD_DIR"))
        .filePath(QStringLiteral("tools/fileinfo/vornai-fileinfo"));
}

QByteArray runTool(const QStringList& arguments, int* exitCode)
{
    QProcess tool;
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
