// vornai-testable: the application exactly as main() runs it, with the test driver attached before
// the event loop starts, so that the end-to-end tests can read its windows and click in them.
#include "TestDriver.h"

#include "shell/main/ApplicationMain.h"

int main(int argc, char** argv)
{
    return applicationMain(argc, argv, [] { return std::make_unique<TestDriver>(); });
}
