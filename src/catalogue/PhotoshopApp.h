#pragma once

#include "foundation/FileRef.h"
#include "platform/Catalogue.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <memory>

// The installed Photoshop versions: listed, tested for running, named for display, and started
// with a document at once (Photoshop documents are never queued). Main thread only.
namespace PhotoshopApp {

// One installed Photoshop bundle.
struct AppClass {
    bool isbooted = false; // the application ran when last tested
    FileRef appPackege;    // the bundle folder, as found under the applications root
    QString version;       // from Info.plist, cleaned ("13.0.1x2012 [...]" gives "13.0.1")
    QIcon icon;            // 16 points, 16 and 32 pixels; null when there is none
};

using AppClassPtr = std::shared_ptr<AppClass>;

// The installed versions, in the same order as IllustratorApp::AppClassALL.
extern QList<AppClassPtr> AppClassALL;

// Rebuilds AppClassALL: every child whose name begins with "Adobe Photoshop" and ends with ".app"
// (any letter case) of a folder of the applications root whose name contains "Adobe Photoshop".
void getAppALL();
// Sets isbooted of every entry afresh.
void getAppALLRefresh();
// The version from Contents/Info.plist (XML or binary), "Adobe Product Version" before
// "CFBundleVersion", not yet cleaned; empty when none.
QString getAppFullVersion(const FileRef& bundle);
// The same running test as IllustratorApp::IsAppBooted.
bool IsAppBooted(const FileRef& bundle);
// The name of the folder holding the entry's bundle, without its first "Adobe Photoshop "
// (letter case ignored): "Adobe Photoshop 2021" gives "2021". Empty for a null entry.
QString getAppName(const AppClassPtr& entry);
// Starts the bundle with the documents, as IllustratorApp::OpenWith does.
platform::LaunchResult OpenWith(const FileRef& bundle, const QList<QByteArray>& paths);

// Removes every "x" that has something after it on its line, and the rest of that line.
QString cleanVersion(const QString& version);

} // namespace PhotoshopApp
