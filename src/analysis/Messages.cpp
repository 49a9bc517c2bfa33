#include "analysis/FileInfo.h"

#include "platform/AlertSink.h"
#include "platform/Services.h"

namespace FileInfo {

namespace {

// Per thread: a message box may only be shown on the GUI thread.
thread_local std::function<void(const QString&)> tRoute;

} // namespace

void showAnalysisMessage(const QString& text)
{
    if (tRoute) {
        tRoute(text);
        return;
    }
    if (platform::AlertSink* alerts = platform::services().alerts)
        alerts->showMessage(text);
}

MessageRoute::MessageRoute(std::function<void(const QString&)> route) : previous_(std::move(tRoute))
{
    tRoute = std::move(route);
}

MessageRoute::~MessageRoute()
{
    tRoute = std::move(previous_);
}

} // namespace FileInfo
