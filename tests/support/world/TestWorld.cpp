/*
 * Builds the world that a test runs in. The constructor fixes the style, resets program state,
 * points the catalogue at the world's root and documents folders, and installs the resulting
 * services for as long as installed_ lives. The helpers write small PostScript documents, make
 * FileClass records for them and open InfoWindows on those records. Free functions read lists,
 * wait on conditions, follow the focus order and answer modal windows. The destructor closes the
 * visible windows before uninstalling the services, then resets state to the system's language.
 */
#include "TestWorld.h"

#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "platform/DocumentSource.h"
#include "ui/widgets/myListBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

namespace {

// A small application icon, so that rows and pictures show one where the application has one.
QIcon applicationIcon()
{
    QPixmap pixmap(32, 32);
    // A transparent fill, so that the corners outside the rounded rectangle show what lies
    // beneath.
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

// The same look on every machine, whatever style the desktop would choose.
void useOneStyle()
{
    // The style is set once per process, however many worlds the tests make.
    static bool styled = false;
    if (!styled) {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        styled = true;
    }
}

FileClassPtr recordFor(const TestWorld& world, const QString& name)
{
    const QString path = world.documents.filePath(name);
    // WriteOnly truncates, so an existing file of that name is replaced; if opening fails, the
    // record still points at the path.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("%!PS-Adobe-3.0\n");
    auto record = std::make_shared<FileClass>();
    record->File = FileRef::fromPath(path);
    return record;
}

} // namespace

TestWorld::TestWorld(const QString& language)
{
    useOneStyle();
    // State is reset to the requested language before any services are installed.
    resetProgramState(language);
    catalogue.paths.root = root.path();
    catalogue.paths.data = documents.filePath(QStringLiteral("data"));
    catalogue.icons.icon = applicationIcon();
    // The fakes' services as filled in by the catalogue, with the save panel and the system
    // documents put in their place.
    platform::Services set = catalogue.fill(fakes.services());
    set.savePanel = &savePanel;
    set.documents = &platform::systemDocuments();
    installed_ = std::make_unique<platform::ScopedServices>(set);
}

TestWorld::~TestWorld()
{
    // Windows are closed while the services are still installed; the reset afterwards passes no
    // language, so the system's language applies.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->close();
    installed_.reset();
    resetProgramState();
}

QByteArray TestWorld::addIllustrator(const QString& folderSuffix, const QString& version)
{
    return root.addIllustrator(QStringLiteral("Adobe Illustrator ") + folderSuffix, version);
}

QByteArray TestWorld::addIllustrator(const QString& version)
{
    // The version doubles as the folder suffix, e.g. "27.0" gives a folder name ending in "27.0".
    return addIllustrator(version, version);
}

QByteArray TestWorld::addPhotoshop(const QString& folderName, const QString& version)
{
    return root.addPhotoshop(folderName, folderName + QStringLiteral(".app"), version);
}

void TestWorld::rescan()
{
    IllustratorApp::getAppALL();
    PhotoshopApp::getAppALL();
}

void TestWorld::setRunning(const QByteArray& bundle, bool running)
{
    catalogue.processes.stop(bundle);
    if (running)
        catalogue.processes.run(bundle);
}

QByteArray TestWorld::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(documents.filePath(name));
    // An empty result means the file could not be written in full.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return QFile::encodeName(file.fileName());
}

QByteArray TestWorld::writeDocument(const QString& name, const QString& created, int savedMajor)
{
    return writeFile(name, documentBytes(created, savedMajor));
}

QByteArray TestWorld::path(const QString& name) const
{
    return QFile::encodeName(documents.filePath(name));
}

FileClassPtr TestWorld::illustratorDocument(const QString& created, const QString& saved, qint64 mode,
                                            const QString& name)
{
    FileClassPtr record = recordFor(*this, name);
    record->Kind = QStringLiteral("Ai");
    record->IsIllustratorFile = true;
    record->AppName = QStringLiteral("Illustrator");
    record->Determine_Created = created;
    record->Determine_Saved = saved;
    record->InfoWindowMode = mode;
    return record;
}

FileClassPtr TestWorld::photoshopDocument(const QString& name)
{
    FileClassPtr record = recordFor(*this, name);
    record->Kind = QStringLiteral("EPS");
    record->AppName = QStringLiteral("Photoshop");
    record->InfoWindowMode = 10;
    return record;
}

FileClassPtr TestWorld::otherDocument(qint64 mode, const QString& name)
{
    FileClassPtr record = recordFor(*this, name);
    record->Kind = QStringLiteral("EPS");
    record->InfoWindowMode = mode;
    return record;
}

std::unique_ptr<InfoWindow> TestWorld::open(const FileClassPtr& record, bool showAlert, bool show,
                                            const InfoWindowTiming& timing)
{
    // No parent: the caller's unique_ptr owns the window.
    auto window = std::make_unique<InfoWindow>(nullptr, timing);
    window->theFileClass = record;
    window->showAlertIcon = showAlert;
    window->SetView(false);
    // Left hidden unless show is set, so that a test can inspect the window before it appears.
    if (show)
        window->show();
    return window;
}

platform::ScopedServices replacedServices(const std::function<void(platform::Services&)>& replace)
{
    // Starts from a copy of the current services, so that what replace leaves alone stays as it
    // was; the set stays installed while the returned object lives.
    platform::Services set = platform::services();
    replace(set);
    return platform::ScopedServices(set);
}

myListBox* listOf(QWidget* window)
{
    return control<myListBox>(window, "Listbox1");
}

QList<QStringList> rowsOf(myListBox* list)
{
    QList<QStringList> rows;
    // Only the first three columns of each row are read.
    for (int r = 0; r < list->ListCount(); ++r)
        rows.append({list->cell(r, 0), list->cell(r, 1), list->cell(r, 2)});
    return rows;
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

QStringList focusCycle(QWidget* start, Qt::Key key)
{
    start->setFocus(key == Qt::Key_Backtab ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    QStringList visited{start->objectName()};
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    // At most 30 presses, so that focus which never returns to start still ends the walk.
    for (int press = 0; press < 30; ++press) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != start->window())
            break;
        QTest::keyClick(focus, key, modifiers);
        focus = QApplication::focusWidget();
        // Back at start closes the cycle: start A, then B, C, A gives ["A", "B", "C"].
        if (focus == start)
            break;
        visited.append(focus ? focus->objectName() : QStringLiteral("(none)"));
    }
    return visited;
}

void onNextModal(const std::function<void(QWidget*)>& action, int timeoutMs)
{
    // No parent: the timer deletes itself, either once it has acted or once its ticks run out.
    auto* timer = new QTimer();
    // The time in 20 ms ticks, e.g. 20000 ms gives 1000 ticks; shared, because the lambda is
    // copied.
    auto remaining = std::make_shared<int>(timeoutMs / 20);
    QObject::connect(timer, &QTimer::timeout, [timer, action, remaining] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (--*remaining <= 0)
                timer->deleteLater();
            return;
        }
        // Stopped before the action, so that it acts once even when the action runs an event loop
        // of its own.
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(20);
}

int majorOf(const QString& version)
{
    // The text before the first dot, e.g. "24.1.3" gives 24; text without a leading number gives
    // 0.
    return version.section(u'.', 0, 0).toInt();
}

QByteArray documentBytes(const QString& created, int savedMajor)
{
    // Zero takes the major version of created, e.g. "24.1" gives a Creator line ending in "24.0".
    if (savedMajor == 0)
        savedMajor = majorOf(created);
    QByteArray bytes = "%!PS-Adobe-3.0\n";
    bytes += "%%Creator: Adobe Illustrator(R) " + QByteArray::number(savedMajor) + ".0\n";
    // An empty created version leaves out the creator-version line.
    if (!created.isEmpty())
        bytes += "%%AI8_CreatorVersion: " + created.toLatin1() + "\n";
    bytes += "%%EndComments\n";
    return bytes;
}

QString screenshotDir()
{
    QString build = qEnvironmentVariable("VORNAI_TEST_BUILD_DIR");
    if (build.isEmpty())
        build = QDir::tempPath();
    const QString dir = build + QStringLiteral("/screenshots");
    // The folder is made on every call; a failure to make it is ignored.
    QDir().mkpath(dir);
    return dir;
}

QString screenshotPath(const QString& name)
{
    return screenshotDir() + u'/' + name;
}
