#pragma once

// Every test has a time-out: a test still running after it ends the test program with the test's
// full name on the standard error, so that a hang (a dialog nobody answers, a read that never
// returns) fails by name within minutes instead of stalling the whole run.

#include <gtest/gtest.h>

namespace TestWatchdog {

// The time one test may take, in seconds: VORNAI_TEST_TIMEOUT when set to a positive number,
// otherwise kDefaultSeconds.
constexpr int kDefaultSeconds = 300;
int secondsPerTest();

// Adds the watchdog to the listeners of the test program (once, before RUN_ALL_TESTS).
void install();

} // namespace TestWatchdog
