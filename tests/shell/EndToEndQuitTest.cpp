// A quit asked for from outside (SIGTERM): like the Quit command, between the documents of a long run,
// and while the XMP reader reads.
#include "EndToEnd.h"

using namespace EndToEnd;

TEST(EndToEnd, TerminationQuitsLikeTheQuitCommand)
{
    Machine machine;
    Vornai vornai(machine, {});
    ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("IdleWindow")).isEmpty()) << qPrintable(vornai.errors());
    vornai.process.terminate(); // SIGTERM, as at log-out
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_TRUE(QFile::exists(machine.settingsFile()));
}

// SIGTERM while a run of documents that need no window is under way: the run never returns to the
// event loop before its end, yet the quit is taken between documents, so most documents are never read
// and no version is started. The documents' opening (inotify) tells when the run has begun.
TEST(EndToEnd, TerminationDuringALongRunStopsItBetweenDocuments)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    QStringList documents;
    for (int i = 0; i < 3000; ++i)
        documents.append(machine.document(QStringLiteral("d%1.ai").arg(i), QStringLiteral("24.0.0")));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(machine.dir("docs")).constData(), IN_OPEN), 0);
    qsizetype opened = 0;
    const auto readOpens = [&] {
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t n;
        while ((n = ::read(watch, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && (event->mask & IN_OPEN))
                    ++opened;
                at += qsizetype(sizeof(inotify_event)) + event->len;
            }
        }
    };

    Vornai vornai(machine, documents);
    ASSERT_TRUE(vornai.started);
    ASSERT_TRUE(waitFor(
        [&] {
            readOpens();
            return opened > 0 || vornai.process.state() == QProcess::NotRunning;
        },
        kTimeoutMs));
    vornai.process.terminate();
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    readOpens();
    ::close(watch);
    EXPECT_LT(opened, documents.size() / 2);
    EXPECT_EQ(vornai.windowClasses().join(u','), QString());
    EXPECT_TRUE(machine.launches(QStringLiteral("24.0.0")).isEmpty());
    EXPECT_TRUE(QFile::exists(machine.settingsFile())); // a quit as any other
}

// SIGTERM while the XMP toolkit's reader is busy with a document it never finishes (its PostScript
// reader looks for ever for the '[' of a "/DOCINFO" pdfmark): the run ends at once, the reader with
// it, and nothing is started.
TEST(ProductBinary, TerminationWhileTheXmpReaderReadsEndsTheRunAtOnce)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QString endless = machine.writeDocument(
        QStringLiteral("endless.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n"
                                       "%%BoundingBox: 0 0 10 10\n%%EndComments\n/Creator (x) /DOCINFO pdfmark\n");
    const QString next = machine.document(QStringLiteral("next.ai"), QStringLiteral("24.0.0"));
    QProcess vornai;
    QString said;
    const pid_t reader = startWithItsReaderBusy(vornai, machine, {endless, next}, &said);
    ASSERT_GT(reader, 0) << qPrintable(said);
    QElapsedTimer timer;
    timer.start();
    vornai.terminate();
    ASSERT_TRUE(vornai.waitForFinished(kTimeoutMs));
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(timer.elapsed(), 3'000); // the sanitizer's checks at exit take their time
#else
    EXPECT_LT(timer.elapsed(), 1'000);
#endif
    EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(vornai.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(reader)));
    EXPECT_TRUE(machine.launches(QStringLiteral("24.0.0")).isEmpty());
    EXPECT_EQ(QString::fromLocal8Bit(vornai.readAllStandardError()), QString());
}
