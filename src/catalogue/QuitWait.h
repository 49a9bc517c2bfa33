#pragma once

#include <QString>
#include <QtGlobal>

// The quit of a running version from the info window and the wait for it to go, as a small state
// machine the window drives: it reports what it learns (whether the bundle is still there and
// runs, how many processes were asked to quit, whether the version still runs after a step) and
// does what the phase says (refill its list, show its wheel, start its timer, finish).
//
//   begin:  bundle gone          -> NothingToQuit (the caller's "nothing was asked")
//           version not running  -> NotRunning    (refill the list; nothing was asked)
//           otherwise            -> Asking        (show the wheel, ask the version to quit)
//   asked:  no process asked     -> Over          (no wait)
//           some                 -> Waiting       (start the timer for one step)
//   step:   still running and at most 5.0 s waited -> Waiting, else Over
//
// So a version that never goes is waited for eleven steps of 0.5 s, and the running test follows
// every step, the eleventh included.
class QuitWait {
public:
    static constexpr int kStepMs = 500;
    static constexpr double kStepSeconds = 0.5;
    static constexpr double kLimitSeconds = 5.0;

    enum class Phase { Idle, NothingToQuit, NotRunning, Asking, Waiting, Over };

    // running: whether the version runs; a document of neither kind has no test and counts as
    // running.
    Phase begin(bool bundleExists, bool running);
    // After Asking: the number of processes that were asked to quit.
    Phase asked(int processes);
    // After Waiting: one step of the timer has passed.
    Phase step(bool stillRunning);
    // Back to Idle for the next quit.
    void reset();

    Phase phase() const { return phase_; }
    double elapsedSeconds() const { return elapsed_; }
    int steps() const { return steps_; }

private:
    Phase phase_ = Phase::Idle;
    double elapsed_ = 0.0;
    int steps_ = 0;
};

// The document's InfoWindowMode after a quit: 4 ("another version runs") becomes 0 once no version
// of another major version than the created one runs; every other mode stays, and only mode 4
// asks the catalogue.
qint64 modeAfterQuit(qint64 infoWindowMode, const QString& createdVersion);
