/*
 * Builds and tears down the shared fixture for in-process shell tests. The constructor resets
 * program-wide state, creates the menu bar, points the fake catalogue at the temporary
 * applications root and data folder, and installs the services the catalogue fills. The destructor
 * closes visible windows, uninstalls those services and resets state again. Free helpers write
 * PostScript headers naming the creating version, wait on conditions while events run, and answer
 * the next modal window from a polling timer.
 */
#include "ShellWorld.h"

#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "shell/MainMenuBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

// Runs from both the constructor and the destructor, so every test starts and ends with the same
// module-level state.
void resetProgramState()
{
    forPlefs::resetToInitialValues();
    IllustratorApp::resetForTests();
    PhotoshopApp::resetForTests();
    Globals::resetQuitRequested();
    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("en"));
}

} // namespace

ShellWorld::ShellWorld()
{
    // Runs before anything is built, so leftovers of an earlier test can't reach the new fixture.
    resetProgramState();
    // The menu bar takes its captions once, in the language of the moment: English for every test.
    MainMenuBar::instance();
    catalogue.paths.root = root.path();
    catalogue.paths.data = folder.path() + QStringLiteral("/data");
    // The services stay installed until installed_ is reset in the destructor.
    installed_ = std::make_unique<platform::ScopedServices>(catalogue.fill(fakes.services()));
}

ShellWorld::~ShellWorld()
{
    // Visible windows are closed before the services they may use are uninstalled.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->close();
    installed_.reset();
    resetProgramState();
}

QByteArray ShellWorld::addIllustrator(const QString& folderName, const QString& version)
{
    return root.addIllustrator(QStringLiteral("Adobe Illustrator ") + folderName, version);
}

int majorOf(const QString& version)
{
    return version.section(u'.', 0, 0).toInt();
}

// Example: created "24.1.0" with savedMajor 0 gives a creator line of 24.0 plus a creator-version
// line. An empty created gives 0.0 and no creator-version line.
QByteArray documentBytes(const QString& created, int savedMajor)
{
    if (savedMajor == 0)
        savedMajor = majorOf(created);
    QByteArray bytes = "%!PS-Adobe-3.0\n";
    bytes += "%%Creator: Adobe Illustrator(R) " + QByteArray::number(savedMajor) + ".0\n";
    if (!created.isEmpty())
        bytes += "%%AI8_CreatorVersion: " + created.toLatin1() + "\n";
    bytes += "%%EndComments\n";
    return bytes;
}

QByteArray ShellWorld::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return QFile::encodeName(file.fileName());
}

QByteArray ShellWorld::writeDocument(const QString& name, const QString& created, int savedMajor)
{
    return writeFile(name, documentBytes(created, savedMajor));
}

QByteArray ShellWorld::path(const QString& name) const
{
    return QFile::encodeName(folder.filePath(name));
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

void onNextModal(const std::function<void(QWidget*)>& action, int timeoutMs)
{
    auto* timer = new QTimer();
    auto remaining = std::make_shared<int>(timeoutMs / 20);
    // The tick budget is shared, so every copy of the lambda counts down the same number: 10000 ms
    // gives 500 ticks of 20 ms. The timer has no parent and deletes itself, either at time-out
    // without calling action or once a modal appears. It stops before action runs, so a nested
    // event loop inside action can't fire it again.
    QObject::connect(timer, &QTimer::timeout, [timer, action, remaining] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            if (--*remaining <= 0)
                timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start(20);
}
