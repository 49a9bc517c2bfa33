#pragma once

#include "analysis/FileClass.h"
#include "foundation/FileRef.h"
#include "platform/Catalogue.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// The installed Illustrator versions, the opening decision, the per-version document queues, the
// start of a version with its documents and the import of its document icons.
// Main thread only. The lists are filled once at start-up by getAppALL().
namespace IllustratorApp {

// One installed "Adobe Illustrator.app".
struct AppClass {
    bool isbooted = false;           // a process of the bundle ran at the last running test
    FileRef appPackege;              // the bundle folder, as found under the applications root
    QString version;                 // from the bundle's Info.plist ("25.3.1"); empty when none
    QIcon icon;                      // 16 points, 16 and 32 pixels; null when there is none
    QList<QByteArray> OpenFilePaths; // native paths of the documents queued on this version
};

// Entries are shared between AppClassALL, willBootAppClass and the rows of the info window.
using AppClassPtr = std::shared_ptr<AppClass>;

// The installed versions, ascending: the version read as one decimal number ("25.3.1" reads 25.3,
// "25.10" reads 25.1, no version reads 0), ties broken field by field as numbers.
extern QList<AppClassPtr> AppClassALL;
// major + "." + minor of each installed version, in the order the scan found them.
extern QStringList AppVerAllMajorAndMinor;
// The versions the user chose to start although a version of another major version runs.
// Appended by the info window only.
extern QList<AppClassPtr> willBootAppClass;
// The in-memory log of documents queued from the info window (one line each, appended there).
// The catalogue's own queueing adds nothing to it; it is never read, shown or saved.
extern QString LogText;

// --- Catalogue ---

// Rebuilds AppClassALL and AppVerAllMajorAndMinor from the applications root: every
// "Adobe Illustrator.app" (any letter case) directly inside a folder whose name contains
// "Adobe Illustrator". What cannot be read is skipped; a missing root gives empty lists.
void getAppALL();

// The bundle's version from Contents/Info.plist (XML or binary): the top-level string
// "Adobe Product Version", else "CFBundleVersion", else empty; an empty string counts as missing.
// Only a regular file of sane size is read; anything else gives the empty text.
QString getAppFullVersion(const FileRef& bundle);

// The first match of a Perl-compatible pattern in text from character position start ("." does
// not cross a line end); empty when none, or when text or pattern is empty. A pattern that does
// not compile shows "RegEx error: " and the engine's message, and gives the empty text.
QString MachStr(const QString& text, const QString& pattern, int start, bool caseSensitive);

// True while a process of the current user runs the bundle's own main executable (the same file as
// BUNDLE/Contents/MacOS/<CFBundleExecutable>); false for a none or missing bundle. Asks the
// platform every time.
bool IsAppBooted(const FileRef& bundle);

// Sets isbooted of every entry afresh.
void getAppALLRefresh();

// True when an installed version whose major differs from the major of version runs now.
bool isOtherVerAppBooted(const QString& version);

// The newest installed version: the last entry whose version value is above 0; null when none.
AppClassPtr getMaximumVerAppClass();
// The oldest installed version: the first entry (its value below 10000); null when none.
AppClassPtr getMinimumVerAppClass();

// --- Opening decision and queue ---

// Decides under the opening rule (forPlefs::clampedOpeningRule()) whether an installed version may
// open the document now, and sets record->InfoWindowMode to the reason (0, 1, 2, 3, 4 or 6).
// True when one may; then, unless checkOnly, the document's path is queued on that version.
// False also while Ctrl (the Command key) is held or under rule 2. Expects an Illustrator document
// with a created version.
bool openWithSameApp(const FileClassPtr& record, bool checkOnly);

// The check of the version chosen by openWithSameApp: mode 4 when it is not running while another
// major version runs; refuses while Ctrl is held or under rule 2; otherwise queues (unless checkOnly).
bool openWithSameAppCommonCheck(const FileClassPtr& record, const AppClassPtr& app, bool checkOnly);

// Starts the bundle detached with the documents as arguments, byte for byte. A bundle that is none
// or gone, or a start that fails, gives ok false with the reason for the user (callers show the
// alert). An empty list starts nothing and gives ok true. goOn, when given, is asked before each
// start of the program (documents too many for one start need several): false stops the starts still
// to come, and the result is then Stopped with the documents started so far.
platform::LaunchResult OpenWith(const FileRef& bundle, const QList<QByteArray>& paths,
                                const platform::Launcher::GoOn& goOn = {});

// True when an entry of willBootAppClass has the bundle's path (letter case ignored).
bool IsWillBootApp(const FileRef& bundle);
// Every will-boot entry with the bundle's path loses its queued documents and leaves the list
// (it stays in AppClassALL).
void RemoveWillBootApp(const FileRef& bundle);

// --- Document icons ---

// Copies the .ai and .eps document icons of the newest installed version into the per-user data
// folder as "ai_ai_primary.icns" and "ai_eps.icns", after a notice; on success records that
// version in forPlefs::pAppIconVersion, on failure shows a caution alert. The old icons are
// replaced only once both new ones are written.
void getIconFile();
// The notice shown before the import (note icon, one "OK" button).
void ShowAlertWillIconCopy();

// Names of the imported icons in the data folder.
inline constexpr const char* kImportedAiIconName = "ai_ai_primary.icns";
inline constexpr const char* kImportedEpsIconName = "ai_eps.icns";

} // namespace IllustratorApp
