// The harness itself: a test that hangs fails by its name within its time, and a window is answered
// whenever it comes up, however late.
#include "WhenShown.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Run only by TestTimeOut.AHangingTestFailsByNameWithinItsTime, in a test program of their own.
TEST(TestTimeOut, DISABLED_TakesAMoment)
{
    QThread::msleep(1200);
}

TEST(TestTimeOut, DISABLED_TakesAnotherMoment)
{
    QThread::msleep(1200);
}

TEST(TestTimeOut, DISABLED_HangsInADialogNobodyAnswers)
{
    QDialog dialog;
    dialog.exec();
}

TEST(TestTimeOut, AHangingTestFailsByNameWithinItsTime)
{
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORNAI_TEST_TIMEOUT"), QStringLiteral("2"));
    run.setProcessEnvironment(env);
    // Two tests that together take longer than one test may: the time is each test's own.
    run.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=TestTimeOut.DISABLED_TakesAMoment:TestTimeOut.DISABLED_TakesAnotherMoment:"
                        "TestTimeOut.DISABLED_HangsInADialogNobodyAnswers")});
    QElapsedTimer clock;
    clock.start();
    const bool ended = run.waitForFinished(60000);
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    const QByteArray said = run.readAllStandardOutput() + run.readAllStandardError();
    ASSERT_TRUE(ended) << "the hanging test was not stopped:\n" << said.toStdString();
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(run.exitStatus(), QProcess::CrashExit) << said.toStdString();
    EXPECT_TRUE(said.contains("[       OK ] TestTimeOut.DISABLED_TakesAMoment")) << said.toStdString();
    EXPECT_TRUE(said.contains("[       OK ] TestTimeOut.DISABLED_TakesAnotherMoment")) << said.toStdString();
    EXPECT_TRUE(said.contains("TestTimeOut.DISABLED_HangsInADialogNobodyAnswers did not end within 2 s"))
        << said.toStdString();
}

// What hung the suite: an answer timed for a dialog that another loop (a menu's) delayed.
TEST(WhenShown, AnswersADialogThatComesUpAfterAnotherLoopRan)
{
    QDialog dialog;
    const WhenShown answer(modalWindow<QDialog>, [](QDialog& shown) { shown.accept(); });
    QTest::qWait(100);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(answer.acted());
}

TEST(WhenShown, AWindowThatNeverComesEndsTheWaitAtItsTime)
{
    bool acted = false;
    QElapsedTimer clock;
    clock.start();
    WhenShown answer(
        modalWindow<QDialog>, [&](QDialog&) { acted = true; }, 200);
    EXPECT_FALSE(answer.wait());
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(acted);
}

} // namespace
