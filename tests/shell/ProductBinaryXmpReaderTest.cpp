// The product binary and the XMP toolkit's reader beside it: a reader that cannot be used, and one
// stopped from outside in the middle of a document.
#include "EndToEnd.h"

using namespace EndToEnd;

// A copy of vornai without its reader beside it (as copied by hand, or a broken installation) says
// once, on standard error, which program cannot be used and why; every document goes on without the
// toolkit's answer, none says the toolkit failed, and they open in their version.
TEST(ProductBinary, OffscreenAReaderThatCannotBeUsedIsToldOnceAndTheRunGoesOn)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QString a = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
    const QString b = machine.document(QStringLiteral("b.ai"), QStringLiteral("24.0.0"));
    const QString copy = machine.dir("bin") + QStringLiteral("/vornai");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORNAI_BINARY), copy));
    QProcess vornai;
    vornai.setProcessEnvironment(machine.environment());
    vornai.start(copy, {a, b});
    ASSERT_TRUE(vornai.waitForFinished(kTimeoutMs));
    EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vornai.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(vornai.readAllStandardError()),
              QStringLiteral("vornai: The XMP reader \u201c%1/vornai-xmpreader\u201d cannot be used. It could not be "
                             "started: No such file or directory. Until Vorn Ai is started again, documents are read "
                             "without the XMP toolkit: a CreatorTool that only the toolkit finds is left empty.\n")
                  .arg(machine.dir("bin")));
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), (QList<QStringList>{{a, b}}));
}

// A reader stopped from outside (SIGSTOP) while it reads a small document takes no processor time,
// so only the clock ends it: within 15 s the document has the toolkit's failure, the next document
// a fresh reader, and the run ends by itself with both opened.
TEST(ProductBinary, AReaderStoppedWhileItReadsCostsItsDocumentFifteenSecondsAtMost)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QString endless = machine.writeDocument(QStringLiteral("endless.ai"), kEndlessAi);
    const QString next = machine.document(QStringLiteral("next.ai"), QStringLiteral("24.0.0"));
    QProcess vornai;
    QString said;
    const pid_t reader = startWithItsReaderBusy(vornai, machine, {endless, next}, &said);
    ASSERT_GT(reader, 0) << qPrintable(said);
    ASSERT_EQ(::kill(reader, SIGSTOP), 0);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(vornai.waitForFinished(kTimeoutMs));
    EXPECT_LT(timer.elapsed(), 15'000);
    EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vornai.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(vornai.readAllStandardError()), QStringLiteral("vornai: error: CreatorTool_mbs\n"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(reader)));
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), (QList<QStringList>{{endless, next}}));
}
