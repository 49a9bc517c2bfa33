// The quit of a running version from the info window and the wait for it.
#include "CatalogueTestSupport.h"

#include "catalogue/QuitWait.h"

#include <functional>

namespace {

using Phase = QuitWait::Phase;

// Runs a whole quit: stillRunningAt(n) answers the running test after step n (1-based).
struct QuitRun {
    // The distinct phases passed through, in order, from begin to the final one.
    QList<Phase> phases;
    int steps = 0;
    // Seconds counted by the wait; the cases expect half a second per step.
    double elapsed = 0.0;
};
// Drives a QuitWait the way the info window does: begin, then asked only when asking, then steps
// while waiting.
QuitRun quit(bool bundleExists, bool running, int processesAsked, const std::function<bool(int)>& stillRunningAt)
{
    QuitWait wait;
    QuitRun run;
    run.phases.append(wait.begin(bundleExists, running));
    if (wait.phase() == Phase::Asking)
        run.phases.append(wait.asked(processesAsked));
    // The bound of 99 steps keeps a wait that never ends from hanging the test; the expected
    // counts stay far below it.
    for (int n = 1; wait.phase() == Phase::Waiting && n < 100; ++n)
        wait.step(stillRunningAt(n));
    // Appends the final phase only if it differs, so a run that ended at begin or asked lists it
    // once.
    if (wait.phase() != run.phases.last())
        run.phases.append(wait.phase());
    run.steps = wait.steps();
    run.elapsed = wait.elapsedSeconds();
    return run;
}

TEST(QuitWait, PhasesOfAQuitFromStartToEnd)
{
    struct Case {
        const char* what;
        bool exists, running;
        int asked;
        int goneAfter; // the step after which the version no longer runs; 0: never goes
        QList<Phase> phases;
        int steps;
    };
    const QList<Case> cases = {
        {"bundle gone", false, true, 1, 0, {Phase::NothingToQuit}, 0},
        {"not running", true, false, 1, 0, {Phase::NotRunning}, 0},
        {"nothing could be asked", true, true, 0, 0, {Phase::Asking, Phase::Over}, 0},
        {"gone after three steps", true, true, 1, 3, {Phase::Asking, Phase::Waiting, Phase::Over}, 3},
        {"gone at the first step", true, true, 2, 1, {Phase::Asking, Phase::Waiting, Phase::Over}, 1},
        {"never goes: eleven steps", true, true, 1, 0, {Phase::Asking, Phase::Waiting, Phase::Over}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QuitRun run =
            quit(c.exists, c.running, c.asked, [&](int n) { return c.goneAfter == 0 || n < c.goneAfter; });
        EXPECT_EQ(run.phases, c.phases);
        EXPECT_EQ(run.steps, c.steps);
        EXPECT_DOUBLE_EQ(run.elapsed, c.steps * 0.5);
    }
}

// A call out of turn returns the current phase and changes nothing. Once the wait is Over, further
// steps are not counted, so steps stays 1.
TEST(QuitWait, OutOfTurnCallsChangeNothingAndResetStartsAfresh)
{
    QuitWait wait;
    EXPECT_EQ(wait.step(false), Phase::Idle);
    EXPECT_EQ(wait.asked(3), Phase::Idle);
    ASSERT_EQ(wait.begin(true, true), Phase::Asking);
    EXPECT_EQ(wait.step(false), Phase::Asking) << "no step before the quit was asked";
    ASSERT_EQ(wait.asked(1), Phase::Waiting);
    EXPECT_EQ(wait.asked(0), Phase::Waiting);
    EXPECT_EQ(wait.step(false), Phase::Over);
    EXPECT_EQ(wait.step(true), Phase::Over);
    EXPECT_EQ(wait.steps(), 1);

    // reset returns to Idle and clears both the step count and the elapsed time.
    wait.reset();
    EXPECT_EQ(wait.phase(), Phase::Idle);
    EXPECT_EQ(wait.steps(), 0);
    EXPECT_DOUBLE_EQ(wait.elapsedSeconds(), 0.0);
}

// Mode 4 is kept while a major version other than the document's created one (25) still runs, and
// drops to 0 once only major 25 runs.
TEST_F(CatalogueTest, ModeFourEndsOnlyOnceNoOtherMajorVersionRuns)
{
    const QByteArray v24 = root.addIllustrator(QStringLiteral("Adobe Illustrator 24"), QStringLiteral("24.4.1"));
    const QByteArray v25 = root.addIllustrator(QStringLiteral("Adobe Illustrator 25"), QStringLiteral("25.3.1"));
    IllustratorApp::getAppALL();

    fake.processes.run(v24);
    EXPECT_EQ(modeAfterQuit(4, QStringLiteral("25.3.1")), 4) << "24 still runs";
    fake.processes.running.clear();
    fake.processes.run(v25);
    EXPECT_EQ(modeAfterQuit(4, QStringLiteral("25.3.1")), 0) << "only the created major version runs";

    fake.processes.running.clear();
    // The counter is zeroed so that the check below counts only the queries made by the loop.
    fake.processes.calls = 0;
    for (qint64 mode : {0, 2, 3, 5, 6, 11})
        EXPECT_EQ(modeAfterQuit(mode, QStringLiteral("25.3.1")), mode);
    EXPECT_EQ(fake.processes.calls, 0) << "only mode 4 asks which versions run";
}

} // namespace
