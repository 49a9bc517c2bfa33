#include "shell/App.h"

#include "catalogue/DefectVersions.h"
#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "foundation/AlertRouting.h"
#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "foundation/TextHelpers.h"
#include "foundation/forPlefs.h"
#include "platform/KeyState.h"
#include "platform/ProcessRunner.h"
#include "platform/SettingsStore.h"
#include "platform/Services.h"
#include "shell/AboutPanel.h"
#include "shell/IdleWindow.h"
#include "shell/MainMenuBar.h"
#include "shell/MyApplicationDelegate.h"
#include "shell/ShellTexts.h"
#include "shell/SystemVersion.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/moreinfo/MoreInfoSheet.h"
#include "ui/moreinfo/PreferencesWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "vornai_version.h"

namespace {

App* registered = nullptr;

// How long "sw_vers -productVersion" may take before it counts as no answer.
constexpr int kSystemVersionTimeoutMs = 5000;

using AlertRouting::tell;
using AlertRouting::warn;

} // namespace

App::App(QObject* parent) : QObject(parent)
{
    registered = this;
    MainMenuBar* bar = MainMenuBar::instance();
    connect(bar->item(QStringLiteral("AppAbout")), &QAction::triggered, this,
            [this] { guarded([this] { _AppAbout_Action(); }); });
    connect(bar->item(QStringLiteral("AppPreferences")), &QAction::triggered, this,
            [this] { guarded([this] { _AppPreferences_Action(); }); });
    connect(bar->item(QStringLiteral("FileQuit")), &QAction::triggered, this,
            [this] { guarded([] { Globals::AppQuit(); }); });
    connect(bar, &MainMenuBar::menusAboutToUpdate, this, &App::Event_EnableMenuItems);
    // "more info" opens the more-info sheet, which gets the shared menu items like every window
    // of the application, so that their shortcuts work while it is in front.
    InfoWindow::setMoreInfoOpener([](InfoWindow& window) {
        if (MoreInfoSheet* sheet = MoreInfoSheet::MoreButton_Action(window))
            MainMenuBar::instance()->attachTo(sheet);
    });
    qApp->installEventFilter(this);
    Event_EnableMenuItems();
}

App::~App()
{
    qApp->removeEventFilter(this);
    delete idle_;
    iw.reset();
    if (registered == this)
        registered = nullptr;
}

App* App::instance()
{
    return registered;
}

qint64 App::buildNumber()
{
    return VORNAI_BUILD_NUMBER;
}

QString App::versionText()
{
    return QStringLiteral(VORNAI_VERSION_STRING);
}

QString App::longVersionText()
{
    return QStringLiteral(VORNAI_APP_NAME " " VORNAI_VERSION_STRING);
}

void App::reportUnexpectedError(const QString& what, const QString& document)
{
    tell(ShellTexts::unexpectedError(document, what));
}

void App::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        reportUnexpectedError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reportUnexpectedError(QString());
    }
}

// --- Start-up -------------------------------------------------------------------------------

void App::start()
{
    if (life_ != Life::NotStarted)
        return;
    life_ = Life::StartingUp;
    // A quit asked for before the event loop runs would be lost, and documents must wait for
    // start-up: both run from the loop.
    QTimer::singleShot(0, this, &App::startUp);
}

void App::startUp()
{
    guarded([this] { Event_Open(); });
    life_ = Life::Idle;
    if (!Globals::quitRequested()) {
        // The documents first: a run they start keeps a request for the preferences that came before
        // them, instead of showing the window where the run's windows would make it dead.
        QList<Held> held = held_;
        held_.clear();
        std::stable_partition(held.begin(), held.end(),
                              [](const Held& request) { return request.kind == Held::Documents; });
        for (const Held& request : held)
            deliver(request);
        if (countDrop == 0 && !Globals::quitRequested())
            showIdleWindow();
    }
    emit startUpFinished();
}

void App::deliver(const Held& request)
{
    switch (request.kind) {
    case Held::Documents: guarded([this, &request] { Event_OpenDocument(request.items); }); break;
    case Held::Activate: activate(); break;
    case Held::Preferences: dockPreferences(); break;
    }
}

void App::openDocuments(const QList<FileRef>& items)
{
    if (!isStartUpDone()) {
        held_.append(Held{Held::Documents, items});
        return;
    }
    guarded([this, &items] { Event_OpenDocument(items); });
}

void App::activate()
{
    if (!isStartUpDone()) {
        held_.append(Held{Held::Activate, {}});
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    } else if (idle_) {
        idle_->show();
        idle_->raise();
        idle_->activateWindow();
    }
    guarded([] { Globals::SetFrontMyself(); });
}

void App::dockPreferences()
{
    if (!isStartUpDone()) {
        held_.append(Held{Held::Preferences, {}});
        return;
    }
    if (runUnderWay()) {
        // The run's windows are modal: a preferences window shown now would be dead behind them, and
        // would go with the quit at the run's end. It comes when the run is over.
        life_ = Life::RunThenPreferences;
        guarded([] { Globals::SetFrontMyself(); });
        return;
    }
    guarded([this] {
        if (!m)
            m = std::make_unique<MyApplicationDelegate>();
        m->choosePreferences();
    });
}

void App::showIdleWindow()
{
    if (!idle_)
        idle_ = new IdleWindow([this](const QList<FileRef>& files) { openDocuments(files); });
    // A window asked for at start (the preferences) keeps the front and the keyboard: the small
    // window comes up behind it instead of over it.
    QWidget* front = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window != idle_ && window->isVisible() && (type == Qt::Window || type == Qt::Dialog)
            && !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
            front = window;
    }
    if (!front) {
        idle_->show();
        idle_->raise();
        idle_->activateWindow();
        return;
    }
    idle_->setAttribute(Qt::WA_ShowWithoutActivating);
    idle_->show();
    idle_->setAttribute(Qt::WA_ShowWithoutActivating, false);
    idle_->lower();
    front->raise();
    front->activateWindow();
    // Some window managers raise and focus a new window when they map it, whatever came before:
    // once it is on screen, the window in front is brought back.
    // (The application-wide event filter sees that moment.)
    keepInFront_ = front;
}

IdleWindow* App::idleWindow() const
{
    return idle_;
}

bool App::eventFilter(QObject* watched, QEvent* event)
{
    if (keepInFront_ && event->type() == QEvent::Expose && idle_ && watched == idle_->windowHandle()
        && idle_->windowHandle()->isExposed()) {
        QWidget* front = keepInFront_;
        keepInFront_.clear();
        if (front->isVisible()) {
            front->raise();
            front->activateWindow();
        }
    }
    if (event->type() == QEvent::FileOpen && watched == qApp) {
        const auto* open = static_cast<QFileOpenEvent*>(event);
        openDocuments({FileRef(QFile::encodeName(open->file()))});
        return true;
    }
    return QObject::eventFilter(watched, event);
}

qint64 App::SystemVer()
{
    platform::ProcessRunner* runner = platform::services().processes;
    if (!runner)
        return 0;
    const platform::ProcessResult result =
        runner->run(QStringLiteral("sw_vers"), {QStringLiteral("-productVersion")}, kSystemVersionTimeoutMs);
    if (!result.started || result.timedOut)
        return 0;
    return SystemVersion::fromText(QString::fromUtf8(result.standardOutput));
}

void App::ShowAlertQuit(const QString& message, const QString& explanation, QWidget* parent)
{
    // It tells, and the quit follows whatever the answer: where nobody can answer, it is said only.
    AlertRouting::Showing showing;
    showing.button = LocalizedMenu::kQuit();
    showing.parent = parent;
    showing.bringToFront = false;
    tell({message, explanation}, showing);
    Globals::AppQuit();
}

void App::ShowAlert2200()
{
    warn(ShellTexts::defect2200());
}

void App::ShowAlert2100(const QString& version)
{
    warn(ShellTexts::defect2100(version));
}

void App::ShowAlert2531()
{
    warn(ShellTexts::defect2531());
}

void App::Event_Open()
{
    // 1. System check. Nothing runs after the quit request: no preferences are read (so none are
    // written over at quit), no catalogue, no icon import.
    if (SystemVer() > SystemVersion::kNewestSupported) {
        ShowAlertQuit(Localized::kMassage_SystemRequirementMojave(), Localized::kMassage_Quit(), nullptr);
        return;
    }

    // 2. Preferences: Alt+Ctrl held (Option and Command), or --reset-preferences, starts afresh.
    // A store that could not be opened is said so once; the run goes on with the initial values,
    // and nothing is written there at quit.
    platform::SettingsStore* store = platform::services().settings;
    const platform::SettingsStore::Failure refusal = store ? store->refusal() : platform::SettingsStore::Failure();
    if (refusal.failed()) {
        const QString message = refusal.cause == platform::SettingsStore::Cause::TooLarge
                                    ? Localized::kMassage_PrefsTooLarge()
                                    : Localized::kMassage_PrefsNotAFile();
        tell({message.arg(QDir::toNativeSeparators(refusal.path)), Localized::kMassage_PrefsInitialValues()});
    }
    bool reset = resetRequested_;
    if (!reset) {
        platform::KeyState* keys = platform::services().keys;
        reset = keys && keys->optionDown() && keys->commandDown();
    }
    if (!refusal.failed()) {
        if (reset)
            forPlefs::UserDefaultsRemove();
        else
            forPlefs::UserDefaultsRead();
        preferencesInForce_ = true;
    }

    // 3. and 4.
    setMenuLocalText();
    m = std::make_unique<MyApplicationDelegate>();

    // 5. and 6.
    IllustratorApp::getAppALL();
    PhotoshopApp::getAppALL();
    if (IllustratorApp::AppClassALL.isEmpty())
        return;

    // 7. The document icons again after an update of this application or of Illustrator.
    if (buildNumber() != forPlefs::pNonReleaseVersion) {
        IllustratorApp::getIconFile();
    } else {
        const IllustratorApp::AppClassPtr newest = IllustratorApp::getMaximumVerAppClass();
        if (!newest)
            return;
        if (!TextHelpers::sameText(newest->version, forPlefs::pAppIconVersion))
            IllustratorApp::getIconFile();
    }

    // 8. One warning per installed copy of a version with a known defect, in catalogue order.
    const QList<IllustratorApp::AppClassPtr> installed = IllustratorApp::AppClassALL;
    for (const IllustratorApp::AppClassPtr& entry : installed) {
        const DefectVersions::Entry* defect = DefectVersions::find(entry->version);
        if (!defect)
            continue;
        switch (defect->startupWarning) {
        case DefectVersions::StartupWarning::SeriousBugs2021: ShowAlert2531(); break;
        case DefectVersions::StartupWarning::SeriousBug2018: ShowAlert2200(); break;
        case DefectVersions::StartupWarning::GarbledSpotColours2017: ShowAlert2100(entry->version); break;
        }
    }
}

void App::Event_Close()
{
    if (life_ == Life::Closing)
        return;
    life_ = Life::Closing;
    // Preferences that were never read are not written: that would put the initial values over
    // the stored ones (and a store refused at start was said so then).
    if (!preferencesInForce_)
        return;
    forPlefs::UserDefaultsWrite();
    // A save that failed, or that could not be made to last, is said so, once.
    const platform::SettingsStore* store = platform::services().settings;
    if (!store)
        return;
    const platform::SettingsStore::Failure saved = store->lastSave();
    if (!saved.failed())
        return;
    tell(ShellTexts::preferencesNotSaved(store->location(), saved));
}

// --- Menus ----------------------------------------------------------------------------------

void App::Event_EnableMenuItems()
{
    MainMenuBar* bar = MainMenuBar::instance();
    bar->item(QStringLiteral("AppAbout"))->setEnabled(!iw);
    bar->item(QStringLiteral("AppPreferences"))->setEnabled(!iw);
}

bool App::_AppAbout_Action()
{
    MainMenuBar* bar = MainMenuBar::instance();
    // The menu bar is every window's: its shortcuts (Close, Quit) work in the panel too.
    bar->attachTo(AboutPanel::showPanel(bar->item(QStringLiteral("AppAbout"))->text(), versionText(), buildNumber(),
                                        longVersionText()));
    return false;
}

bool App::_AppPreferences_Action()
{
    PreferencesWindow* window = PreferencesWindow::instance();
    MainMenuBar::instance()->attachTo(window);
    window->Show();
    return true;
}

void App::setMenuLocalText()
{
    // The application's name as the user knows it (the executable of the bundle on macOS).
    const QString name = QStringLiteral(VORNAI_APP_NAME);
    MainMenuBar::instance()->item(QStringLiteral("AppAbout"))->setText(LocalizedMenu::kAboutApp().arg(name));
}
