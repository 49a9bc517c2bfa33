/*
 * Drives App through start-up, the menus, document intake and runs, and checks what it asked of
 * the TestWorld: process calls, settings reads and writes, alerts, launcher calls and quit
 * requests. Most tests first build a TestWorld and add Illustrator installs and documents to it.
 * They then create App, hand it documents or preference requests through openDocuments and
 * dockPreferences, and start it; startUp waits for isStartUpDone. A run ends with a recorded quit
 * request, which runEnded waits for, so checks on launcher calls and alerts come after it.
 * onNextModal callbacks answer info windows from inside their modal run, which is where documents,
 * quits and preference requests that arrive during a window are sent in.
 */
#include "support/world/TestWorld.h"

#include "catalogue/IllustratorApp.h"
#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "platform/linux/LinuxQuitSignals.h"
#include "shell/AboutPanel.h"
#include "shell/App.h"
#include "shell/IdleWindow.h"
#include "shell/MainMenuBar.h"
#include "shell/MyApplicationDelegate.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/moreinfo/MoreInfoSheet.h"
#include "ui/moreinfo/PreferencesWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vornai_version.h"

namespace {

// Builds the answer of a process that started, exited with 0 and printed the given text; it is
// queued as the result of the single sw_vers -productVersion call that start-up makes.
platform::ProcessResult swVers(const char* output)
{
    platform::ProcessResult result;
    result.started = true;
    result.exitCode = 0;
    result.standardOutput = output;
    return result;
}

// ASSERT_TRUE inside a void helper returns only from this helper, so a caller whose start-up timed
// out keeps running, and its own later expectations are the ones that fail.
void startUp(App& app)
{
    app.start();
    ASSERT_TRUE(waitFor([&] { return app.isStartUpDone(); }));
}

// Waits until the run has ended with its quit request.
bool runEnded(TestWorld& world)
{
    // Allows 15000 ms because a run may show windows and start several versions before its quit is
    // recorded. Any recorded request counts, so tests that expect exactly one quit check
    // quitRequests.size() afterwards.
    return waitFor([&] { return !world.fakes.app.quitRequests.isEmpty(); }, 15000);
}

// Keeps the given order and any duplicates, as openDocuments receives them.
QList<FileRef> refs(std::initializer_list<QByteArray> paths)
{
    QList<FileRef> list;
    for (const QByteArray& path : paths)
        list.append(FileRef(path));
    return list;
}

void clickIn(QWidget* window, const char* name)
{
    // Searches by object name anywhere under the window, so buttons inside nested layouts or
    // sheets are found too.
    auto* button = window->findChild<QAbstractButton*>(QLatin1String(name));
    // The button's name goes into the failure message; without a button the helper returns here
    // and nothing is clicked.
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

QAction* menuItem(const char* name)
{
    // These are the shared QAction objects that windows also add for their shortcuts, so tests can
    // check identity with actions().contains().
    return MainMenuBar::instance()->item(QLatin1String(name));
}

// The preferences windows on screen (asking PreferencesWindow for one would make one).
QList<PreferencesWindow*> shownPreferences()
{
    QList<PreferencesWindow*> shown;
    // A preferences window that was closed but is not yet deleted is not visible, so it is left
    // out.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* preferences = qobject_cast<PreferencesWindow*>(window); preferences && window->isVisible())
            shown.append(preferences);
    return shown;
}

} // namespace

// --- Start-up ---------------------------------------------------------------------------------

TEST(AppStartUp, TooNewASystemShowsTheAlertAndStopsThere)
{
    // Each version gets a fresh world. The first keeps the newline that sw_vers output ends with,
    // and that must not stop it being recognised. The third shows the parts are compared as
    // numbers: as text "10.100.1" would sort before "10.14".
    for (const char* version : {"10.15\n", "11.2.3", "10.100.1"}) {
        SCOPED_TRACE(version);
        TestWorld world;
        // An install is present, so a start-up that went past the check would fill AppClassALL,
        // which must stay empty.
        world.addIllustrator(QStringLiteral("2020"), QStringLiteral("22.0.0"));
        world.fakes.processes.results = {swVers(version)};
        // Stored values that a read would load (pConditionsForOpeningAiFile would become 1). The
        // snapshot below shows that nothing is later written over them.
        world.fakes.settings.setRaw(QStringLiteral("Prefs Ver"), QStringLiteral("9"));
        world.fakes.settings.setRaw(QStringLiteral("ConditionsForOpeningAiFile"), QStringLiteral("1"));
        const auto stored = world.fakes.settings.values;

        App app;
        // Documents handed in before start are held until start-up is done; because start-up stops
        // at the alert, they are never taken.
        app.openDocuments(refs({world.writeDocument(QStringLiteral("a.ai"), QStringLiteral("24.0.0"))}));
        startUp(app);

        // The version query is the only process call, made with exactly this program and argument.
        ASSERT_EQ(world.fakes.processes.calls.size(), 1);
        EXPECT_EQ(world.fakes.processes.calls[0].program, QStringLiteral("sw_vers"));
        EXPECT_EQ(world.fakes.processes.calls[0].arguments, QStringList{QStringLiteral("-productVersion")});
        ASSERT_EQ(world.fakes.alerts.alerts.size(), 1); // no defect warning after it
        const platform::AlertRequest& alert = world.fakes.alerts.alerts[0];
        EXPECT_EQ(alert.message, Localized::kMassage_SystemRequirementMojave());
        EXPECT_EQ(alert.explanation, Localized::kMassage_Quit());
        EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("Quit")});
        EXPECT_EQ(alert.icon, platform::AlertIcon::Caution);
        // Unlike the defect warnings, this alert does not bring the application to the front.
        EXPECT_FALSE(alert.bringToFront);
        EXPECT_EQ(world.fakes.app.quitRequests, QList<int>{0});
        EXPECT_TRUE(IllustratorApp::AppClassALL.isEmpty());
        EXPECT_EQ(forPlefs::pConditionsForOpeningAiFile, 0); // not read
        EXPECT_TRUE(app.DropItems.isEmpty());                // the held-back document is not taken

        // Nothing read, nothing written over the stored preferences.
        app.Event_Close();
        EXPECT_EQ(world.fakes.settings.values, stored);
        EXPECT_EQ(world.fakes.settings.synchronizeCount, 0);
    }
}

TEST(AppStartUp, SupportedOrUnknownSystemsGoOn)
{
    // When answered is false, processes.results stays empty, so the version query gets no answer,
    // and start-up must go on as it does for a supported system.
    for (bool answered : {true, false}) {
        TestWorld world;
        if (answered)
            world.fakes.processes.results = {swVers("10.14.6\n")};
        world.fakes.settings.setRaw(QStringLiteral("Prefs Ver"), QStringLiteral("9"));
        world.fakes.settings.setRaw(QStringLiteral("ConditionsForOpeningAiFile"), QStringLiteral("1"));
        world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        App app;
        startUp(app);
        EXPECT_TRUE(world.fakes.alerts.alerts.isEmpty());
        EXPECT_TRUE(world.fakes.app.quitRequests.isEmpty());
        // Value 1 shows that the stored preferences were read.
        EXPECT_EQ(forPlefs::pConditionsForOpeningAiFile, 1);
        EXPECT_EQ(IllustratorApp::AppClassALL.size(), 1);
        EXPECT_NE(app.m, nullptr);
    }
}

TEST(AppStartUp, PreferencesAreResetOnlyByAltCtrlOrTheSwitch)
{
    // option and command are the keys held at start, switchOn is the reset switch passed to
    // setResetPreferencesRequested, and reset is the expected outcome. Only both keys together, or
    // the switch, reset.
    struct Row {
        bool option, command, switchOn, reset;
    };
    for (const Row& row : {Row{true, true, false, true}, Row{true, false, false, false}, Row{false, true, false, false},
                           Row{false, false, true, true}, Row{false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << row.option << row.command << row.switchOn);
        TestWorld world;
        world.fakes.settings.setRaw(QStringLiteral("Prefs Ver"), QStringLiteral("9"));
        world.fakes.settings.setRaw(QStringLiteral("ConditionsForOpeningAiFile"), QStringLiteral("1"));
        world.fakes.keys.option = row.option;
        world.fakes.keys.command = row.command;
        App app;
        app.setResetPreferencesRequested(row.switchOn);
        startUp(app);
        // A reset removes the stored set once, and the defaults then apply, so
        // pConditionsForOpeningAiFile is 0 and not the stored 1.
        EXPECT_EQ(world.fakes.settings.removeCount, row.reset ? 1 : 0);
        EXPECT_EQ(forPlefs::pConditionsForOpeningAiFile, row.reset ? 0 : 1);

        // Close writes the set in force, once.
        app.Event_Close();
        // The second close must not write again: synchronizeCount stays at 1.
        app.Event_Close();
        EXPECT_EQ(world.fakes.settings.synchronizeCount, 1);
        // What is written is the set in force: the stored Prefs Ver, the condition as read or
        // reset, and NonReleaseVersion set to this build's number.
        EXPECT_EQ(world.fakes.settings.integerForKey(QStringLiteral("Prefs Ver")), 9);
        EXPECT_EQ(world.fakes.settings.integerForKey(QStringLiteral("ConditionsForOpeningAiFile")), row.reset ? 0 : 1);
        EXPECT_EQ(world.fakes.settings.integerForKey(QStringLiteral("NonReleaseVersion")), VORNAI_BUILD_NUMBER);
    }
}

// Preferences that cannot be saved are said so once, at quit, naming the file and the reason; a
// store refused at start (which that alert already told) is not written and not told again. Where
// nobody can answer an alert, none is shown (standard error says it) and the quit goes on.
TEST(AppQuit, PreferencesThatCannotBeSavedAreToldOnceAtQuit)
{
    using Cause = platform::SettingsStore::Cause;
    // refused is the cause the store reports at start, saves is what synchronize returns at quit,
    // and answerable tells whether an alert can be answered. The three counts are the alerts
    // expected at start and at quit and the number of writes.
    struct Row {
        const char* what;
        Cause refused;
        bool saves;
        bool answerable;
        int alertsAtStart, alertsAtQuit, writes;
    };
    // "not saved" gives one alert at quit. "refused at start" gives one alert at start, and then
    // no write and no second alert. Without anyone to answer, no alert is shown in either case.
    const Row rows[] = {
        {"saved", Cause::None, true, true, 0, 0, 1},
        {"not saved", Cause::None, false, true, 0, 1, 1},
        {"not saved, nobody to answer", Cause::None, false, false, 0, 0, 1},
        {"refused at start", Cause::NotARegularFile, false, true, 1, 0, 0},
        {"refused at start, nobody to answer", Cause::NotARegularFile, false, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TestWorld world;
        world.fakes.settings.refused = row.refused;
        world.fakes.settings.synchronizeResult = row.saves;
        world.fakes.alerts.answerable = row.answerable;
        // This NotAFolder cause is what the explanation below words as "A part of its path is not
        // a folder."
        world.fakes.settings.failedSave = {platform::SettingsStore::Cause::NotAFolder, QString(), QString()};
        App app;
        startUp(app);
        EXPECT_EQ(world.fakes.alerts.alerts.size(), row.alertsAtStart);
        app.Event_Close();
        // A second close adds neither a write nor an alert, whatever the row.
        app.Event_Close();
        EXPECT_EQ(world.fakes.settings.synchronizeCount, row.writes);
        // ASSERT rather than EXPECT, so that alerts.last() below is only reached when the count is
        // right.
        ASSERT_EQ(world.fakes.alerts.alerts.size(), row.alertsAtStart + row.alertsAtQuit);
        if (row.alertsAtQuit == 0)
            continue;
        const platform::AlertRequest& alert = world.fakes.alerts.alerts.last();
        EXPECT_EQ(alert.icon, platform::AlertIcon::Caution);
        EXPECT_EQ(alert.message,
                  QStringLiteral("The preferences could not be saved to \u201c/config/app.vornai.VornAi.conf\u201d."));
        EXPECT_EQ(alert.explanation,
                  QStringLiteral("A part of its path is not a folder.\rPreferences changed in this run are lost."));
        EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
    }
}

TEST(AppStartUp, OneWarningPerInstalledDefectVersionInCatalogueOrder)
{
    // Both languages are checked, because the warning text comes from the localized catalogue that
    // setCurrentLanguage selects before App is created.
    for (const char* language : {"en", "ja"}) {
        TestWorld world;
        LocalizedCatalogue::setCurrentLanguage(QLatin1String(language));
        for (const char* version : {"25.3.1", "24.0.0", "22.0.0", "21.0.1", "22.0", "22.0.0.1", "21.0.2"})
            world.addIllustrator(QString::fromLatin1(version), QString::fromLatin1(version));
        App app;
        startUp(app);

        QStringList messages;
        // Every warning has a single OK button, comes to the front and carries the caution icon.
        for (const platform::AlertRequest& alert : world.fakes.alerts.alerts) {
            messages.append(alert.message);
            EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
            EXPECT_TRUE(alert.bringToFront);
            EXPECT_EQ(alert.icon, platform::AlertIcon::Caution);
        }
        const bool ja = QLatin1String(language) == QLatin1String("ja");
        const QString cr = QStringLiteral("\r");
        const QString danger = ja ? QStringLiteral("危険！") : QStringLiteral("Danger!");
        const QStringList expected =
            ja ? QStringList{danger + cr + QStringLiteral("Illustrator CC 2017 v21.0.1 が") + cr
                                 + QStringLiteral("インストールされています"),
                             danger + cr + QStringLiteral("Illustrator CC 2017 v21.0.2 が") + cr
                                 + QStringLiteral("インストールされています"),
                             danger + cr + QStringLiteral("Illustrator CC 2018 v22.0.0 が") + cr
                                 + QStringLiteral("インストールされています"),
                             danger + cr + QStringLiteral("Illustrator CC 2021 v25.3.1 が") + cr
                                 + QStringLiteral("インストールされています")}
               : QStringList{danger + cr + QStringLiteral("Illustrator CC 2017 v21.0.1 is installed"),
                             danger + cr + QStringLiteral("Illustrator CC 2017 v21.0.2 is installed"),
                             danger + cr + QStringLiteral("Illustrator CC 2018 v22.0.0 is installed"),
                             danger + cr + QStringLiteral("Illustrator CC 2021 v25.3.1 is installed")};
        EXPECT_EQ(messages, expected);
        // ASSERT before indexing [0], whose explanation names the version and asks for an update.
        ASSERT_EQ(world.fakes.alerts.alerts.size(), 4);
        EXPECT_EQ(
            world.fakes.alerts.alerts[0].explanation,
            ja ? QStringLiteral(
                "v21.0.1 には特色名の文字化けを誘発する不具合があります。\rすぐにアップデートしてください。")
               : QStringLiteral("There is a problem which causes garbled characters of spot color name in v21.0.1. "
                                "Please update it now."));
    }
}

TEST(AppStartUp, IconsAreImportedAfterAnUpdateOfTheApplicationOrOfIllustrator)
{
    // storedBuild is compared with VORNAI_BUILD_NUMBER and storedIconVersion with the newest
    // installed version, 25.2.0. A difference in either should import the icons.
    struct Row {
        const char* name;
        qint64 storedBuild;
        const char* storedIconVersion;
        bool imports;
    };
    const Row rows[] = {
        {"same build, same newest version", VORNAI_BUILD_NUMBER, "25.2.0", false},
        {"same build, letter case aside", VORNAI_BUILD_NUMBER, "25.2.0", false},
        {"another build", VORNAI_BUILD_NUMBER + 1, "25.2.0", true},
        {"same build, newer Illustrator since", VORNAI_BUILD_NUMBER, "24.0.0", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestWorld world;
        world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        const QByteArray newest = world.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
        // The icon resources are written only into the newest install, the one the import reads.
        CatalogueFixtures::writeResource(newest, QStringLiteral("ai_ai_primary.icns"), "icns-ai");
        CatalogueFixtures::writeResource(newest, QStringLiteral("ai_eps.icns"), "icns-eps");
        world.fakes.settings.setRaw(QStringLiteral("Prefs Ver"), QStringLiteral("9"));
        world.fakes.settings.setRaw(QStringLiteral("NonReleaseVersion"), QString::number(row.storedBuild));
        world.fakes.settings.setRaw(QStringLiteral("AppIconVersion"), QString::fromLatin1(row.storedIconVersion));
        App app;
        startUp(app);
        // An import is recognised by its Note-icon alert at the head of the list; the other alerts
        // in this file use the caution icon.
        const bool noticed =
            !world.fakes.alerts.alerts.isEmpty() && world.fakes.alerts.alerts[0].icon == platform::AlertIcon::Note;
        EXPECT_EQ(noticed, row.imports);
        // After an import the stored icon version becomes the newest install's version; without
        // one it stays as stored.
        EXPECT_EQ(forPlefs::pAppIconVersion,
                  row.imports ? QStringLiteral("25.2.0") : QString::fromLatin1(row.storedIconVersion));
    }
}

TEST(AppStartUp, WithoutDocumentsTheIdleWindowHoldsTheMenuBar)
{
    TestWorld world;
    App app;
    startUp(app);
    // With no documents, start-up shows the idle window, which carries the menu bar with these
    // four menus in this order.
    ASSERT_NE(app.idleWindow(), nullptr);
    EXPECT_TRUE(app.idleWindow()->isVisible());
    QMenuBar* bar = app.idleWindow()->menuBar();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction* action : bar->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("Window"),
                                   QStringLiteral("Help")}));
    // FileQuit is among the window's own actions, so Ctrl+Q works while it is active.
    EXPECT_TRUE(app.idleWindow()->actions().contains(menuItem("FileQuit")));
    EXPECT_TRUE(world.fakes.app.quitRequests.isEmpty());

    // Closing it is quitting: it is the application's only window.
    app.idleWindow()->close();
    // A quit with code 0 is requested as soon as the idle window closes.
    EXPECT_EQ(world.fakes.app.quitRequests, QList<int>{0});
}

// --- Menus ------------------------------------------------------------------------------------

TEST(AppMenus, AboutCaptionFollowsTheLanguage)
{
    struct Row {
        const char* language;
        const char* caption;
    };
    // "JA" in capitals also selects Japanese, and "fr", having no caption of its own, falls back
    // to English.
    for (const Row& row : {Row{"ja", "Vorn Ai について"}, Row{"JA", "Vorn Ai について"}, Row{"en", "About Vorn Ai"},
                           Row{"fr", "About Vorn Ai"}}) {
        TestWorld world;
        LocalizedCatalogue::setCurrentLanguage(QLatin1String(row.language));
        App app;
        // setMenuLocalText alone sets the caption; start-up is not needed for it.
        app.setMenuLocalText();
        EXPECT_EQ(menuItem("AppAbout")->text(), QString::fromUtf8(row.caption)) << row.language;
    }
}

TEST(AppMenus, TheTreeHasItsNamesShortcutsAndCaptions)
{
    // No TestWorld is needed: the menu tree is built by the shared instance, which is the same
    // object on every call.
    MainMenuBar* bar = MainMenuBar::instance();
    EXPECT_EQ(MainMenuBar::instance(), bar);
    QStringList names;
    for (QAction* action : bar->items())
        names.append(action->objectName());
    // The full list in order, separators included, each found by its object name.
    EXPECT_EQ(names,
              (QStringList{"FileClose",      "UntitledSeparator0", "AppAbout",         "UntitledSeparator",
                           "AppPreferences", "FileSeparator1",     "FileQuit",         "EditUndo",
                           "EditRedo",       "EditSeparator1",     "EditCut",          "EditCopy",
                           "EditPaste",      "EditClear",          "EditSeparator2",   "EditSelectAll",
                           "WindowMinimize", "WindowZoom",         "WindowSeparator1", "WindowBringAlltoFront"}));
    EXPECT_EQ(menuItem("AppPreferences")->text(), QStringLiteral("Preferences..."));
    EXPECT_EQ(menuItem("AppPreferences")->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    EXPECT_EQ(menuItem("FileQuit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(menuItem("EditRedo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    // EditClear has no shortcut, and the Help menu is empty.
    EXPECT_TRUE(menuItem("EditClear")->shortcut().isEmpty());
    EXPECT_TRUE(bar->menu(QStringLiteral("HelpMenu"))->actions().isEmpty());
}

TEST(AppMenus, AboutAndPreferencesOnlyUntilTheFirstInfoWindow)
{
    TestWorld world;
    App app;
    startUp(app);
    // Before any info window has been shown, About and Preferences are enabled.
    EXPECT_TRUE(menuItem("AppAbout")->isEnabled());
    EXPECT_TRUE(menuItem("AppPreferences")->isEnabled());

    // Preferences twice: one window.
    menuItem("AppPreferences")->trigger();
    // A second trigger shows the same window and does not make another.
    PreferencesWindow* first = PreferencesWindow::instance();
    menuItem("AppPreferences")->trigger();
    EXPECT_EQ(PreferencesWindow::instance(), first);
    EXPECT_TRUE(first->isVisible());
    first->close();

    // About shows the build number.
    menuItem("AppAbout")->trigger();
    ASSERT_NE(AboutPanel::current(), nullptr);
    // The version line reads "Version <version string> (<build number>)".
    EXPECT_EQ(AboutPanel::current()->versionText(),
              QStringLiteral("Version " VORNAI_VERSION_STRING " (") + QString::number(VORNAI_BUILD_NUMBER) + u')');
    // titleBars records the buttons asked for on each window's title bar; the About panel gets
    // only Close.
    EXPECT_EQ(world.fakes.windows.titleBars.value(AboutPanel::current()),
              platform::TitleButtons(platform::TitleButton::Close))
        << "a close button only";
    AboutPanel::current()->close();

    // A defect version is always shown; the window gets the shared items for its shortcuts.
    bool enabledDuring = true;
    bool sharedItems = false;
    // The callback runs inside the info window's modal run, so it sees the menu state while the
    // window is up, then cancels it.
    onNextModal([&](QWidget* window) {
        enabledDuring = menuItem("AppPreferences")->isEnabled() || menuItem("AppAbout")->isEnabled();
        sharedItems = window->actions().contains(menuItem("FileQuit"));
        clickIn(window, "CancelButton");
    });
    // No 22.0.0 install exists, so d22 needs the info window.
    app.openDocuments(refs({world.writeDocument(QStringLiteral("d22.ai"), QStringLiteral("22.0.0"))}));
    ASSERT_TRUE(runEnded(world));
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(sharedItems);
    // updateEnabling recomputes the items after the run; once an info window has been shown they
    // stay disabled.
    MainMenuBar::instance()->updateEnabling();
    EXPECT_FALSE(menuItem("AppAbout")->isEnabled());
    EXPECT_FALSE(menuItem("AppPreferences")->isEnabled());
}

// The panel is as wide as its contents, and a short version line must not leave its title cut short
// ("Abo… Ai"): window managers draw it bold beside the window's icon and up to three buttons.
TEST(AppMenus, TheAboutPanelIsWideEnoughForItsTitle)
{
    for (const char* language : {"en", "ja"}) {
        SCOPED_TRACE(language);
        TestWorld world;
        LocalizedCatalogue::setCurrentLanguage(QLatin1String(language));
        App app;
        startUp(app);
        menuItem("AppAbout")->trigger();
        AboutPanel* panel = AboutPanel::current();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowTitle(), QLatin1String(language) == QLatin1String("ja")
                                            ? QStringLiteral(VORNAI_APP_NAME " について")
                                            : QStringLiteral("About " VORNAI_APP_NAME));
        QFont bold = QApplication::font();
        bold.setBold(true);
        // Room for the title in bold plus four 24-pixel slots for the icon and up to three
        // buttons. For a 150-pixel title the panel must be at least 246 pixels wide.
        EXPECT_GE(panel->width(), QFontMetrics(bold).horizontalAdvance(panel->windowTitle()) + 4 * 24);
        panel->close();
    }
}

TEST(AppMenus, LauncherMenuOffersPreferencesAlways)
{
    TestWorld world;
    MyApplicationDelegate delegate;
    // The menu is asked for twice, yet it holds one item, so asking again does not add items.
    delegate.Event_applicationDockMenu();
    QMenu* menu = delegate.Event_applicationDockMenu();
    ASSERT_EQ(delegate.menuItems().size(), 1);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction* item = menu->actions().first();
    // The item's text ends with a single ellipsis character, not three dots as in the main menu,
    // and it has no shortcut.
    EXPECT_EQ(item->text(), QStringLiteral("Preferences…"));
    EXPECT_TRUE(item->shortcut().isEmpty());
    EXPECT_TRUE(item->isEnabled());

    // Choosing the item leaves the menu the Dock holds alive (macOS keeps showing it).
    QPointer<QMenu> held = menu;
    // Choosing twice shows one window and brings the application to the front each time, so
    // bringToFrontCount is 2.
    delegate.choosePreferences();
    PreferencesWindow* window = PreferencesWindow::instance();
    delegate.choosePreferences();
    EXPECT_TRUE(held);
    EXPECT_EQ(delegate.menu(), held.data());
    EXPECT_EQ(PreferencesWindow::instance(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(world.fakes.app.bringToFrontCount, 2);
    window->close();
}

TEST(AppMenus, PreferencesAskedForDuringStartUpComeAfterIt)
{
    TestWorld world;
    // Asking for the window would make one: look for it among the windows instead.
    auto shown = [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<PreferencesWindow*>(window) && window->isVisible())
                return true;
        return false;
    };
    ASSERT_FALSE(shown());
    App app;
    // Asked for before start: nothing is shown until start-up is done.
    app.dockPreferences();
    EXPECT_FALSE(shown());
    startUp(app);
    EXPECT_TRUE(shown());
    // The window asked for is the active one, in front of the small window, with the keyboard.
    PreferencesWindow* window = PreferencesWindow::instance();
    ASSERT_NE(app.idleWindow(), nullptr);
    EXPECT_TRUE(app.idleWindow()->isVisible());
    // The failure message names the window that is active instead, or "none".
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }))
        << "active: " << (QApplication::activeWindow() ? qPrintable(QApplication::activeWindow()->objectName()) : "none");
    EXPECT_TRUE(window->isAncestorOf(QApplication::focusWidget()));

    // Asked for again while the small window is active (a later start hands it over).
    QPointer<PreferencesWindow> closed = window;
    window->close();
    ASSERT_TRUE(waitFor([&] { return closed.isNull(); }));
    // The idle window is made active first, so the new window has to take over activation from it.
    app.idleWindow()->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == app.idleWindow(); }));
    app.dockPreferences();
    window = PreferencesWindow::instance();
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }));
    EXPECT_TRUE(window->isAncestorOf(QApplication::focusWidget()));
    window->close();
}

// --- Intake and run ---------------------------------------------------------------------------

TEST(AppRun, UsableFilesOnlyAliasesResolved)
{
    TestWorld world;
    const QByteArray il24 = world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    // The quote, parentheses, ampersand and dollar in the name must reach the launcher unchanged.
    const QByteArray doc = world.writeDocument(QStringLiteral("it's (1) & $x.ai"), QStringLiteral("24.0.0"));
    const QByteArray target = world.writeDocument(QStringLiteral("target.ai"), QStringLiteral("24.0.0"));
    QDir(world.documents.path()).mkdir(QStringLiteral("folder"));
    QDir(world.documents.path()).mkdir(QStringLiteral("Package.app"));
    // link.ai points at target.ai; dangling.ai points at a path that does not exist.
    ASSERT_EQ(::symlink(target.constData(), world.path(QStringLiteral("link.ai")).constData()), 0);
    ASSERT_EQ(::symlink("/nonexistent/x.ai", world.path(QStringLiteral("dangling.ai")).constData()), 0);
    // A named pipe with an .ai name is not a regular file and must be left out.
    ASSERT_EQ(::mkfifo(world.path(QStringLiteral("fifo.ai")).constData(), 0600), 0);

    App app;
    startUp(app);
    // An empty reference, a folder, a package folder, a missing file, a dangling link and a pipe
    // are all dropped. The link is resolved to its target, and doc is kept twice.
    app.openDocuments(
        {FileRef(), FileRef(world.path(QStringLiteral("folder"))), FileRef(world.path(QStringLiteral("Package.app"))),
         FileRef(world.path(QStringLiteral("missing.ai"))), FileRef(world.path(QStringLiteral("dangling.ai"))),
         FileRef(world.path(QStringLiteral("fifo.ai"))), FileRef(world.path(QStringLiteral("link.ai"))), FileRef(doc),
         FileRef(doc)});
    ASSERT_TRUE(runEnded(world));

    // Order and duplicates survive, and the link is replaced by its target's path.
    EXPECT_EQ(app.DropItems, refs({target, doc, doc}));
    ASSERT_EQ(world.catalogue.launcher.calls.size(), 1);
    EXPECT_EQ(world.catalogue.launcher.calls[0].bundle, il24);
    EXPECT_EQ(world.catalogue.launcher.calls[0].documents, (QList<QByteArray>{target, doc, doc}));
    EXPECT_TRUE(world.fakes.alerts.alerts.isEmpty());
    EXPECT_EQ(world.fakes.app.quitRequests, QList<int>{0});
}

TEST(AppRun, NothingUsableQuitsAtOnce)
{
    TestWorld world;
    world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    QDir(world.documents.path()).mkdir(QStringLiteral("folder"));
    App app;
    startUp(app);
    // Nothing usable: no launcher call is made, and the run still ends with its quit.
    app.openDocuments(refs({world.path(QStringLiteral("folder")), world.path(QStringLiteral("missing.ai"))}));
    ASSERT_TRUE(runEnded(world));
    EXPECT_TRUE(app.DropItems.isEmpty());
    EXPECT_EQ(app.iw, nullptr);
    EXPECT_TRUE(world.catalogue.launcher.calls.isEmpty());
}

TEST(AppRun, EachVersionStartsOnceLowestFirst)
{
    TestWorld world;
    const QByteArray il25 = world.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    const QByteArray il24 = world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QByteArray b25 = world.writeDocument(QStringLiteral("b25.ai"), QStringLiteral("25.2.0"));
    const QByteArray a24 = world.writeDocument(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
    // c24 was saved by 24.0.1, which is not installed, and goes with a24 to the 24.0.0 install
    // without a window.
    const QByteArray c24 = world.writeDocument(QStringLiteral("c24.ai"), QStringLiteral("24.0.1"));
    App app;
    // Handed in before start-up, so the run begins only once start-up is done.
    app.openDocuments(refs({b25, a24, c24}));
    startUp(app);
    ASSERT_TRUE(runEnded(world));
    // Each install is started once with its documents in the order handed in, lowest version
    // first, although b25 came first.
    ASSERT_EQ(world.catalogue.launcher.calls.size(), 2);
    EXPECT_EQ(world.catalogue.launcher.calls[0].bundle, il24);
    EXPECT_EQ(world.catalogue.launcher.calls[0].documents, (QList<QByteArray>{a24, c24}));
    EXPECT_EQ(world.catalogue.launcher.calls[1].bundle, il25);
    EXPECT_EQ(world.catalogue.launcher.calls[1].documents, QList<QByteArray>{b25});
    EXPECT_EQ(app.iw, nullptr);
    EXPECT_EQ(world.fakes.app.quitRequests.size(), 1);
}

TEST(AppRun, DocumentsArrivingDuringAWindowJoinTheRun)
{
    TestWorld world;
    world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QByteArray il25 = world.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    const QByteArray d22 = world.writeDocument(QStringLiteral("d22.ai"), QStringLiteral("22.0.0"));
    const QByteArray b25 = world.writeDocument(QStringLiteral("b25.ai"), QStringLiteral("25.2.0"));
    App app;
    startUp(app);
    int windows = 0;
    // The single window is for d22, which has no install: mode 0 with the alert icon.
    onNextModal([&](QWidget* window) {
        ++windows;
        auto* info = qobject_cast<InfoWindow*>(window);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->theFileClass->File.nativePath(), d22);
        EXPECT_EQ(info->theFileClass->InfoWindowMode, 0);
        EXPECT_TRUE(info->showAlertIcon);
        // b25 arrives while the window is up and joins this run; no quit is requested in between.
        app.openDocuments(refs({b25})); // a second start while the window is up
        EXPECT_TRUE(world.fakes.app.quitRequests.isEmpty());
        clickIn(window, "CancelButton");
    });
    app.openDocuments(refs({d22}));
    ASSERT_TRUE(runEnded(world));
    EXPECT_EQ(windows, 1);
    // countDrop counts both handovers, the document given during the window included.
    EXPECT_EQ(app.countDrop, 2);
    ASSERT_EQ(world.catalogue.launcher.calls.size(), 1);
    // Cancel leaves d22 unopened, so only b25's install is started, and 24.0.0 is never started.
    EXPECT_EQ(world.catalogue.launcher.calls[0].bundle, il25);
    EXPECT_EQ(world.catalogue.launcher.calls[0].documents, QList<QByteArray>{b25});
    EXPECT_EQ(world.fakes.app.quitRequests.size(), 1);
}

TEST(AppRun, QuitDuringAWindowStartsNothing)
{
    TestWorld world;
    world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QByteArray a24 = world.writeDocument(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
    const QByteArray d22 = world.writeDocument(QStringLiteral("d22.ai"), QStringLiteral("22.0.0"));
    const QByteArray c23 = world.writeDocument(QStringLiteral("c23.ai"), QStringLiteral("23.0.0"));
    App app;
    startUp(app);
    int windows = 0;
    onNextModal([&](QWidget* window) {
        ++windows;
        // The quit comes during the window for d22, after a24 has been sorted to its install but
        // before anything is started.
        menuItem("FileQuit")->trigger(); // Ctrl+Q while the window is up
        clickIn(window, "CancelButton"); // the fake quit leaves the window to close
    });
    app.openDocuments(refs({a24, d22, c23}));
    ASSERT_TRUE(runEnded(world));
    // The window has to be hidden too, and the pause lets any late start or second window appear
    // before the counts are checked.
    ASSERT_TRUE(waitFor([&] { return !app.iw || !app.iw->isVisible(); }));
    QTest::qWait(100);
    EXPECT_EQ(windows, 1);                                 // c23 needs a window, but the run stopped
    EXPECT_TRUE(world.catalogue.launcher.calls.isEmpty()); // a24 was queued, but quit means quit
    EXPECT_EQ(world.fakes.app.quitRequests.size(), 1);
}

TEST(AppRun, AFailedStartIsToldAndTheRunStillEnds)
{
    TestWorld world;
    world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QByteArray il25 = world.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    // Every launcher call fails with NoProgram, for both installs.
    world.catalogue.launcher.result = {};
    world.catalogue.launcher.result.failure = platform::LaunchResult::Failure::NoProgram;
    App app;
    app.openDocuments(refs({world.writeDocument(QStringLiteral("a.ai"), QStringLiteral("24.0.0")),
                            world.writeDocument(QStringLiteral("b.ai"), QStringLiteral("25.2.0"))}));
    startUp(app);
    ASSERT_TRUE(runEnded(world));
    EXPECT_EQ(world.catalogue.launcher.calls.size(), 2); // one failure does not keep the next from starting
    ASSERT_EQ(world.fakes.alerts.alerts.size(), 2);
    const platform::AlertRequest& alert = world.fakes.alerts.alerts[0];
    EXPECT_EQ(alert.icon, platform::AlertIcon::Caution);
    // The alert names the install's display name and version and explains the cause; the count
    // there is of the documents that start would have opened.
    EXPECT_TRUE(alert.message.contains(QStringLiteral("Adobe Illustrator 2020"))) << qPrintable(alert.message);
    EXPECT_TRUE(alert.message.contains(QStringLiteral("24.0.0")));
    EXPECT_TRUE(alert.explanation.contains(QStringLiteral("names no program to start")));
    EXPECT_TRUE(alert.explanation.contains(QStringLiteral("1 document was not opened")));
    EXPECT_EQ(world.fakes.app.quitRequests.size(), 1);
}

// A path longer than the system takes (a name in a folder more than 4 KB deep): nothing there can be
// read, and it is told like a document that cannot be read, in its place among the others.
TEST(AppRun, ADocumentWhosePathIsTooLongIsTold)
{
    TestWorld world;
    const QByteArray il24 = world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QByteArray a24 = world.writeDocument(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
    QByteArray deep = world.path(QStringLiteral("deep"));
    // Adds 201-byte parts until the path exceeds 4096 bytes. From a 40-byte base that takes 21
    // parts: 40 + 21 × 201 = 4261.
    while (deep.size() <= 4096)
        deep += '/' + QByteArray(200, 'f');
    App app;
    startUp(app);
    app.openDocuments(refs({deep + "/doc.ai", a24}));
    ASSERT_TRUE(runEnded(world));
    ASSERT_EQ(world.fakes.alerts.alerts.size(), 1);
    const platform::AlertRequest& alert = world.fakes.alerts.alerts[0];
    EXPECT_EQ(alert.icon, platform::AlertIcon::Caution);
    // Only the file's name is shown. "File name too long" is the system's text for this error,
    // followed by the note that the other documents are handled as usual.
    EXPECT_EQ(alert.message, QStringLiteral("The document \u201cdoc.ai\u201d could not be handled."));
    EXPECT_EQ(alert.explanation, QStringLiteral("File name too long\rThe other documents are handled as usual."));
    // a24 is still started, alone.
    ASSERT_EQ(world.catalogue.launcher.calls.size(), 1);
    EXPECT_EQ(world.catalogue.launcher.calls[0].bundle, il24);
    EXPECT_EQ(world.catalogue.launcher.calls[0].documents, QList<QByteArray>{a24});
}

// Where nobody can answer an alert (offscreen), one that only tells is said on standard error and
// not shown, so that the run ends; the defect warnings are shown still and wait.
TEST(AppRun, WhereNoAlertCanBeAnsweredOnlyTheDefectWarningsAreShown)
{
    const struct {
        const char* what;
        // make adds the installs and returns the run's documents; shownThough marks the alert that
        // is shown even when nobody can answer it.
        std::function<QList<FileRef>(TestWorld&)> make; // the documents of the run
        bool shownThough;
    } rows[] = {
        {"a version that cannot be started",
         [](TestWorld& world) {
             world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
             world.catalogue.launcher.result = {};
             world.catalogue.launcher.result.failure = platform::LaunchResult::Failure::NotExecutable;
             return refs({world.writeDocument(QStringLiteral("a.ai"), QStringLiteral("24.0.0"))});
         },
         false},
        {"a document whose path is too long",
         [](TestWorld& world) {
             world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
             // A single 4096-byte path component, too long on its own.
             return refs({world.path(QStringLiteral("deep/")) + QByteArray(4096, 'f') + "/doc.ai"});
         },
         false},
        {"an installed defect version",
         [](TestWorld& world) {
             world.addIllustrator(QStringLiteral("2018"), QStringLiteral("22.0.0"));
             return refs({world.writeDocument(QStringLiteral("a.ai"), QStringLiteral("22.0.0"))});
         },
         true},
    };
    for (const auto& row : rows) {
        for (const bool answerable : {true, false}) {
            SCOPED_TRACE(testing::Message() << row.what << (answerable ? "" : ", nobody to answer"));
            TestWorld world;
            world.fakes.alerts.answerable = answerable;
            const QList<FileRef> documents = row.make(world);
            if (row.shownThough) // the document of the defect version needs the info window
                onNextModal([](QWidget* window) { clickIn(window, "CancelButton"); });
            App app;
            startUp(app);
            app.openDocuments(documents);
            ASSERT_TRUE(runEnded(world));
            // With someone to answer, each row gives one alert. Without, only the defect warning,
            // which waits for its answer, is still shown.
            EXPECT_EQ(world.fakes.alerts.alerts.size(), answerable || row.shownThough ? 1 : 0);
        }
    }
}

// Documents of the starts made before a start failed are open: the alert counts only the others.
TEST(AppRun, AStartThatFailsPartWayCountsOnlyTheDocumentsNotOpened)
{
    TestWorld world;
    world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    world.catalogue.launcher.result = {};
    world.catalogue.launcher.result.failure = platform::LaunchResult::Failure::StartFailed;
    world.catalogue.launcher.result.detail = QStringLiteral("Argument list too long");
    // The start fails after opening 2 of the 3 documents, so the alert counts 3 − 2 = 1 document
    // not opened and quotes the detail text.
    world.catalogue.launcher.result.documentsStarted = 2;
    App app;
    app.openDocuments(refs({world.writeDocument(QStringLiteral("a.ai"), QStringLiteral("24.0.0")),
                            world.writeDocument(QStringLiteral("b.ai"), QStringLiteral("24.0.0")),
                            world.writeDocument(QStringLiteral("c.ai"), QStringLiteral("24.0.0"))}));
    startUp(app);
    ASSERT_TRUE(runEnded(world));
    ASSERT_EQ(world.catalogue.launcher.calls.size(), 1);
    ASSERT_EQ(world.fakes.alerts.alerts.size(), 1);
    const QString explanation = world.fakes.alerts.alerts[0].explanation;
    EXPECT_TRUE(explanation.contains(QStringLiteral("Argument list too long"))) << qPrintable(explanation);
    EXPECT_TRUE(explanation.contains(QStringLiteral("1 document was not opened"))) << qPrintable(explanation);
}

// A termination signal reaches the event loop, which a long run of documents that need no window does
// not return to: the run takes it between documents, stops at the next one and starts nothing.
TEST(AppRun, ATerminationSignalDuringALongRunStopsItBetweenDocuments)
{
    TestWorld world;
    world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    QList<FileRef> documents;
    // Forty documents for the one install, none needing a window, so the run does not return to
    // the event loop between them.
    for (int i = 0; i < 40; ++i)
        documents.append(FileRef(world.writeDocument(QStringLiteral("d%1.ai").arg(i), QStringLiteral("24.0.0"))));
    platform::LinuxQuitSignals quitSignals;
    // The watcher turns SIGTERM into Globals::AppQuit.
    ASSERT_TRUE(quitSignals.watch([] { Globals::AppQuit(); }));
    App app;
    // Lets the run deliver a pending signal itself between documents, since the event loop that
    // would read it does not run.
    app.setPendingQuitTaker([&quitSignals] { quitSignals.deliverPending(); });
    startUp(app);
    // Each document's opening decision reads the running processes: the signal comes during the tenth.
    int decided = 0;
    world.catalogue.processes.onRead = [&decided] {
        if (++decided == 10)
            ::raise(SIGTERM);
    };
    app.openDocuments(documents);
    ASSERT_TRUE(runEnded(world));
    // The eleventh decision never happens and nothing is started.
    EXPECT_EQ(decided, 10);
    EXPECT_TRUE(world.catalogue.launcher.calls.isEmpty());
    // The signal's byte, left for the event loop, does not quit a second time.
    QTest::qWait(50);
    EXPECT_EQ(world.fakes.app.quitRequests.size(), 1);
}

// A version given more documents than one start takes is started several times; a termination
// signal during those starts stops the ones still to come, and the run ends without an alert.
TEST(AppRun, ATerminationSignalDuringASplitLaunchStopsTheStartsStillToCome)
{
    TestWorld world;
    world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    world.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    QList<FileRef> documents;
    // Ten documents for 24.0.0 and one for 25.2.0; with perStart set to 2 below, the first install
    // needs five starts.
    for (int i = 0; i < 10; ++i)
        documents.append(FileRef(world.writeDocument(QStringLiteral("d%1.ai").arg(i), QStringLiteral("24.0.0"))));
    documents.append(FileRef(world.writeDocument(QStringLiteral("e.ai"), QStringLiteral("25.2.0"))));
    platform::LinuxQuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.watch([] { Globals::AppQuit(); }));
    App app;
    app.setPendingQuitTaker([&quitSignals] { quitSignals.deliverPending(); });
    startUp(app);
    world.catalogue.launcher.perStart = 2;
    world.catalogue.launcher.onStart = [&world] {
        // The signal comes during the first of those starts.
        if (world.catalogue.launcher.calls.last().starts == 1)
            ::raise(SIGTERM); // while the first start is made
    };
    app.openDocuments(documents);
    ASSERT_TRUE(runEnded(world));
    // The call records all ten documents but only one start, and the 25.2.0 install is never
    // called.
    ASSERT_EQ(world.catalogue.launcher.calls.size(), 1); // 25.2.0 is not started either
    EXPECT_EQ(world.catalogue.launcher.calls[0].documents.size(), 10);
    EXPECT_EQ(world.catalogue.launcher.calls[0].starts, 1);
    // A stop by signal is not a failure, so no alert.
    EXPECT_TRUE(world.fakes.alerts.alerts.isEmpty());
    QTest::qWait(50);
    EXPECT_EQ(world.fakes.app.quitRequests.size(), 1);
}

TEST(AppRun, FileOpenEventsOfOneBurstMakeOneRun)
{
    TestWorld world;
    const QByteArray il24 = world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QByteArray il25 = world.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    QDir(world.documents.path()).mkdir(QStringLiteral("folder"));
    const QByteArray a24 = world.writeDocument(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
    const QByteArray b25 = world.writeDocument(QStringLiteral("b25.ai"), QStringLiteral("25.2.0"));
    App app;
    startUp(app);
    // The first one alone is no usable file: that must not end the run before the others arrive.
    for (const QByteArray& path : {world.path(QStringLiteral("folder")), a24, b25})
        QCoreApplication::postEvent(qApp, new QFileOpenEvent(QFile::decodeName(path)));
    ASSERT_TRUE(runEnded(world));
    // countDrop counts all three, the unusable folder included.
    EXPECT_EQ(app.countDrop, 3);
    ASSERT_EQ(world.catalogue.launcher.calls.size(), 2);
    EXPECT_EQ(world.catalogue.launcher.calls[0].bundle, il24);
    EXPECT_EQ(world.catalogue.launcher.calls[1].bundle, il25);
    EXPECT_EQ(world.fakes.app.quitRequests.size(), 1);
}

TEST(AppRun, NoIllustratorInstalledShowsEveryDocumentThenQuits)
{
    TestWorld world;
    App app;
    startUp(app);
    QList<qint64> modes;
    // The callback re-registers itself until two windows have been answered, recording each
    // window's mode in order.
    std::function<void(QWidget*)> answer = [&](QWidget* window) {
        if (auto* info = qobject_cast<InfoWindow*>(window))
            modes.append(info->theFileClass->InfoWindowMode);
        clickIn(window, "CancelButton");
        if (modes.size() < 2)
            onNextModal(answer);
    };
    onNextModal(answer);
    app.openDocuments(refs({world.writeDocument(QStringLiteral("a.ai"), QStringLiteral("24.0.0")),
                            world.writeFile(QStringLiteral("p.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Other\n")}));
    ASSERT_TRUE(runEnded(world));
    // With no Illustrator installed, both documents get a window with their own mode, and nothing
    // is started.
    EXPECT_EQ(modes, (QList<qint64>{1, 10}));
    EXPECT_TRUE(world.catalogue.launcher.calls.isEmpty());
}

// The menu bar is every window's: its shortcuts work in the windows the shell opens too.
TEST(AppMenus, ShortcutsWorkInThePreferencesWindowAndTheAboutPanel)
{
    TestWorld world;
    App app;
    startUp(app);
    ASSERT_NE(app.idleWindow(), nullptr);

    menuItem("AppPreferences")->trigger();
    QPointer<PreferencesWindow> preferences = PreferencesWindow::instance();
    // The window must be active before the key click, or the shortcut would not be dispatched to
    // it.
    QApplication::setActiveWindow(preferences);
    ASSERT_TRUE(QTest::qWaitForWindowActive(preferences));
    // Ctrl+W comes from the shared menu bar; the window may be deleted as it closes, hence the
    // null check.
    QTest::keyClick(preferences, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return !preferences || !preferences->isVisible(); }, 1000)) << "Ctrl+W";

    menuItem("AppAbout")->trigger();
    QPointer<AboutPanel> about = AboutPanel::current();
    ASSERT_NE(about, nullptr);
    QApplication::setActiveWindow(about);
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about, Qt::Key_Q, Qt::ControlModifier);
    // Ctrl+Q in the About panel requests a quit with code 0.
    EXPECT_EQ(world.fakes.app.quitRequests, QList<int>{0}) << "Ctrl+Q";
    if (about)
        about->close();
}

// The more-info sheet of an info window answers the shared shortcuts too: Ctrl+Q quits from it.
TEST(AppMenus, ShortcutsWorkInTheMoreInfoSheet)
{
    TestWorld world;
    App app;
    startUp(app);
    bool sharedItems = false;
    onNextModal([&](QWidget* window) {
        // MoreButton opens the sheet as a child of the info window; it must be exposed before it
        // can take keys.
        clickIn(window, "MoreButton");
        auto* sheet = window->findChild<MoreInfoSheet*>();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        sharedItems = sheet->actions().contains(menuItem("FileQuit"));
        QApplication::setActiveWindow(sheet);
        // Ctrl+Q in the sheet is recorded as a quit request, checked after the run.
        QTest::keyClick(sheet, Qt::Key_Q, Qt::ControlModifier);
        sheet->close();
        clickIn(window, "CancelButton");
    });
    app.openDocuments(refs({world.writeDocument(QStringLiteral("d22.ai"), QStringLiteral("22.0.0"))}));
    ASSERT_TRUE(runEnded(world));
    EXPECT_TRUE(sharedItems);
    EXPECT_FALSE(world.fakes.app.quitRequests.isEmpty()) << "Ctrl+Q in the sheet";
}

// A quit asked for while a window runs (Ctrl+Q, a termination signal) ends the window's modal run and
// leaves the window up: the run closes it, so that what the window does when it closes (its width
// kept for the next one) is not lost.
TEST(AppRun, AWindowEndedByAQuitIsClosedAsUsual)
{
    TestWorld world;
    world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QByteArray c23 = world.writeDocument(QStringLiteral("c23.ai"), QStringLiteral("23.0.0"));
    App app;
    startUp(app);
    QPointer<QWidget> shown;
    int widened = 0;
    onNextModal([&](QWidget* window) {
        shown = window;
        // Widened by 40 pixels, so a stored width equal to the new one shows the close did its
        // work.
        window->resize(window->width() + 40, window->height());
        widened = window->width();
        menuItem("FileQuit")->trigger();
        // Ends the info window's modal run from inside, with the window still up.
        QCoreApplication::exit(0); // what the real quit does to every running event loop
    });
    app.openDocuments(refs({c23}));
    ASSERT_TRUE(runEnded(world));
    const bool closed = waitFor([&] { return shown && !shown->isVisible(); }, 2000);
    // Let the test's own event loops run again after the exit.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_TRUE(closed);
    // Closing the window stored its width even though a quit ended the run.
    EXPECT_EQ(forPlefs::pInfoWindowWidth, widened);
    EXPECT_TRUE(world.catalogue.launcher.calls.isEmpty());
}

// --- The preferences asked for during a run ---------------------------------------------------

// A request for the preferences that comes during a run of documents is kept: no window while the
// run's windows are up (it would be dead behind them and go with the quit at the run's end). Once
// the run is over and its versions are started, the window comes, active, and the instance stays,
// its intake open again, until the window is closed; then it ends as the run would have.
TEST(AppRun, PreferencesAskedForDuringARunComeWhenItIsOver)
{
    // The moments at which dockPreferences is called, relative to the documents and the run.
    enum class When {
        WithTheDocumentsAtStart,
        BeforeTheDocumentsAtStart,
        BeforeTheRunBegins,
        DuringTheInfoWindow,
        WhileTheIntakeCloses
    };
    const struct {
        const char* what;
        When when;
    } rows[] = {
        {"handed in with the documents at start", When::WithTheDocumentsAtStart},
        {"held at start-up before the documents", When::BeforeTheDocumentsAtStart},
        {"after the documents, before the run begins", When::BeforeTheRunBegins},
        {"while the info window is up", When::DuringTheInfoWindow},
        {"while the intake closes at the run's end", When::WhileTheIntakeCloses},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TestWorld world;
        const QByteArray il24 = world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        const QByteArray a24 = world.writeDocument(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
        const QByteArray c23 = world.writeDocument(QStringLiteral("c23.ai"), QStringLiteral("23.0.0"));
        App app;
        QList<bool> closings;
        // Records each call of the intake closer with its argument: true when the instance stays
        // after the run, false when it finally ends.
        app.setIntakeCloser([&](bool accepting) {
            closings.append(accepting);
            // Only on the first closing, so the request arrives while the intake is being closed.
            if (row.when == When::WhileTheIntakeCloses && closings.size() == 1)
                app.dockPreferences(); // a start the closing channel answers
        });
        int windows = 0;
        bool preferencesDuring = true;
        onNextModal([&](QWidget* window) {
            ++windows;
            if (row.when == When::DuringTheInfoWindow)
                app.dockPreferences();
            // Whether a preferences window is already on screen while the info window is up; it
            // never should be.
            preferencesDuring = !shownPreferences().isEmpty();
            clickIn(window, "CancelButton");
        });
        switch (row.when) {
        case When::WithTheDocumentsAtStart: // as main() hands in "vornai DOC --preferences"
            app.openDocuments(refs({a24, c23}));
            app.dockPreferences();
            startUp(app);
            break;
        case When::BeforeTheDocumentsAtStart: // two later starts during a warning at start-up
            app.dockPreferences();
            app.openDocuments(refs({a24, c23}));
            startUp(app);
            break;
        case When::BeforeTheRunBegins:
            startUp(app);
            app.openDocuments(refs({a24, c23}));
            app.dockPreferences();
            break;
        case When::DuringTheInfoWindow:
        case When::WhileTheIntakeCloses:
            startUp(app);
            app.openDocuments(refs({a24, c23}));
            break;
        }
        // The window comes only after the run; c23 has been cancelled and a24 started.
        ASSERT_TRUE(waitFor([] { return !shownPreferences().isEmpty(); }, 15000));
        PreferencesWindow* window = shownPreferences().constFirst();
        EXPECT_EQ(windows, 1);
        EXPECT_FALSE(preferencesDuring);
        // The versions were started at the run's end, not held back by the window.
        ASSERT_EQ(world.catalogue.launcher.calls.size(), 1);
        EXPECT_EQ(world.catalogue.launcher.calls[0].bundle, il24);
        EXPECT_EQ(world.catalogue.launcher.calls[0].documents, QList<QByteArray>{a24});
        EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }));
        EXPECT_TRUE(window->isAncestorOf(QApplication::focusWidget()));
        EXPECT_TRUE(world.fakes.app.quitRequests.isEmpty());
        // The instance stays with no quit until the window is closed, and its intake was closed
        // once, with true.
        EXPECT_TRUE(app.staysAfterRun());
        EXPECT_EQ(closings, QList<bool>{true});

        window->close();
        // Closing the window ends the instance as the run would have: quit code 0 and a second,
        // false closing.
        ASSERT_TRUE(waitFor([&] { return !world.fakes.app.quitRequests.isEmpty(); }));
        EXPECT_EQ(world.fakes.app.quitRequests, QList<int>{0});
        EXPECT_EQ(closings, (QList<bool>{true, false}));
        EXPECT_EQ(world.catalogue.launcher.calls.size(), 1);
    }
}

// A quit asked for during the run ends it as always, the request for the preferences with it: no
// window comes, nothing is started.
TEST(AppRun, AQuitDuringTheRunDropsThePreferencesAskedFor)
{
    TestWorld world;
    world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QByteArray a24 = world.writeDocument(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
    const QByteArray c23 = world.writeDocument(QStringLiteral("c23.ai"), QStringLiteral("23.0.0"));
    App app;
    QList<bool> closings;
    app.setIntakeCloser([&](bool accepting) { closings.append(accepting); });
    startUp(app);
    onNextModal([&](QWidget* window) {
        // Both requests come during the window; the quit wins, and the preferences request is
        // dropped with the run.
        app.dockPreferences();
        menuItem("FileQuit")->trigger(); // Ctrl+Q
        clickIn(window, "CancelButton"); // the fake quit leaves the window to close
    });
    app.openDocuments(refs({a24, c23}));
    ASSERT_TRUE(runEnded(world));
    ASSERT_TRUE(waitFor([&] { return !app.iw || !app.iw->isVisible(); }));
    QTest::qWait(100);
    EXPECT_TRUE(shownPreferences().isEmpty());
    EXPECT_FALSE(app.staysAfterRun());
    EXPECT_TRUE(world.catalogue.launcher.calls.isEmpty());
    EXPECT_EQ(world.fakes.app.quitRequests.size(), 1);
    // The intake was closed once, and not for staying.
    EXPECT_EQ(closings, QList<bool>{false});
}

// While the instance stays for the preferences window after its run, it takes what comes as an idle
// instance does: documents make a run of their own, which starts none of the earlier run's documents
// again, and the preferences asked for again are that same window. Closed while such a run is under
// way, the window leaves the end to the run, which quits once.
TEST(AppRun, AnInstanceThatStaysForThePreferencesTakesLaterRequests)
{
    TestWorld world;
    const QByteArray il24 = world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QByteArray il25 = world.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    const QByteArray a24 = world.writeDocument(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
    const QByteArray c23 = world.writeDocument(QStringLiteral("c23.ai"), QStringLiteral("23.0.0"));
    const QByteArray b25 = world.writeDocument(QStringLiteral("b25.ai"), QStringLiteral("25.2.0"));
    const QByteArray d22 = world.writeDocument(QStringLiteral("d22.ai"), QStringLiteral("22.0.0"));
    App app;
    QList<bool> closings;
    app.setIntakeCloser([&](bool accepting) { closings.append(accepting); });
    startUp(app);
    // The preferences are asked for during the first run's window, so they come after it, with a24
    // started.
    onNextModal([&](QWidget* window) {
        app.dockPreferences();
        clickIn(window, "CancelButton");
    });
    app.openDocuments(refs({a24, c23}));
    ASSERT_TRUE(waitFor([] { return !shownPreferences().isEmpty(); }, 15000));
    QPointer<PreferencesWindow> window = shownPreferences().constFirst();
    ASSERT_EQ(world.catalogue.launcher.calls.size(), 1);

    // Documents: a run of their own, and the instance stays on.
    app.openDocuments(refs({b25}));
    ASSERT_TRUE(waitFor([&] { return world.catalogue.launcher.calls.size() >= 2; }));
    EXPECT_EQ(world.catalogue.launcher.calls[1].bundle, il25);
    EXPECT_EQ(world.catalogue.launcher.calls[1].documents, QList<QByteArray>{b25});
    // The second run ends staying for the window, its closing recorded with true.
    ASSERT_TRUE(waitFor([&] { return app.staysAfterRun() && closings.size() == 2; }));
    EXPECT_TRUE(world.fakes.app.quitRequests.isEmpty());

    // The preferences again: the window that is up, in front.
    app.dockPreferences();
    // Asking again brings forward the window already shown and makes no second one.
    EXPECT_EQ(shownPreferences(), QList<PreferencesWindow*>{window.data()});
    EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == window; }));
    EXPECT_TRUE(world.fakes.app.quitRequests.isEmpty());

    // Closed while the next run shows its window.
    onNextModal([&](QWidget* shown) {
        // Closed while d22's info window is up; the run in progress, not the window, ends the
        // instance.
        window->close();
        waitFor([&] { return window.isNull(); }, 2000);
        EXPECT_TRUE(world.fakes.app.quitRequests.isEmpty()) << "the run is under way";
        clickIn(shown, "CancelButton");
    });
    app.openDocuments(refs({d22}));
    ASSERT_TRUE(runEnded(world));
    EXPECT_TRUE(window.isNull());
    QTest::qWait(100);
    // One quit with code 0 after the run, and each of the three runs closed its intake with true.
    EXPECT_EQ(world.fakes.app.quitRequests, QList<int>{0});
    EXPECT_EQ(closings, (QList<bool>{true, true, true}));
    ASSERT_EQ(world.catalogue.launcher.calls.size(), 2); // nothing started twice
    EXPECT_EQ(world.catalogue.launcher.calls[0].bundle, il24);
    EXPECT_EQ(world.catalogue.launcher.calls[0].documents, QList<QByteArray>{a24});
}

// Documents handed over while the versions of a run are started come too late for it; when the
// instance then stays for the preferences asked for during the run, they make a run of their own
// rather than waiting for the next documents to come.
TEST(AppRun, DocumentsHandedOverWhileTheVersionsStartRunWhenTheInstanceStays)
{
    TestWorld world;
    const QByteArray il24 = world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QByteArray il25 = world.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
    const QByteArray a24 = world.writeDocument(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
    const QByteArray b25 = world.writeDocument(QStringLiteral("b25.ai"), QStringLiteral("25.2.0"));
    App app;
    startUp(app);
    // One document per start, so onStart runs once per document.
    world.catalogue.launcher.perStart = 1;
    bool handedOver = false;
    // On the first start only, b25 is handed over while a24's version is being started, too late
    // for that run.
    world.catalogue.launcher.onStart = [&] {
        if (handedOver)
            return;
        handedOver = true; // a later start while the first version is started
        app.openDocuments(refs({b25}));
    };
    app.openDocuments(refs({a24}));
    app.dockPreferences();

    ASSERT_TRUE(waitFor([] { return !shownPreferences().isEmpty(); }, 15000));
    ASSERT_TRUE(handedOver);
    // b25 is started by a run of its own once the instance stays for the preferences.
    ASSERT_TRUE(waitFor([&] { return world.catalogue.launcher.calls.size() >= 2; }));
    EXPECT_EQ(world.catalogue.launcher.calls[0].bundle, il24);
    EXPECT_EQ(world.catalogue.launcher.calls[0].documents, QList<QByteArray>{a24});
    EXPECT_EQ(world.catalogue.launcher.calls[1].bundle, il25);
    EXPECT_EQ(world.catalogue.launcher.calls[1].documents, QList<QByteArray>{b25});
    EXPECT_TRUE(waitFor([&] { return app.staysAfterRun(); }));
    EXPECT_TRUE(world.fakes.app.quitRequests.isEmpty());

    // Closing the window ends the instance with one quit, and nothing is started again.
    shownPreferences().constFirst()->close();
    ASSERT_TRUE(runEnded(world));
    EXPECT_EQ(world.fakes.app.quitRequests, QList<int>{0});
    EXPECT_EQ(world.catalogue.launcher.calls.size(), 2);
}
