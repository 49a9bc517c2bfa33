// Choosing a version for a document the run left to the user: which versions may open it, which
// one is selected in advance, the Open and Quit buttons, and the queueing with its log line.
#include "CatalogueTestSupport.h"

#include "catalogue/VersionChoice.h"

#include <QDateTime>

namespace {

using VersionChoice::Options;

// Same major always opens. "Higher" adds any newer installed major. "Lower" adds installed majors
// from the saved one up to the created one, but only when a saved version exists and is not above
// the created one. For created 24 and saved 22, majors 22 and 23 open, 21 and 25 do not. A created
// major below the lowest installed one (16 < 17, or 0 < 17) lets every version open; with a lowest
// of 0 it does not.
TEST(VersionChoice, WhichInstalledMajorVersionMayOpenTheDocument)
{
    struct Case {
        const char* what;
        qint64 created, saved, lowest, installed;
        bool higher, lower;
        bool mayOpen;
    };
    const Case cases[] = {
        {"same major", 25, 0, 24, 25, false, false, true},
        {"older major", 25, 0, 24, 24, false, false, false},
        {"newer major", 25, 0, 24, 26, false, false, false},
        {"newer major, higher option", 25, 0, 24, 26, true, false, true},
        {"older major, higher option", 25, 0, 24, 24, true, false, false},
        {"lower option: the saved major", 24, 22, 21, 22, false, true, true},
        {"lower option: between saved and created", 24, 22, 21, 23, false, true, true},
        {"lower option: below the saved major", 24, 22, 21, 21, false, true, false},
        {"lower option: above the created major", 24, 22, 21, 25, false, true, false},
        {"lower option without a saved version", 24, 0, 21, 22, false, true, false},
        {"lower option, saved above created", 24, 25, 21, 25, false, true, false},
        {"both options", 24, 22, 21, 25, true, true, true},
        {"older than every installed version", 16, 0, 17, 26, false, false, true},
        {"no created version, something installed", 0, 0, 17, 17, false, false, true},
        {"no created version, nothing lower", 0, 0, 0, 17, false, false, false},
    };
    for (const Case& c : cases) {
        // Options takes the higher flag first, then the lower flag.
        EXPECT_EQ(VersionChoice::mayOpen(c.created, c.saved, c.lowest, c.installed, Options{c.higher, c.lower}),
                  c.mayOpen)
            << c.what;
    }
}

// The English language is set because the status text is localised; it is cleared at the end so
// later tests are not affected.
TEST(VersionChoice, PhotoshopRowsAreAllOpenableAndTheLastRunningOneIsSelected)
{
    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("en"));
    const auto photoshop = [](bool running) {
        auto app = std::make_shared<PhotoshopApp::AppClass>();
        app->isbooted = running;
        return app;
    };
    const auto idle = photoshop(false), first = photoshop(true), second = photoshop(true);
    // Five entries give four rows because the null entry is skipped. Of the two running rows
    // (indices 1 and 2), the later one is selected.
    const auto list = VersionChoice::photoshopRows({idle, nullptr, first, second, photoshop(false)});
    ASSERT_EQ(list.rows.size(), 4) << "no row for a null entry";
    EXPECT_EQ(list.rows[0].app, idle);
    EXPECT_EQ(list.rows[0].status, QString());
    EXPECT_EQ(list.rows[1].status, QStringLiteral("booted"));
    EXPECT_EQ(list.selected, 2);
    // When no row is running, nothing is selected (-1).
    EXPECT_EQ(VersionChoice::photoshopRows({idle}).selected, -1);
    EXPECT_TRUE(VersionChoice::photoshopRows({}).rows.isEmpty());
    LocalizedCatalogue::setCurrentLanguage(QString());
}

// Open is enabled only when the selection may open. In English its caption is "Open with <name>"
// at pixel size 12; in Japanese it is "<name> で開く" at 0. Quit follows the status: "booted",
// compared without regard to case, gives "Quit <name>", and "will boot" gives Cancel Boot. Quit
// becomes the default button only when activateQuit is set and Quit is enabled; otherwise Open is
// the default, even when disabled.
TEST(VersionChoice, ButtonsFollowTheSelectedRowInBothLanguages)
{
    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("en"));
    using VersionChoice::ButtonState;
    using VersionChoice::Selection;
    // Taking the status texts from Localized keeps the cases in step with whatever the English
    // strings are.
    const QString booted = Localized::kBooted(), willBoot = Localized::kWillBoot();
    struct Case {
        const char* what;
        std::optional<Selection> selected;
        bool japanese;
        bool activateQuit;
        ButtonState open;
        ButtonState quit;
    };
    const Case cases[] = {
        {"nothing selected", std::nullopt, false, true, {false, "Open", 0, true}, {false, "Quit", 0, false}},
        // clang-format off
        {"may not open, idle", Selection{false, {}, "2021"}, false, true,
         {false, "Open", 0, true}, {false, "Quit", 0, false}},
        {"may open, idle", Selection{true, {}, "2021"}, false, false,
         {true, "Open with 2021", 12, true}, {false, "Quit", 0, false}},
        {"may open, idle, ja", Selection{true, {}, "2021"}, true, false,
         {true, QStringLiteral("2021 で開く"), 0, true}, {false, "Quit", 0, false}},
        {"running", Selection{true, booted, "CC 2018"}, false, false,
         {true, "Open with CC 2018", 12, true}, {true, "Quit CC 2018", 0, false}},
        {"running, ja", Selection{false, booted, "CC 2018"}, true, false,
         {false, "Open", 0, true}, {true, QStringLiteral("CC 2018 を終了"), 0, false}},
        {"running, quit option", Selection{true, booted, "2021"}, false, true,
         {true, "Open with 2021", 12, false}, {true, "Quit 2021", 0, true}},
        {"will boot", Selection{false, willBoot, "2021"}, false, false,
         {false, "Open", 0, true}, {true, "Cancel Boot", 0, false}},
        {"will boot, ja", Selection{false, willBoot, "2021"}, true, true,
         {false, "Open", 0, false}, {true, Localized::kCancelBoot(), 12, true}},
        {"status compared without letter case", Selection{false, "BOOTED", "2021"}, false, false,
         {false, "Open", 0, true}, {true, "Quit 2021", 0, false}},
        // A Photoshop's name is its folder's: a "%1" in it is shown as it is, in both languages.
        {"name holding a placeholder", Selection{true, booted, "Beta %1"}, false, false,
         {true, "Open with Beta %1", 12, true}, {true, "Quit Beta %1", 0, false}},
        {"name holding a placeholder, ja", Selection{true, booted, "Beta %1"}, true, false,
         {true, QStringLiteral("Beta %1 で開く"), 0, true}, {true, QStringLiteral("Beta %1 を終了"), 0, false}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VersionChoice::Buttons b = VersionChoice::buttonsFor(c.selected, c.japanese, c.activateQuit);
        // The two buttons are checked field by field, so a failure names the field that differs.
        for (const auto& [got, want] : {std::pair{b.open, c.open}, std::pair{b.quit, c.quit}}) {
            EXPECT_EQ(got.enabled, want.enabled);
            EXPECT_EQ(got.caption, want.caption);
            EXPECT_EQ(got.pixelSize, want.pixelSize);
            EXPECT_EQ(got.isDefault, want.isDefault);
        }
    }
    LocalizedCatalogue::setCurrentLanguage(QString());
}

TEST(VersionChoice, QueueingAppendsThePathAndOneLogLineEachTime)
{
    // The log and the entry lists are shared across tests, so they are reset before and after.
    resetCatalogues();
    auto app = std::make_shared<IllustratorApp::AppClass>();
    app->version = QStringLiteral("25.3.1");
    FileClass first;
    first.File = FileRef(QByteArray("/docs/My Doc.ai"));
    first.Determine_Created = QStringLiteral("25.3.1");
    // The copy keeps the created version; only the file and the saved version differ.
    FileClass second = first;
    second.File = FileRef(QByteArray("/docs/b.eps"));
    second.Determine_Saved = QStringLiteral("26.0");
    // A fixed time makes the stamps exact: the second document, 60 seconds later, logs 03:05:05.
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));

    VersionChoice::queueDocument(app, first, when);
    VersionChoice::queueDocument(app, second, when.addSecs(60));

    EXPECT_EQ(app->OpenFilePaths, (QList<QByteArray>{"/docs/My Doc.ai", "/docs/b.eps"}));
    // Each call adds exactly one line: stamp, a display name with the version in brackets, the
    // path, then created and saved. A missing saved version shows as "saved:".
    EXPECT_EQ(IllustratorApp::LogText,
              QStringLiteral("2024-01-02 03:04:05 | Illustrator 2021 (25.3.1) | /docs/My Doc.ai "
                             "(created:25.3.1 saved:)\n"
                             "2024-01-02 03:05:05 | Illustrator 2021 (25.3.1) | /docs/b.eps "
                             "(created:25.3.1 saved:26.0)\n"));
    resetCatalogues();
}

// Rows and the warning need bundles that exist: the will-boot list and the running test look at them.
class VersionChoiceCatalogue : public CatalogueTest {
protected:
    // The default folder is "Adobe Illustrator <version>". Passing a folder lets two bundles share
    // one version.
    QByteArray install(const QString& version, const QString& folder = {})
    {
        return root.addIllustrator(folder.isEmpty() ? QStringLiteral("Adobe Illustrator ") + version : folder, version);
    }
    // Finds the scanned entry for a bundle path, or null if the scan did not list it.
    IllustratorApp::AppClassPtr entry(const QByteArray& bundle) const
    {
        for (const auto& app : IllustratorApp::AppClassALL)
            if (app->appPackege.nativePath() == bundle)
                return app;
        return nullptr;
    }
};

// Four bundles: 24.4.1, two of 25.3.1 and 26.0.1. 24 and 26 are on the will-boot list and 26 also
// runs, so its status is "booted".
TEST_F(VersionChoiceCatalogue, IllustratorRowsShowStatusOpenableAndTheVersionSelectedInAdvance)
{
    const QByteArray v24 = install(QStringLiteral("24.4.1"));
    install(QStringLiteral("25.3.1"), QStringLiteral("Adobe Illustrator 2021 a"));
    const QByteArray v25b = install(QStringLiteral("25.3.1"), QStringLiteral("Adobe Illustrator 2021 b"));
    const QByteArray v26 = install(QStringLiteral("26.0.1"));
    IllustratorApp::getAppALL();
    ASSERT_EQ(IllustratorApp::AppClassALL.size(), 4);
    IllustratorApp::willBootAppClass = {entry(v24), entry(v26)};
    entry(v26)->isbooted = true;

    QList<IllustratorApp::AppClassPtr> installed = IllustratorApp::AppClassALL;
    // A null entry at index 1 must not shift the rows or the selected index.
    installed.insert(1, nullptr);
    const auto list = VersionChoice::illustratorRows(QStringLiteral("25.3.1"), QString(), installed,
                                                     QStringLiteral("24.4.1"), Options{});
    ASSERT_EQ(list.rows.size(), 4) << "no row for a null entry";
    QStringList statuses;
    QList<bool> openable;
    for (const auto& row : list.rows) {
        statuses.append(row.status);
        openable.append(row.openable);
    }
    EXPECT_EQ(statuses, (QStringList{"will boot", "", "", "booted"})) << "running beats will boot";
    // With no options, only major 25 may open a 25.3.1 document.
    EXPECT_EQ(openable, (QList<bool>{false, true, true, false}));
    // Both 25.3.1 rows match; the later one (bundle b) is selected.
    ASSERT_EQ(list.selected, 2) << "the last equal version";
    EXPECT_EQ(list.rows[2].app->appPackege.nativePath(), v25b);

    const auto higher = VersionChoice::illustratorRows(QStringLiteral("25.3.1"), QString(), installed,
                                                       QStringLiteral("24.4.1"), Options{true, false});
    // The higher option makes the 26 row openable.
    EXPECT_TRUE(higher.rows[3].openable);
    // "25.3" shares the major with "25.3.1" but is not the same text, so no row is selected.
    EXPECT_EQ(
        VersionChoice::illustratorRows(QStringLiteral("25.3"), QString(), installed, QString(), Options{}).selected, -1)
        << "selection compares the whole version text";
}

// A 22.0.0 document may open in 22 yet gets no selection. A 21.0.0 document gets its own row
// selected.
TEST_F(VersionChoiceCatalogue, ADocumentOf22IsNeverGivenAVersionInAdvance)
{
    install(QStringLiteral("21.0.0"));
    install(QStringLiteral("22.0.0"));
    IllustratorApp::getAppALL();
    for (const char* created : {"22.0.0", "21.0.0"}) {
        SCOPED_TRACE(created);
        const auto list = VersionChoice::illustratorRows(
            QString::fromLatin1(created), QString(), IllustratorApp::AppClassALL, QStringLiteral("21.0.0"), Options{});
        ASSERT_EQ(list.rows.size(), 2);
        // Row 1 is the 22.0.0 bundle and row 0 the 21.0.0 one.
        const int row = QLatin1String(created) == QLatin1String("22.0.0") ? 1 : 0;
        EXPECT_TRUE(list.rows[row].openable);
        EXPECT_EQ(list.selected, row == 1 ? -1 : 0);
    }
}

// The warning appears only when a different major version runs, the chosen bundle is not running,
// and the chosen bundle is not on the will-boot list.
TEST_F(VersionChoiceCatalogue, WarnsOnlyWhenAnotherMajorVersionRunsAndTheChosenOneIsNotGoingToStart)
{
    struct Case {
        const char* what;
        QStringList running;
        bool willBoot;
        bool warns;
    };
    const QList<Case> cases = {
        {"nothing runs", {}, false, false},
        {"another major version runs", {"24.4.1"}, false, true},
        {"only the same major version runs", {"25.0.0"}, false, false},
        {"the chosen version runs too", {"24.4.1", "25.3.1"}, false, false},
        {"the user chose to start it already", {"24.4.1"}, true, false},
    };
    QMap<QString, QByteArray> bundles;
    for (const QString& v : {QStringLiteral("24.4.1"), QStringLiteral("25.0.0"), QStringLiteral("25.3.1")})
        bundles[v] = install(v);
    IllustratorApp::getAppALL();
    const IllustratorApp::AppClassPtr chosen = entry(bundles[QStringLiteral("25.3.1")]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake process list and the will-boot list outlive each case, so both are cleared
        // first.
        fake.processes.running.clear();
        for (const QString& v : c.running)
            fake.processes.run(bundles[v]);
        IllustratorApp::willBootAppClass.clear();
        if (c.willBoot)
            IllustratorApp::willBootAppClass.append(chosen);
        EXPECT_EQ(VersionChoice::warnsOfOtherRunningVersion(chosen), c.warns);
    }
}

} // namespace
