/*
 * Tests the icon import: IllustratorApp::getIconFile copies two document icons from the newest
 * installed Illustrator bundle into the data folder and stores that bundle's version in
 * forPlefs::pAppIconVersion. The fixture helpers install bundles with chosen icon files, seed the
 * destination with "old" icons, and count the two alert kinds: the Note notice and the Caution
 * failure alert. Between them the tests cover the first-choice and second-choice source names, a
 * missing source or version, a failed copy that must leave the old icons and the version
 * untouched, and the notice texts.
 */
#include "CatalogueTestSupport.h"

#include <QDir>
#include <QFile>

using namespace CatalogueFixtures;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A missing file reads as "<missing>", so a comparison fails visibly instead of matching empty
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class IconImport : public CatalogueTest {
protected:
    QString dst(const char* name) const { return fake.paths.data + QLatin1Char('/') + QLatin1String(name); }
    // The newest installed version with the given icon files (name -> content).
    QByteArray installNewest(const QList<QPair<QString, QByteArray>>& icons, const QString& version = "25.3.1")
    {
        // An older 24.0 bundle sits beside the newest one, so the import has to pick its source by
        // version rather than take the only one.
        root.addIllustrator("Adobe Illustrator 2020", "24.0");
        const QByteArray newest = root.addIllustrator("Adobe Illustrator 2021", version);
        for (const auto& [name, bytes] : icons)
            writeResource(newest, name, bytes);
        // The import reads the catalogue, so it is rescanned after the icon files are written.
        IllustratorApp::getAppALL();
        return newest;
    }
    void putOldIcons()
    {
        // The data folder may not exist yet; mkpath also creates any missing parents.
        QDir().mkpath(fake.paths.data);
        for (const char* name : {"ai_ai_primary.icns", "ai_eps.icns"}) {
            QFile f(dst(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
    }
    int notices() const
    {
        // Counts every Note alert, which here is the notice shown before copying.
        return std::count_if(alerts.alerts.cbegin(), alerts.alerts.cend(),
                             [](const platform::AlertRequest& r) { return r.icon == platform::AlertIcon::Note; });
    }
    int failures() const
    {
        // Counts only the Caution alert that carries the import-failure message.
        return std::count_if(alerts.alerts.cbegin(), alerts.alerts.cend(), [](const platform::AlertRequest& r) {
            return r.icon == platform::AlertIcon::Caution && r.message == "Unable to import .ai icon.";
        });
    }
};

TEST_F(IconImport, CopiesFirstChoiceIconsAndRecordsTheVersion)
{
    forPlefs::pAppIconVersion = "24.0";
    // AI_File_Icon.icns is present too, but the first-choice names win. The stored 24.0 differs
    // from the newest 25.3.1, so the import runs.
    installNewest({{"ai_ai_primary.icns", "AI"}, {"ai_eps.icns", "EPS"}, {"AI_File_Icon.icns", "old-name"}});
    putOldIcons();

    IllustratorApp::getIconFile();

    EXPECT_EQ(readAll(dst("ai_ai_primary.icns")), "AI");
    EXPECT_EQ(readAll(dst("ai_eps.icns")), "EPS");
    EXPECT_EQ(forPlefs::pAppIconVersion, "25.3.1");
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(failures(), 0);
    // Nothing but the two icons is left in the folder.
    EXPECT_EQ(QDir(fake.paths.data).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              (QStringList{"ai_ai_primary.icns", "ai_eps.icns"}));
}

TEST_F(IconImport, SecondChoiceNamesAreCopiedUnderTheFirstChoiceNames)
{
    // Only the second-choice names exist, and the copies still land under the first-choice names.
    installNewest({{"AI_File_Icon.icns", "AI2"}, {"AI_EPSFile_Icon.icns", "EPS2"}});
    IllustratorApp::getIconFile(); // the data folder does not exist yet
    EXPECT_EQ(readAll(dst("ai_ai_primary.icns")), "AI2");
    EXPECT_EQ(readAll(dst("ai_eps.icns")), "EPS2");
    EXPECT_EQ(forPlefs::pAppIconVersion, "25.3.1");
}

TEST_F(IconImport, NothingHappensWithoutBothSources)
{
    forPlefs::pAppIconVersion = "24.0";
    // The eps icon is absent, so the import does nothing: no copy, no version change, no alert.
    installNewest({{"ai_ai_primary.icns", "AI"}});
    putOldIcons();
    IllustratorApp::getIconFile();
    EXPECT_EQ(readAll(dst("ai_ai_primary.icns")), "old");
    EXPECT_EQ(forPlefs::pAppIconVersion, "24.0");
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(IconImport, NothingHappensWithoutANewestVersion)
{
    forPlefs::pAppIconVersion = "24.0";
    IllustratorApp::getIconFile(); // nothing installed
    // A bundle with an empty version is catalogued but cannot serve as the newest, so the second
    // import also leaves everything alone.
    const QByteArray noVersion = root.addIllustrator("Adobe Illustrator X", "");
    writeResource(noVersion, "ai_ai_primary.icns", "AI");
    writeResource(noVersion, "ai_eps.icns", "EPS");
    IllustratorApp::getAppALL();
    ASSERT_EQ(IllustratorApp::AppClassALL.size(), 1);
    IllustratorApp::getIconFile();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_FALSE(QFile::exists(dst("ai_ai_primary.icns")));
    EXPECT_EQ(forPlefs::pAppIconVersion, "24.0");
}

TEST_F(IconImport, FailedImportKeepsOldIconsAndVersionAndAlerts)
{
    forPlefs::pAppIconVersion = "24.0";
    const QByteArray newest = installNewest({{"ai_eps.icns", "EPS"}});
    // A folder in place of the first icon cannot be written as an icon file.
    QDir().mkpath(QFile::decodeName(newest + "/Contents/Resources/ai_ai_primary.icns/inner"));
    putOldIcons();

    IllustratorApp::getIconFile();

    EXPECT_EQ(readAll(dst("ai_ai_primary.icns")), "old");
    EXPECT_EQ(readAll(dst("ai_eps.icns")), "old");
    EXPECT_EQ(forPlefs::pAppIconVersion, "24.0");
    EXPECT_EQ(notices(), 1);
    // The notice comes before copying, so it appears even when the copy then fails.
    ASSERT_EQ(failures(), 1);
    EXPECT_EQ(alerts.alerts.last().explanation, "Please put Vorn Ai.app in the place where write permission is given.");
    EXPECT_EQ(alerts.alerts.last().parent, nullptr);
    // Only the two old icons remain; the failed import leaves no extra file behind.
    EXPECT_EQ(QDir(fake.paths.data).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(), 2);
}

TEST_F(IconImport, UnwritableDestinationAlerts)
{
    forPlefs::pAppIconVersion = "24.0";
    installNewest({{"ai_ai_primary.icns", "AI"}, {"ai_eps.icns", "EPS"}});
    // A file where the folder should be: root-proof way to make every write fail.
    QFile blocker(fake.paths.data);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    IllustratorApp::getIconFile();

    EXPECT_EQ(forPlefs::pAppIconVersion, "24.0");
    EXPECT_EQ(failures(), 1);
}

TEST_F(IconImport, NoticeTexts)
{
    // The same notice is raised in English, then again after switching to Japanese, so the two
    // alerts can be compared.
    IllustratorApp::ShowAlertWillIconCopy();
    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("ja"));
    IllustratorApp::ShowAlertWillIconCopy();
    ASSERT_EQ(alerts.alerts.size(), 2);

    const platform::AlertRequest& en = alerts.alerts[0];
    EXPECT_EQ(en.icon, platform::AlertIcon::Note);
    EXPECT_EQ(en.buttons, QStringList{"OK"});
    EXPECT_TRUE(en.bringToFront);
    EXPECT_EQ(en.message, "Import file icons from Illustrator.app installed.");
    EXPECT_EQ(en.explanation, "This process is executed as necessary.");

    const platform::AlertRequest& ja = alerts.alerts[1];
    EXPECT_EQ(ja.icon, platform::AlertIcon::Note);
    EXPECT_EQ(ja.message,
              QStringLiteral("インストールされている Illustrator.app から\rファイルアイコンを取り込みます。"));
    EXPECT_EQ(ja.explanation, QStringLiteral("この処理は必要に応じて実行されます。"));
}

} // namespace
