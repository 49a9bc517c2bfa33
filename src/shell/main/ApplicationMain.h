#pragma once

#include <QObject>
#include <functional>
#include <memory>

// Runs Vorn Ai from its command line until it quits and returns the exit code.
//
// attach, when given, is called once the services are installed and the start's documents are
// handed over, just before the event loop starts (a start that hands its documents to a running
// instance returns before that). What it returns lives until the application has saved its
// preferences, and goes before the toolkit does: a harness that drives the windows from outside
// hooks in here.
using ApplicationAttachment = std::function<std::unique_ptr<QObject>()>;
int applicationMain(int argc, char** argv, const ApplicationAttachment& attach = {});
