/*
 * Sends the analysis's messages either to the route installed on the current thread or straight to
 * their delivery: a told alert goes to AlertRouting, plain text to the platform's alert sink.
 * MessageRoute installs a route for its own lifetime and then restores the one it replaced, so
 * routes nest.
 */
#include "analysis/FileInfo.h"

#include "foundation/AlertRouting.h"
#include "platform/AlertSink.h"
#include "platform/Services.h"

namespace FileInfo {

namespace {

// Per thread: a message box may only be shown on the GUI thread.
thread_local std::function<void(const AnalysisMessage&)> tRoute;

void say(const AnalysisMessage& message)
{
    if (tRoute) {
        tRoute(message);
        return;
    }
    deliverAnalysisMessage(message);
}

} // namespace

void showAnalysisMessage(const QString& text)
{
    say({AnalysisMessage::Kind::Plain, text, QString()});
}

void tellFromAnalysis(const AlertRouting::Alert& alert)
{
    say({AnalysisMessage::Kind::Told, alert.message, alert.explanation});
}

void deliverAnalysisMessage(const AnalysisMessage& message)
{
    if (message.kind == AnalysisMessage::Kind::Told) {
        AlertRouting::tell({message.text, message.explanation});
        return;
    }
    // Without an alert sink, a plain message is dropped.
    if (platform::AlertSink* alerts = platform::services().alerts)
        alerts->showMessage(message.text);
}

MessageRoute::MessageRoute(std::function<void(const AnalysisMessage&)> route) : previous_(std::move(tRoute))
{
    tRoute = std::move(route);
}

MessageRoute::~MessageRoute()
{
    tRoute = std::move(previous_);
}

} // namespace FileInfo
