/*
 * Builds the world an info-window test runs in, and takes it down again. The constructor resets
 * the global preferences, both application catalogues, the quit request and the language, and
 * shortens InfoWindow's timings. It then lays this fixture's fakes over the default services
 * through a ScopedServices that lives as long as the fixture. Tests add fixture bundles, call
 * rescan(), mark bundles running, build records backed by real files, and open a window filled by
 * SetView(false).
 */
#include "InfoWindowEnv.h"

#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "ui/widgets/myListBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStyleFactory>

namespace {

// Draws a 32×32 icon on a transparent pixmap: a rounded square inset 2 pixels with 5-pixel
// corners, a 2-pixel outline, and "Ai" centred in the same colour as the outline.
QIcon applicationIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x33, 0x00, 0x00));
    p.setPen(QPen(QColor(0xFF, 0x9A, 0x00), 2));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    QFont font = QApplication::font();
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0xFF, 0x9A, 0x00));
    p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("Ai"));
    p.end();
    return QIcon(pixmap);
}

} // namespace

InfoWindowEnv::InfoWindowEnv()
{
    // The static keeps the style from being set more than once per process, however many fixtures
    // are built.
    static bool styled = false;
    if (!styled) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        styled = true;
    }
    // These resets run before the services are installed, so each test starts from initial
    // preferences, empty catalogues and no quit request.
    forPlefs::resetToInitialValues();
    IllustratorApp::resetForTests();
    PhotoshopApp::resetForTests();
    Globals::resetQuitRequested();
    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("en"));
    // A 1 ms quit step and no panel animation let waits and panel changes finish almost at once;
    // tests that need other timings set them again.
    InfoWindow::setQuitWaitStepMs(1);
    InfoWindow::setOptionAnimationMs(0);
    // An empty opener drops any opener a previous test installed.
    InfoWindow::setMoreInfoOpener({});

    paths.root = root.path();
    paths.data = documents.path() + QStringLiteral("/data");
    // The quitter is given the same table the services expose as the process table.
    quitter.table = &processes;
    icons.icon = applicationIcon();
    // The services start from the default fakes, and only these five entries are replaced. The
    // members they point to must outlive installed_.
    platform::Services services = fakes.services();
    services.paths = &paths;
    services.processTable = &processes;
    services.launcher = &launcher;
    services.bundleQuitter = &quitter;
    services.icons = &icons;
    installed_ = std::make_unique<platform::ScopedServices>(services);
}

InfoWindowEnv::~InfoWindowEnv()
{
    // The services are removed before the globals below are reset.
    installed_.reset();
    IllustratorApp::resetForTests();
    PhotoshopApp::resetForTests();
    forPlefs::resetToInitialValues();
    Globals::resetQuitRequested();
    LocalizedCatalogue::setCurrentLanguage(QString());
    InfoWindow::setMoreInfoOpener({});
}

QByteArray InfoWindowEnv::addIllustrator(const QString& version, const QString& folderSuffix)
{
    // addIllustrator("24.0.0") makes the folder "Adobe Illustrator 24.0.0", and a suffix of "2020"
    // makes "Adobe Illustrator 2020". The bundle identifier from the root is returned.
    const QString suffix = folderSuffix.isEmpty() ? version : folderSuffix;
    return root.addIllustrator(QStringLiteral("Adobe Illustrator ") + suffix, version);
}

QByteArray InfoWindowEnv::addPhotoshop(const QString& folderName, const QString& version)
{
    // A folder "Photo" holds the bundle "Photo.app".
    return root.addPhotoshop(folderName, folderName + QStringLiteral(".app"), version);
}

void InfoWindowEnv::rescan()
{
    // Added bundles appear in the catalogues only after this call.
    IllustratorApp::getAppALL();
    PhotoshopApp::getAppALL();
}

void InfoWindowEnv::setRunning(const QByteArray& bundle, bool running)
{
    // Stopping first means a bundle is never recorded as running twice. With running false, the
    // bundle is only stopped.
    processes.stop(bundle);
    if (running)
        processes.run(bundle);
}

// Writes a one-line PostScript header. If the file cannot be opened, a FileRef to the path is
// still returned.
static FileRef makeFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("%!PS-Adobe-3.0\n");
    return FileRef::fromPath(path);
}

FileClassPtr InfoWindowEnv::illustratorDocument(const QString& created, const QString& saved, qint64 mode,
                                                const QString& name)
{
    auto record = std::make_shared<FileClass>();
    record->File = makeFile(documents, name);
    record->Kind = QStringLiteral("Ai");
    record->IsIllustratorFile = true;
    record->AppName = QStringLiteral("Illustrator");
    record->Determine_Created = created;
    record->Determine_Saved = saved;
    record->InfoWindowMode = mode;
    return record;
}

FileClassPtr InfoWindowEnv::photoshopDocument(const QString& name)
{
    auto record = std::make_shared<FileClass>();
    record->File = makeFile(documents, name);
    record->Kind = QStringLiteral("EPS");
    record->AppName = QStringLiteral("Photoshop");
    // The mode is fixed at 10, and IsIllustratorFile keeps its default.
    record->InfoWindowMode = 10;
    return record;
}

FileClassPtr InfoWindowEnv::otherDocument(qint64 mode, const QString& name)
{
    auto record = std::make_shared<FileClass>();
    record->File = makeFile(documents, name);
    record->Kind = QStringLiteral("EPS");
    record->InfoWindowMode = mode;
    return record;
}

// The record is set before SetView(false) reads it. There is no modal run, so the test keeps
// control after the window is shown.
std::unique_ptr<InfoWindow> InfoWindowEnv::open(const FileClassPtr& record, bool showAlert, bool show)
{
    auto window = std::make_unique<InfoWindow>();
    window->theFileClass = record;
    window->showAlertIcon = showAlert;
    window->SetView(false);
    if (show)
        window->show();
    return window;
}

myListBox* listOf(QWidget* window)
{
    // Returns null when no child has that object name.
    return control<myListBox>(window, "Listbox1");
}

QList<QStringList> rowsOf(myListBox* list)
{
    QList<QStringList> rows;
    for (int r = 0; r < list->ListCount(); ++r)
        rows.append({list->cell(r, 0), list->cell(r, 1), list->cell(r, 2)});
    return rows;
}

QString screenshotDir()
{
    // Uses the temporary folder when the variable is unset or empty. mkpath creates the folder if
    // it is missing.
    QString build = qEnvironmentVariable("VORNAI_TEST_BUILD_DIR");
    if (build.isEmpty())
        build = QDir::tempPath();
    const QString dir = build + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}
