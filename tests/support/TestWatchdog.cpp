#include "TestWatchdog.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace TestWatchdog {

int secondsPerTest()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VORNAI_TEST_TIMEOUT", &ok);
    return ok && seconds > 0 ? seconds : kDefaultSeconds;
}

namespace {

using Clock = std::chrono::steady_clock;

// What the watching thread looks at. It is never destroyed: the thread may be waiting on it while
// the program exits, and a forked child that exits runs no destructor for a thread it lacks.
struct Watch {
    explicit Watch(int seconds) : limit(seconds) {}

    const int limit;
    std::mutex mutex;
    std::condition_variable changed;
    std::string name;
    Clock::time_point deadline;
    bool running = false;
    unsigned long long started = 0; // tests begun so far: one test's end is not the next one's

    // From a thread of its own: the test's thread may be stuck in a modal loop or a system call.
    [[noreturn]] void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return running; });
            const unsigned long long test = started;
            if (changed.wait_until(lock, deadline, [&] { return !running || started != test; }))
                continue;
            std::fprintf(stderr, "\n%s did not end within %d s (the time-out of every test): the test program stops.\n",
                         name.c_str(), limit);
            std::fflush(stderr);
            std::abort();
        }
    }
};

// Kept here so that it stays reachable for the leak checker too.
Watch* watching = nullptr;

class Watchdog : public ::testing::EmptyTestEventListener {
public:
    explicit Watchdog(int seconds) : watch_(watching = new Watch(seconds))
    {
        std::thread([watch = watch_] { watch->watch(); }).detach();
    }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        std::lock_guard<std::mutex> lock(watch_->mutex);
        watch_->name = std::string(test.test_suite_name()) + '.' + test.name();
        watch_->deadline = Clock::now() + std::chrono::seconds(watch_->limit);
        watch_->running = true;
        ++watch_->started;
        watch_->changed.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock(watch_->mutex);
        watch_->running = false;
        watch_->changed.notify_all();
    }

private:
    Watch* const watch_;
};

} // namespace

void install()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog(secondsPerTest()));
}

} // namespace TestWatchdog
