#pragma once

#include "foundation/FileRef.h"
#include "platform/Catalogue.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <algorithm>
#include <memory>

// What the Illustrator and the Photoshop catalogue share: listing the applications root, reading
// Info.plist, the version order, the running test, icons and the start of a bundle.
namespace catalogue_detail {

// The entries of a folder, sorted by name bytes so that every machine scans in the same order.
// Empty when the folder cannot be read.
QList<FileRef> listFolder(const FileRef& folder);

// The applications root from the platform; none when no Paths service is installed.
FileRef applicationsRoot();

// The top-level string of BUNDLE/Contents/Info.plist under "Adobe Product Version", else under
// "CFBundleVersion", else empty. Only what platform::InfoPlist reads counts. With
// emptyIsMissing, a key holding the empty string counts as missing (Illustrator's reader wants a
// value of at least one character; Photoshop's takes any string).
QString readBundleVersion(const FileRef& bundle, bool emptyIsMissing = false);

// The catalogue order: the version read as one decimal number, ties broken field by field as
// whole numbers (a missing or non-numeric field counts 0).
bool versionLess(const QString& a, const QString& b);

// Sorts entries (anything with a `version`) ascending; entries that compare equal keep their order.
template <typename Ptr>
void sortByVersion(QList<Ptr>& entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Ptr& a, const Ptr& b) { return versionLess(a->version, b->version); });
}

// True while a process of the current user runs the bundle's main executable
// (Contents/MacOS/<CFBundleExecutable>). Reads the processes afresh, unless a OneProcessReading is
// alive.
bool isBundleRunning(const FileRef& bundle);

// While one is alive, every running test answers from one reading of the processes, made at the first
// test: asking about every installed version then costs one reading, however many there are. Nested
// ones share the outermost one's reading.
class OneProcessReading {
public:
    OneProcessReading();
    ~OneProcessReading();
    OneProcessReading(const OneProcessReading&) = delete;
    OneProcessReading& operator=(const OneProcessReading&) = delete;
};

// The bundle's icon at 16 points from the platform; null without an icon service.
QIcon smallIcon(const FileRef& bundle);

// Starts the bundle with the documents through the platform's launcher; goOn as the launcher's.
platform::LaunchResult launch(const FileRef& bundle, const QList<QByteArray>& paths,
                              const platform::Launcher::GoOn& goOn = {});

} // namespace catalogue_detail
