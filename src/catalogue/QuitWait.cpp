/*
 * Implements the quit-wait state machine. begin zeroes the counters and picks the first phase.
 * asked and step move on only from their own phase and otherwise return the current phase
 * unchanged. reset returns everything to Idle.
 */
#include "catalogue/QuitWait.h"

#include "catalogue/IllustratorApp.h"

QuitWait::Phase QuitWait::begin(bool bundleExists, bool running)
{
    elapsed_ = 0.0;
    steps_ = 0;
    if (!bundleExists)
        phase_ = Phase::NothingToQuit;
    else if (!running)
        phase_ = Phase::NotRunning;
    else
        phase_ = Phase::Asking;
    return phase_;
}

QuitWait::Phase QuitWait::asked(int processes)
{
    if (phase_ == Phase::Asking)
        phase_ = processes > 0 ? Phase::Waiting : Phase::Over;
    return phase_;
}

QuitWait::Phase QuitWait::step(bool stillRunning)
{
    if (phase_ != Phase::Waiting)
        return phase_;
    elapsed_ += kStepSeconds;
    ++steps_;
    // The limit test is strictly greater than: step ten reaches 5.0 and keeps waiting, and step
    // eleven reaches 5.5 and ends the wait.
    if (!stillRunning || elapsed_ > kLimitSeconds)
        phase_ = Phase::Over;
    return phase_;
}

void QuitWait::reset()
{
    phase_ = Phase::Idle;
    elapsed_ = 0.0;
    steps_ = 0;
}

qint64 modeAfterQuit(qint64 mode, const QString& createdVersion)
{
    if (mode == 4 && !IllustratorApp::isOtherVerAppBooted(createdVersion))
        return 0;
    return mode;
}
