#pragma once

#include "foundation/AlertRouting.h"
#include "platform/RuntimeFolder.h"
#include "platform/SettingsStore.h"

#include <QString>

// The shell's alerts and labels put together from the text catalogue, in the given language (empty:
// the current one). Two-line texts are joined with a carriage return, as the alerts expect.
namespace ShellTexts {

using Alert = AlertRouting::Alert;

// The warnings about installed Illustrator versions with known defects.
Alert defect2200(const QString& language = QString());
Alert defect2100(const QString& version, const QString& language = QString());
Alert defect2531(const QString& language = QString());

// A version could not be started with its queued documents.
Alert launchFailed(const QString& version, const QString& bundleName, const QString& reason, int documentCount,
                   const QString& language = QString());
// An error that would otherwise have ended the application; document is empty when none is involved.
Alert unexpectedError(const QString& document, const QString& what, const QString& language = QString());

// The preferences could not be saved to file at quit, or were saved but not made sure of on its disk.
Alert preferencesNotSaved(const QString& file, const platform::SettingsStore::Failure& failure,
                          const QString& language = QString());

// The About panel's version line ("Version 1.0.0 (12)") and the idle window's hint.
QString aboutVersionLine(const QString& version, qint64 buildNumber, const QString& language = QString());
QString idleHint(const QString& language = QString());

// The one line that says which runtime folder is used where XDG_RUNTIME_DIR names one that is not,
// and why; or that none can be used. Empty where nothing is to be said: the folder named is used, or
// XDG_RUNTIME_DIR is not set and the folder used in its place can be.
QString runtimeFolderNotice(const platform::RuntimeFolderChoice& choice, const QString& language = QString());

} // namespace ShellTexts
