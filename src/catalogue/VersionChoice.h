#pragma once

#include "analysis/FileClass.h"
#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The choice of an installed version for a document the run left to the user: which versions may
// open it, which one is selected in advance, what the Open and Quit buttons say for the selected
// one, and the queueing of the document on the chosen version. The info window shows these; the
// rules hold no state of their own apart from the catalogue's lists.
namespace VersionChoice {

// The two opening options of the info window's panel.
struct Options {
    bool higherVersions = false; // a version above the created one may open the document
    bool lowerVersions = false;  // so may one between the saved and the created version
    static Options fromPreferences();
};

// Whether an installed version may open a document, all given as major numbers: the created and
// the saved version (0: none), the lowest installed version (0: none) and the version asked
// about. Under no option only the created major number may; a document older than every
// installed version may be opened by any.
bool mayOpen(qint64 created, qint64 saved, qint64 lowestInstalled, qint64 installed, const Options& options);

struct IllustratorRow {
    IllustratorApp::AppClassPtr app;
    QString status; // empty, Localized::kWillBoot, or Localized::kBooted for a running version
    bool openable = false;
};

struct PhotoshopRow {
    PhotoshopApp::AppClassPtr app;
    QString status; // empty or Localized::kBooted; every Photoshop may open its document
};

template <typename Row>
struct Rows {
    QList<Row> rows;
    int selected = -1; // the row selected in advance; -1 for none
};

// One row per installed Illustrator (null entries left out), in the catalogue's order. The row
// selected in advance is the last whose version text equals the created one (letter case
// ignored), unless that version is one the user must choose for (DefectVersions). Reads the
// catalogue's will-boot list; the running flags are the entries' own.
Rows<IllustratorRow> illustratorRows(const QString& created, const QString& saved,
                                     const QList<IllustratorApp::AppClassPtr>& installed,
                                     const QString& lowestInstalledVersion, const Options& options);

// One row per installed Photoshop (null entries left out); the last running one is selected.
Rows<PhotoshopRow> photoshopRows(const QList<PhotoshopApp::AppClassPtr>& installed);

// The selected row as the buttons see it.
struct Selection {
    bool openable = false;
    QString status;      // the row's status column
    QString versionName; // "2021" for 25.3.1, or the Photoshop's name
};

struct ButtonState {
    bool enabled = false;
    QString caption;
    int pixelSize = 0; // 0: the system font; else the system font at that many pixels
    bool isDefault = false;
};

struct Buttons {
    ButtonState open;
    ButtonState quit;
};

// The Open and Quit buttons for the selected row (none: both disabled with their plain captions).
// Open is the default button unless the quit option is on and Quit is enabled.
Buttons buttonsFor(const std::optional<Selection>& selected, bool japanese, bool activateQuitButton);

// True when choosing this version asks the user first: it does not run, a version of another
// major version does, and the user has not already chosen to start it anyway.
bool warnsOfOtherRunningVersion(const IllustratorApp::AppClassPtr& app);

// The line the queueing appends to the log:
// "yyyy-MM-dd HH:mm:ss | Illustrator <name> (<version>) | <path> (created:<c> saved:<s>)" and a LF.
QString queueLogLine(const IllustratorApp::AppClass& app, const FileClass& record, const QDateTime& when);

// Queues the document's path on the version (it opens there when the run ends) and logs it.
void queueDocument(const IllustratorApp::AppClassPtr& app, const FileClass& record, const QDateTime& when);

} // namespace VersionChoice
