#include "InitialPreferences.h"
#include "TestWatchdog.h"

#include <QApplication>
#include <gtest/gtest.h>

// One QApplication for every test binary; windows and fonts need it, the rest does not mind.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before any test can change them.
    InitialPreferences::remember();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestWatchdog::install();
    return RUN_ALL_TESTS();
}
