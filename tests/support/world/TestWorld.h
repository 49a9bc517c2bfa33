#pragma once

// The one world every window, shell and end-to-end test stands on: the platform fakes installed
// (a save panel that answers as told; the analysis reads the real files the tests write),
// the catalogue's fakes over a temporary applications root, a folder for documents (and the
// per-user data folder inside it), and the program's module-level state (preferences, both
// catalogues, the language, the more-info opener) as at program start, in the language asked
// for. The same state comes back when the world goes, after its visible windows are closed.
#include "support/CatalogueFixtures.h"
#include "support/FakeCatalogue.h"
#include "support/Fakes.h"
#include "support/world/ProgramState.h"

#include "analysis/FileClass.h"
#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "platform/SavePanel.h"
#include "platform/Services.h"
#include "ui/infowindow/InfoWindow.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>

class myListBox;

// Records every request and answers with `answer` (empty: the user cancels).
class FakeSavePanel : public platform::SavePanel {
public:
    QString chooseSavePath(const platform::SaveRequest& request) override
    {
        requests.append(request);
        return answer;
    }

    QList<platform::SaveRequest> requests;
    QString answer;
};

class TestWorld {
public:
    explicit TestWorld(const QString& language = QStringLiteral("en"));
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    fakes::ScopedFakes fakes;
    fakes::FakeKeyState& keys = fakes.keys;
    fakes::FakeAlertSink& alerts = fakes.alerts;
    // Paths, running processes (the quitter stops them), launcher, quitter, icons (a small
    // application icon for every file).
    FakeCatalogue catalogue;
    FakeSavePanel savePanel;
    CatalogueFixtures::AppRoot root;
    QTemporaryDir documents;

    // --- Installed applications ---

    // ROOT/"Adobe Illustrator <folderSuffix>"/Adobe Illustrator.app with that version.
    QByteArray addIllustrator(const QString& folderSuffix, const QString& version);
    // The same in the folder "Adobe Illustrator <version>".
    QByteArray addIllustrator(const QString& version);
    // ROOT/folderName/"folderName.app" with that version.
    QByteArray addPhotoshop(const QString& folderName, const QString& version);
    // Lists what the root holds now in both catalogues.
    void rescan();
    void setRunning(const QByteArray& bundle, bool running);

    // --- Documents ---

    // Any bytes under a name in the documents folder; returns its path (empty when not written).
    QByteArray writeFile(const QString& name, const QByteArray& bytes);
    // A document whose PostScript comments say which version created it; saved by savedMajor (the
    // created major when 0). Returns its path.
    QByteArray writeDocument(const QString& name, const QString& created, int savedMajor = 0);
    QByteArray path(const QString& name) const;

    // Document records, as the analysis would hand them over, for a file made in the folder.
    FileClassPtr illustratorDocument(const QString& created, const QString& saved = QString(), qint64 mode = 0,
                                     const QString& name = QStringLiteral("Poster.ai"));
    FileClassPtr photoshopDocument(const QString& name = QStringLiteral("Photo.psd"));
    FileClassPtr otherDocument(qint64 mode = 10, const QString& name = QStringLiteral("Notes.eps"));

    // --- Windows ---

    // The info window's waits and animation cut short: a quit is looked at every millisecond and the
    // options panel resizes at once.
    static InfoWindowTiming quickTiming() { return {.quitWaitStepMs = 1, .optionAnimationMs = 0}; }
    // An info window on the record: made, filled (SetView(false)) and shown without a modal run.
    std::unique_ptr<InfoWindow> open(const FileClassPtr& record, bool showAlert = true, bool show = true,
                                     const InfoWindowTiming& timing = quickTiming());

private:
    std::unique_ptr<platform::ScopedServices> installed_;
};

// --- Helpers of the window tests ---

template <typename T>
T* control(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

// The services installed now with some slots replaced, for the life of the result (a real panel, a
// slowed document source, ...).
platform::ScopedServices replacedServices(const std::function<void(platform::Services&)>& replace);

myListBox* listOf(QWidget* window);
// Folder, version and status of every row.
QList<QStringList> rowsOf(myListBox* list);

// Calls back while the condition is false, letting events run; false on time-out.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
// Gives start the keyboard focus, then presses key (Tab, or Backtab with Shift) at whatever holds the
// focus until it is back at start: the names of the controls it visited on the way, start first.
// Stops after 30 presses, or where the focus leaves the window's controls.
QStringList focusCycle(QWidget* start, Qt::Key key);
// Runs action on the first modal window that comes up (polling from the event loop).
void onNextModal(const std::function<void(QWidget*)>& action, int timeoutMs = 10000);

// The major of a version text ("24.1.0" gives 24).
int majorOf(const QString& version);
// Document bytes that the analysis reads as created by `created` and saved by savedMajor.
QByteArray documentBytes(const QString& created, int savedMajor);

// Where the build keeps its review pictures (the build folder's screenshots/), and a file there.
QString screenshotDir();
QString screenshotPath(const QString& name);

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
