#pragma once

#include <QString>

// The shell's texts that are built in code: Japanese when the language tag is "ja", English
// otherwise. Two-line texts are joined with a carriage return, as the alerts expect.
namespace ShellTexts {

struct Alert {
    QString message;
    QString explanation;
};

// The warnings about installed Illustrator versions with known defects.
Alert defect2200(bool japanese);
Alert defect2100(bool japanese, const QString& version);
Alert defect2531(bool japanese);

// A version could not be started with its queued documents.
Alert launchFailed(bool japanese, const QString& version, const QString& bundleName,
                   const QString& reason, int documentCount);
// An error that would otherwise have ended the application; document is empty when none is involved.
Alert unexpectedError(bool japanese, const QString& document, const QString& what);

// The About panel's version line ("Version 1.0.0 (12)") and the idle window's hint.
QString aboutVersionLine(bool japanese, const QString& version, qint64 buildNumber);
QString idleHint(bool japanese);

} // namespace ShellTexts
