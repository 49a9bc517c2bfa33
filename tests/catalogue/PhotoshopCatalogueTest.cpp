/*
 * Tests the Photoshop catalogue against a fixture root of fake bundles and a fake process list.
 * PhotoshopApp::getAppALL scans the root into the shared list PhotoshopApp::AppClassALL, sorted by
 * version and marked as running or not, and each test reads that list after the scan. The other
 * tests call the static helpers directly: version clean-up, version reading from Info.plist, the
 * name taken from the enclosing folder, and OpenWith. Each TEST_F fills the fixture's root and
 * fake first and only then calls the catalogue, because the scan sees only what exists at that
 * moment.
 */
#include "CatalogueTestSupport.h"

using namespace CatalogueFixtures;

namespace {

using PhotoshopCatalogue = CatalogueTest;

// Lists versions in catalogue order, so one comparison checks both which bundles were found and
// how they were sorted.
QStringList photoshopVersions()
{
    QStringList v;
    for (const auto& app : PhotoshopApp::AppClassALL)
        v.append(app->version);
    return v;
}

// Of the seven bundles, four are found: 2021, CC 2019, the helper bundle with no version, and the
// 2020 bundle that has only a product version key. The scan skips a child that is not named "Adobe
// Photoshop …", a bundle placed directly in the root, and a folder without "Adobe Photoshop" in
// its name.
TEST_F(PhotoshopCatalogue, ScanNamesOrderAndCleanUp)
{
    // The path is kept so that this bundle alone can be marked as running.
    const QByteArray a = root.addPhotoshop("Adobe Photoshop 2021", "Adobe Photoshop 2021.app", "22.5.1");
    // The folder name is lower-case, the extension is upper-case and the plist is binary, yet the
    // bundle is still found and its version cleaned to 20.0.4.
    root.addPhotoshop("adobe photoshop CC 2019", "Adobe Photoshop CC 2019.APP", "20.0.4x20190227 [r.1]",
                      PlistFormat::Binary);
    root.addPhotoshop("Adobe Photoshop 2021", "Adobe Photoshop Helper.app", ""); // a second bundle counts
    root.addPhotoshop("Adobe Photoshop 2022", "Photoshop.app", "23.0");          // wrong child name
    root.addPhotoshop("", "Adobe Photoshop 2023.app", "24.0");                   // directly in the root
    root.addPhotoshop("Photoshop 2024", "Adobe Photoshop 2024.app", "25.0");     // folder lacks the name
    root.addBundle("Adobe Photoshop 2020", "Adobe Photoshop 2020.app", {{"Adobe Product Version", "21.10"}});
    root.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    fake.processes.run(a);

    PhotoshopApp::getAppALL();

    // 21.10 reads 21.1; the empty version reads 0 and comes first.
    EXPECT_EQ(photoshopVersions(), (QStringList{"", "20.0.4", "21.10", "22.5.1"}));
    // The last entry is 22.5.1, the running bundle a. The first is the versionless helper from the
    // same folder, and it is not running, because the running state belongs to each bundle and not
    // to its folder.
    EXPECT_TRUE(PhotoshopApp::AppClassALL.last()->isbooted);
    EXPECT_FALSE(PhotoshopApp::AppClassALL.first()->isbooted);
    // The name is the folder's with "Adobe Photoshop " removed, matched without regard to letter
    // case: "adobe photoshop CC 2019" gives "CC 2019".
    EXPECT_EQ(PhotoshopApp::getAppName(PhotoshopApp::AppClassALL.last()), "2021");
    EXPECT_EQ(PhotoshopApp::getAppName(PhotoshopApp::AppClassALL[1]), "CC 2019");
    // A Photoshop scan never fills the Illustrator list.
    EXPECT_TRUE(IllustratorApp::AppClassALL.isEmpty());

    fake.processes.running.clear();
    // A refresh re-reads only the running state: with the process list cleared, the flag drops.
    PhotoshopApp::getAppALLRefresh();
    EXPECT_FALSE(PhotoshopApp::AppClassALL.last()->isbooted);
    // A bundle that does not exist is never reported as running.
    EXPECT_FALSE(PhotoshopApp::IsAppBooted(FileRef(root.path() + "/gone.app")));
}

// Both a bundle sitting directly in the configured root and a root that does not exist give an
// empty list rather than an error.
TEST_F(PhotoshopCatalogue, ABundleThatIsItselfTheFolderYieldsNothing)
{
    root.addPhotoshop("", "Adobe Photoshop 2021.app", "22.0");
    fake.paths.root = root.path();
    PhotoshopApp::getAppALL();
    EXPECT_TRUE(PhotoshopApp::AppClassALL.isEmpty());

    fake.paths.root = root.path() + "/missing";
    PhotoshopApp::getAppALL();
    EXPECT_TRUE(PhotoshopApp::AppClassALL.isEmpty());
}

// Cutting starts at a lower-case "x" that has something after it and runs to the end of that line.
// Each line is cut on its own ("1x2\n3x4" gives "1\n3"). A trailing "x" and an upper-case "X" are
// kept.
TEST_F(PhotoshopCatalogue, VersionCleanUpTable)
{
    const QList<QPair<QString, QString>> cases = {
        {"1.2.3x4 [build 5]", "1.2.3"}, {"1.2.3", "1.2.3"}, {"1.2.3x", "1.2.3x"},
        {"1.2.3X4", "1.2.3X4"},         {"", ""},           {"13.0.1x20121016 [20121016.r.1]", "13.0.1"},
        {"1x2\n3x4", "1\n3"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(PhotoshopApp::cleanVersion(in), out) << in.toStdString();
}

// "Adobe Product Version" wins over CFBundleVersion even when it is listed second.
TEST_F(PhotoshopCatalogue, VersionReaderPrefersProductVersion)
{
    const QByteArray b = root.addBundle("Adobe Photoshop 2021", "Adobe Photoshop 2021.app",
                                        {{"CFBundleVersion", "22.0.0.35"}, {"Adobe Product Version", "22.0"}});
    EXPECT_EQ(PhotoshopApp::getAppFullVersion(FileRef(b)), "22.0");
    // Any string counts here, an empty one too (the Illustrator reader passes over an empty one).
    writeInfoPlist(b, makePlist({{"Adobe Product Version", ""}, {"CFBundleVersion", "22.0.0.35"}}));
    EXPECT_EQ(PhotoshopApp::getAppFullVersion(FileRef(b)), "");
    writeInfoPlist(b, makePlist({{"CFBundleName", "Photoshop"}}));
    // A plist without either key, and a null reference, both give an empty string.
    EXPECT_EQ(PhotoshopApp::getAppFullVersion(FileRef(b)), "");
    EXPECT_EQ(PhotoshopApp::getAppFullVersion(FileRef()), "");
}

// Only one case-insensitive "Adobe Photoshop " (with its trailing space) is removed. A bare "Adobe
// Photoshop" therefore stays whole, and the doubled name keeps one copy.
TEST_F(PhotoshopCatalogue, AppNameTable)
{
    const QList<QPair<QString, QString>> cases = {
        {"Adobe Photoshop 2021", "2021"},
        {"Adobe Photoshop CC 2019", "CC 2019"},
        {"Adobe Photoshop", "Adobe Photoshop"},
        {"adobe photoshop 2020", "2020"},
        {"My Adobe Photoshop Adobe Photoshop 7", "My Adobe Photoshop 7"},
    };
    for (const auto& [folder, name] : cases) {
        auto entry = std::make_shared<PhotoshopApp::AppClass>();
        // Every bundle is given the same name, so the result can only come from the folder above
        // it.
        entry->appPackege = FileRef(QByteArray("/Applications/") + folder.toUtf8() + "/Adobe Photoshop.app");
        EXPECT_EQ(PhotoshopApp::getAppName(entry), name) << folder.toStdString();
    }
    // A null entry gives an empty name.
    EXPECT_EQ(PhotoshopApp::getAppName(nullptr), "");
}

// With no documents OpenWith reports success without calling the launcher. With one document it
// makes exactly one call, passing the bundle and the path unchanged, space included.
TEST_F(PhotoshopCatalogue, OpenWithStartsAtOnce)
{
    const QByteArray b = root.addPhotoshop("Adobe Photoshop 2021", "Adobe Photoshop 2021.app", "22.5.1");
    EXPECT_TRUE(PhotoshopApp::OpenWith(FileRef(b), {}).ok);
    EXPECT_TRUE(fake.launcher.calls.isEmpty());
    EXPECT_TRUE(PhotoshopApp::OpenWith(FileRef(b), {"/docs/a b.psd"}).ok);
    ASSERT_EQ(fake.launcher.calls.size(), 1);
    EXPECT_EQ(fake.launcher.calls[0].bundle, b);
    EXPECT_EQ(fake.launcher.calls[0].documents, QList<QByteArray>{"/docs/a b.psd"});
}

} // namespace
