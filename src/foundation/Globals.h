#pragma once

#include <QString>

class FileRef;
class QWidget;
class QFont;

namespace Globals {

// A one-button caution alert ("OK") that tells, as AlertRouting::tell does; attached to parent when
// given, application-modal otherwise. Brings the application to the front first.
void ShowAlertModalOK(const QString& message, const QString& explanation, QWidget* parent = nullptr);

// The one way in which the application ends itself: asks to quit with exit code 0, and asks once
// more when the first request throws; an error of the second request propagates.
void AppQuit();
// True once AppQuit has asked the installed application control to quit: code after it runs on (the
// framework only quits when control returns to its event loop), so work that must not happen after
// a quit checks this. False while no application control is installed.
bool quitRequested();

// Makes the own process the frontmost application.
void SetFrontMyself();

// Copies a file, or a folder with everything in it, to destination (a destination folder receives
// the copy under the source's name). A folder is never copied into itself. True when all was copied;
// what was copied before a failure stays.
bool CopyFileOrFolder(const FileRef& source, const FileRef& destination);

// Width in points of the widest line of s drawn in font (GUI half of the foundation).
double textWidth(const QString& s, const QFont& font);

} // namespace Globals
