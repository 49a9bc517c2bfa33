#pragma once

#include "platform/AlertSink.h"

#include <QString>

class QWidget;

// Where what an alert says goes. Every alert is said in a dialog where someone can answer it; where
// nobody can (no window system, offscreen), an alert would wait for ever, so its words go to standard
// error instead. The layers above the foundation route their alerts through here.
namespace AlertRouting {

// The two texts of an alert. Two-line texts are joined with a carriage return.
struct Alert {
    QString message;
    QString explanation;
};

// Whether anyone can answer an alert shown now: false without alerts, or without a window system.
bool canBeAnswered();

// An alert as one line of text (for standard error): the lines of both texts joined by spaces, the
// message and each line of the explanation ending with a full stop.
QString onOneLine(const Alert& alert);

// "vornai: <the alert on one line>" on standard error.
void sayOnStandardError(const Alert& alert);

// How a told alert is shown: its icon, its one button (Escape answers it too), the window it is
// attached to (application-modal without one) and whether the application comes to the front first.
struct Showing {
    platform::AlertIcon icon = platform::AlertIcon::Caution;
    QString button; // "OK" when empty
    QWidget* parent = nullptr;
    bool bringToFront = true;
};

// An alert that only tells (a failure, a refusal, a notice): its words go to standard error, and it
// is shown where it can be answered. Nothing waits for an answer where none can be given.
void tell(const Alert& alert, const Showing& showing = {});

// A caution the user is to see before anything goes on (the defect warnings): it waits for an answer
// even where none can be given, but then says on standard error what it waits for.
void warn(const Alert& alert);

} // namespace AlertRouting
