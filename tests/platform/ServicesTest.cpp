/*
 * Checks that nested ScopedServices each install their services for their own scope and put back
 * the ones before them on leaving it. CountingApp is an AppControl that only counts quit requests;
 * here only its address is compared.
 */
#include "platform/AppControl.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

namespace {

class CountingApp : public platform::AppControl {
public:
    void requestQuit(int) override { ++quits; }
    void bringToFront() override {}
    int quits = 0;
};

TEST(ScopedServices, InstallsAndRestoresNested)
{
    CountingApp outer, inner;
    platform::Services* before = &platform::services();
    platform::AppControl* original = before->app;
    {
        platform::ScopedServices a({.app = &outer});
        EXPECT_EQ(platform::services().app, &outer);
        {
            platform::ScopedServices b({.app = &inner});
            EXPECT_EQ(platform::services().app, &inner);
            // Fields left out of the designated initializer, such as alerts, read as null while
            // that scope holds.
            EXPECT_EQ(platform::services().alerts, nullptr);
        }
        EXPECT_EQ(platform::services().app, &outer);
    }
    // The app from before the test comes back, whatever it was, even null.
    EXPECT_EQ(platform::services().app, original);
}

} // namespace
