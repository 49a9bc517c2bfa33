/*
 * Tests the Illustrator catalogue. getAppALL scans the applications root and reads each bundle's
 * version from its Info.plist. It fills AppClassALL in version order and AppVerAllMajorAndMinor in
 * scan order. Other tests drive the version reader with malformed, oversized and deeply nested
 * plists, and check the newest and oldest lookups. They also cover the running check against the
 * bundle's main executable, the refresh of the isbooted flags, and the MachStr regex helper.
 * fake.processes stands in for the list of running processes throughout.
 */
#include "CatalogueTestSupport.h"
#include "catalogue/CatalogueCommon.h"
#include "platform/InfoPlist.h"

#include <QDir>
#include <QFile>
#include <QPixmap>

#include <sys/stat.h>
#include <unistd.h>

using namespace CatalogueFixtures;

namespace {

QByteArray mkdirs(const QByteArray& path)
{
    // mkpath creates any missing parents, and the path is returned so that a call can be nested.
    QDir().mkpath(QFile::decodeName(path));
    return path;
}

void symlinkTo(const QByteArray& target, const QByteArray& link)
{
    // An ASSERT in a void helper returns only from the helper; the calling test goes on.
    ASSERT_EQ(::symlink(target.constData(), link.constData()), 0) << link.constData();
}

class IllustratorCatalogue : public CatalogueTest {
protected:
    // One bundle per version, each in its own "Adobe Illustrator N" folder, in the given order.
    void install(const QStringList& versions)
    {
        int n = 0;
        // The counter gives each version its own folder, and the folders are created in list
        // order.
        for (const QString& v : versions)
            root.addIllustrator(QStringLiteral("Adobe Illustrator %1").arg(n++), v);
        IllustratorApp::getAppALL();
    }
};

TEST_F(IllustratorCatalogue, ScanTakesBundlesOneLevelBelowMatchingFolders)
{
    const QByteArray v2021 = root.addBundle(
        "Adobe Illustrator 2021", "Adobe Illustrator.app",
        {{"Adobe Product Version", "25.3.1"}, {"CFBundleVersion", "25.3.1.451"}, {"CFBundleExecutable", "AI"}});
    // The folder name is matched without regard to case and with text after it ("CC 2019"). The
    // bundle name is matched without regard to case, as the upper-case name on the next call
    // shows.
    root.addBundle("adobe illustrator CC 2019", "Adobe Illustrator.app", {{"CFBundleVersion", "23.0.1"}});
    root.addBundle("Adobe Illustrator 2020", "ADOBE ILLUSTRATOR.APP", {{"Adobe Product Version", "24.0.0"}},
                   PlistFormat::Binary);
    root.addIllustrator("", "26.0");                           // directly in the root
    root.addIllustrator("Illustrator 2022", "26.1");           // folder without the name
    root.addIllustrator("Adobe Illustrator 2023/Sub", "27.0"); // one level too deep
    // A "Beta" bundle in a matching folder is left out; only the exact bundle name counts.
    root.addBundle("Adobe Illustrator 2024", "Adobe Illustrator Beta.app", {{"CFBundleVersion", "28.0"}});
    fake.processes.run(v2021);
    fake.icons.icon = QIcon(QPixmap(16, 16));

    IllustratorApp::getAppALL();

    // AppClassALL is ordered by version, whatever order the folders were found in.
    EXPECT_EQ(illustratorVersions(), (QStringList{"23.0.1", "24.0.0", "25.3.1"}));
    // Scan order (folders by name), not sorted.
    EXPECT_EQ(IllustratorApp::AppVerAllMajorAndMinor, (QStringList{"24.0", "25.3", "23.0"}));
    const auto& newest = IllustratorApp::AppClassALL.last();
    EXPECT_EQ(newest->appPackege.nativePath(), v2021);
    EXPECT_TRUE(newest->isbooted);
    EXPECT_FALSE(IllustratorApp::AppClassALL.first()->isbooted);
    EXPECT_FALSE(newest->icon.isNull());
    EXPECT_TRUE(newest->OpenFilePaths.isEmpty());
    // The icon is asked for once per catalogued bundle, so three times.
    EXPECT_EQ(fake.icons.asked.size(), 3);
}

TEST_F(IllustratorCatalogue, BadRootsGiveAnEmptyCatalogue)
{
    // The three roots tried here are a missing path, a plain file and an empty path.
    fake.paths.root = root.path() + "/missing";
    IllustratorApp::getAppALL();
    EXPECT_TRUE(IllustratorApp::AppClassALL.isEmpty());

    QFile file(QString::fromUtf8(root.path()) + "/plainfile");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    fake.paths.root = root.path() + "/plainfile";
    IllustratorApp::getAppALL();
    EXPECT_TRUE(IllustratorApp::AppClassALL.isEmpty());

    fake.paths.root.clear();
    IllustratorApp::getAppALL();
    EXPECT_TRUE(IllustratorApp::AppClassALL.isEmpty());
    EXPECT_TRUE(IllustratorApp::AppVerAllMajorAndMinor.isEmpty());
}

TEST_F(IllustratorCatalogue, LinksAreFollowedAndBrokenOnesSkipped)
{
    // A folder reached through a link is searched; dangling links and loops are passed over.
    CatalogueFixtures::AppRoot elsewhere;
    const QByteArray real = elsewhere.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    symlinkTo(elsewhere.path() + "/Adobe Illustrator 2021", root.path() + "/Adobe Illustrator Linked");
    symlinkTo(root.path() + "/nowhere", root.path() + "/Adobe Illustrator Dangling");
    // The link points at itself, so following it can never reach a folder.
    symlinkTo(root.path() + "/Adobe Illustrator Loop", root.path() + "/Adobe Illustrator Loop");
    mkdirs(root.path() + "/Adobe Illustrator Broken");
    // The folder matches, but the bundle inside it is a dangling link.
    symlinkTo(root.path() + "/nowhere", root.path() + "/Adobe Illustrator Broken/Adobe Illustrator.app");

    IllustratorApp::getAppALL();

    ASSERT_EQ(IllustratorApp::AppClassALL.size(), 1);
    EXPECT_EQ(IllustratorApp::AppClassALL.first()->version, "25.3.1");
    // The bundle keeps the path it was found under: the window shows its folder's name.
    EXPECT_EQ(IllustratorApp::AppClassALL.first()->appPackege.nativePath(),
              root.path() + "/Adobe Illustrator Linked/Adobe Illustrator.app");
    Q_UNUSED(real);
}

TEST_F(IllustratorCatalogue, UnreadableVersionsAreCataloguedWithTheEmptyVersionFirst)
{
    const QByteArray noPlist = root.addIllustrator("Adobe Illustrator A", "24.0");
    // With its Info.plist gone, the bundle is catalogued with the empty version.
    QFile::remove(QFile::decodeName(noPlist + "/Contents/Info.plist"));
    root.addIllustrator("Adobe Illustrator B", "25.0");
    root.addIllustrator("Adobe Illustrator C", "beta");

    IllustratorApp::getAppALL();

    EXPECT_EQ(illustratorVersions(), (QStringList{"", "beta", "25.0"}));
    // The entries appear in scan order A, B, C. Missing parts are left empty around the dot: ""
    // becomes "." and "beta", which has no minor part, becomes "beta.".
    EXPECT_EQ(IllustratorApp::AppVerAllMajorAndMinor, (QStringList{".", "25.0", "beta."}));
}

// Info.plist contents and the version they give.
struct PlistCase {
    const char* name;
    QByteArray bytes;
    QString version;
};

TEST_F(IllustratorCatalogue, VersionReaderTable)
{
    const QByteArray xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    QByteArray crlf = makePlist({{"Adobe Product Version", "25.3.1"}});
    crlf.replace("\n", "\r\n");
    QByteArray truncatedBinary = makePlist({{"Adobe Product Version", "25.3.1"}}, PlistFormat::Binary);
    // Removing the last 12 bytes cuts into the binary plist's trailer, which sits at the end of
    // the file.
    truncatedBinary.chop(12);
    QByteArray enormous =
        xmlHead + "\t<key>CFBundleVersion</key>\n\t<string>25.0</string>\n\t<key>Pad</key>\n\t<string>";
    // 5 MiB of padding makes the file larger than the size cap, so even its valid CFBundleVersion
    // is not read.
    enormous += QByteArray(5 * 1024 * 1024, 'x') + "</string>\n</dict>\n</plist>\n";

    // Adobe Product Version is preferred to CFBundleVersion. Only keys of the top-level dictionary
    // count, and a value counts only if it is a string.
    const QList<PlistCase> cases = {
        {"product version wins", makePlist({{"CFBundleVersion", "25.3.1.451"}, {"Adobe Product Version", "25.3.1"}}),
         "25.3.1"},
        {"bundle version alone", makePlist({{"CFBundleVersion", "24.0.1"}}), "24.0.1"},
        {"binary", makePlist({{"Adobe Product Version", "26.0"}}, PlistFormat::Binary), "26.0"},
        {"CRLF line ends", crlf, "25.3.1"},
        {"value on the key's line", xmlHead + "<key>CFBundleVersion</key><string>23.1</string></dict></plist>", "23.1"},
        {"product version not a string",
         xmlHead
             + "<key>Adobe Product Version</key><integer>25</integer>"
               "<key>CFBundleVersion</key><string>25.1</string></dict></plist>",
         "25.1"},
        // The value must hold at least one character: an empty one counts as missing.
        {"empty product version string", makePlist({{"Adobe Product Version", ""}, {"CFBundleVersion", "9"}}), "9"},
        {"both strings empty", makePlist({{"Adobe Product Version", ""}, {"CFBundleVersion", ""}}), ""},
        {"nested key only",
         xmlHead + "<key>Sub</key><dict><key>CFBundleVersion</key><string>1.0</string></dict></dict></plist>", ""},
        {"top level array", "<?xml version=\"1.0\"?><plist><array><string>25.0</string></array></plist>", ""},
        {"neither key", makePlist({{"CFBundleName", "Illustrator"}}), ""},
        {"garbage", QByteArray("\x00\xff\xfe garbage <key>", 16), ""},
        {"truncated binary", truncatedBinary, ""},
        {"bplist magic only", "bplist00", ""},
        {"empty file", "", ""},
        {"larger than the cap", enormous, ""},
    };
    // A single bundle serves every case; each case overwrites its Info.plist before reading.
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator X", "1.0");
    for (const PlistCase& c : cases) {
        writeInfoPlist(bundle, c.bytes);
        EXPECT_EQ(IllustratorApp::getAppFullVersion(FileRef(bundle)), c.version) << c.name;
    }
}

TEST_F(IllustratorCatalogue, VersionReaderReadsOnlyRegularFiles)
{
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator X", "25.0");
    const QByteArray plist = bundle + "/Contents/Info.plist";
    ASSERT_TRUE(QFile::remove(QFile::decodeName(plist)));
    // A FIFO with no writer would block a plain read for ever.
    ASSERT_EQ(::mkfifo(plist.constData(), 0600), 0);
    EXPECT_EQ(IllustratorApp::getAppFullVersion(FileRef(bundle)), "");
    ASSERT_TRUE(QFile::remove(QFile::decodeName(plist)));
    // A directory now stands where the plist file should be.
    mkdirs(plist);
    EXPECT_EQ(IllustratorApp::getAppFullVersion(FileRef(bundle)), "");
    // The last two reads use a null reference and a bundle that does not exist.
    EXPECT_EQ(IllustratorApp::getAppFullVersion(FileRef()), "");
    EXPECT_EQ(IllustratorApp::getAppFullVersion(FileRef(root.path() + "/gone.app")), "");
}

TEST_F(IllustratorCatalogue, InfoPlistsTooDeepOrTooSharedAreNotParsed)
{
    const PlistKeys keys{{"CFBundleVersion", "25.0"}};
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator X", "1.0");
    const QByteArray photoshop = root.addPhotoshop("Adobe Photoshop X", "Adobe Photoshop X.app", "1.0");
    auto versions = [&](const QByteArray& bytes) {
        writeInfoPlist(bundle, bytes);
        writeInfoPlist(photoshop, bytes);
        // Both readers parse the same bytes. The result "25.0|25.0" means both read the version,
        // and "|" means both gave empty.
        return IllustratorApp::getAppFullVersion(FileRef(bundle)) + QLatin1Char('|')
               + PhotoshopApp::getAppFullVersion(FileRef(photoshop));
    };
    // Nesting and values as real files have them are read.
    EXPECT_EQ(versions(makeNestedXmlPlist(keys, 20)), "25.0|25.0");
    EXPECT_EQ(versions(makeNestedBinaryPlist(keys, 20)), "25.0|25.0");
    // A writer may refer to one container more than once; a little of that is harmless.
    EXPECT_EQ(versions(makeNestedBinaryPlist(keys, 6, 2)), "25.0|25.0");
    // Nested far deeper than any real one (under the size cap).
    const QByteArray deepXml = makeNestedXmlPlist(keys, 12000);
    ASSERT_LT(deepXml.size(), platform::InfoPlist::kMaxBytes);
    // The file is under the size cap, yet depth alone makes both readers give up.
    EXPECT_EQ(versions(deepXml), "|");
    EXPECT_EQ(versions(makeNestedBinaryPlist(keys, 100000)), "|");
    // A few hundred bytes whose arrays each refer twice to the next: 2^20 copies for a parser that
    // copies what it meets, and a few more levels exhaust memory.
    const QByteArray shared = makeNestedBinaryPlist(keys, 20, 2);
    ASSERT_LT(shared.size(), 1000);
    EXPECT_EQ(versions(shared), "|");
}

// Installed versions (in scan order) and what the catalogue makes of them.
struct OrderCase {
    QStringList installed;
    QStringList order;
    // Both version fields use "-" when the lookup returns no app.
    QString newest; // "-" for none
    QString oldest; // "-" for none
};

TEST_F(IllustratorCatalogue, OrderNewestAndOldestTable)
{
    // Comparing as numbers also orders 9999 before 10000.1, where a text comparison would put it
    // after. The empty version sorts first and can be the oldest, but it is never the newest: {""}
    // gives no newest.
    const QList<OrderCase> cases = {
        // One decimal number first: 25.10 reads 25.1.
        {{"25.9", "25.10"}, {"25.10", "25.9"}, "25.9", "25.10"},
        // Equal numbers fall back to the fields: the newest is the really newest.
        {{"26.0.1", "26"}, {"26", "26.0.1"}, "26.0.1", "26"},
        {{"25.3.1", "25.3.0"}, {"25.3.0", "25.3.1"}, "25.3.1", "25.3.0"},
        {{"25.30", "25.3"}, {"25.3", "25.30"}, "25.30", "25.3"},
        {{"24.0", ""}, {"", "24.0"}, "24.0", ""},
        {{""}, {""}, "-", ""},
        {{}, {}, "-", "-"},
        {{"10000.1", "9999"}, {"9999", "10000.1"}, "10000.1", "9999"},
    };
    for (const OrderCase& c : cases) {
        // A fresh root for each case keeps bundles from earlier cases out of the scan.
        CatalogueFixtures::AppRoot fresh;
        fake.paths.root = fresh.path();
        int n = 0;
        for (const QString& v : c.installed)
            fresh.addIllustrator(QStringLiteral("Adobe Illustrator %1").arg(n++), v);
        IllustratorApp::getAppALL();
        const std::string label = c.installed.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(illustratorVersions(), c.order) << label;
        // Both lookups return a null pointer when nothing suitable is catalogued.
        const auto newest = IllustratorApp::getMaximumVerAppClass();
        const auto oldest = IllustratorApp::getMinimumVerAppClass();
        EXPECT_EQ(newest ? newest->version : QStringLiteral("-"), c.newest) << label;
        EXPECT_EQ(oldest ? oldest->version : QStringLiteral("-"), c.oldest) << label;
    }
}

TEST_F(IllustratorCatalogue, RunningTestAsksForTheBundlesMainExecutableOnly)
{
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    const FileRef ref(bundle);
    EXPECT_FALSE(IllustratorApp::IsAppBooted(ref));

    // Helpers, tools beside the main executable and anything else under the bundle do not count.
    fake.processes.running = {"/x",
                              "/",
                              "",
                              bundle + "/Contents/Helper",
                              bundle + "/Contents/MacOS/Sub/helper",
                              bundle + "/Contents/MacOS/Adobe Illustrator Helper",
                              bundle + "/Contents/Frameworks/Adobe Illustrator"};
    EXPECT_FALSE(IllustratorApp::IsAppBooted(ref));

    // This is the executable the bundle's Info.plist names, under Contents/MacOS.
    fake.processes.running.append(bundle + "/Contents/MacOS/Adobe Illustrator");
    EXPECT_TRUE(IllustratorApp::IsAppBooted(ref));

    // The main executable is the one the Info.plist names; a bundle that names none never runs.
    writeInfoPlist(bundle, makePlist({{"CFBundleExecutable", "Illustrator Next"}}));
    EXPECT_FALSE(IllustratorApp::IsAppBooted(ref));
    fake.processes.running.append(bundle + "/Contents/MacOS/Illustrator Next");
    EXPECT_TRUE(IllustratorApp::IsAppBooted(ref));
    // Without CFBundleExecutable, no running path can match, even one that matched before.
    writeInfoPlist(bundle, makePlist({{"Adobe Product Version", "25.3.1"}}));
    EXPECT_FALSE(IllustratorApp::IsAppBooted(ref));

    // A bundle that no longer exists is not running, and no process is looked at.
    fake.processes.calls = 0;
    EXPECT_FALSE(IllustratorApp::IsAppBooted(FileRef(root.path() + "/gone/Adobe Illustrator.app")));
    EXPECT_FALSE(IllustratorApp::IsAppBooted(FileRef()));
    EXPECT_EQ(fake.processes.calls, 0);
}

TEST_F(IllustratorCatalogue, RefreshAndOtherMajorRunning)
{
    EXPECT_FALSE(IllustratorApp::isOtherVerAppBooted("25.3.1")); // nothing installed
    install({"24.0", "25.0", "25.3.1", ""});
    const auto byVersion = [](const QString& v) {
        for (const auto& app : IllustratorApp::AppClassALL)
            if (app->version == v)
                return app;
        return IllustratorApp::AppClassPtr();
    };
    EXPECT_FALSE(IllustratorApp::isOtherVerAppBooted("25.3.1"));

    // isOtherVerAppBooted compares majors. With 25.0 running, "25.3.1" shares the major 25 and
    // gives false, while "24.0" differs and gives true.
    fake.processes.run(byVersion("25.0")->appPackege.nativePath());
    EXPECT_FALSE(IllustratorApp::isOtherVerAppBooted("25.3.1"));
    EXPECT_TRUE(IllustratorApp::isOtherVerAppBooted("24.0"));
    EXPECT_TRUE(IllustratorApp::isOtherVerAppBooted("")); // an empty major differs from every other
    // The flags are only changed by the refresh.
    EXPECT_FALSE(byVersion("25.0")->isbooted);
    IllustratorApp::getAppALLRefresh();
    EXPECT_TRUE(byVersion("25.0")->isbooted);
    EXPECT_FALSE(byVersion("24.0")->isbooted);

    fake.processes.running.clear();
    // Now only the empty-version bundle runs, so its major, which is empty, differs from 25.
    fake.processes.run(byVersion("")->appPackege.nativePath());
    EXPECT_TRUE(IllustratorApp::isOtherVerAppBooted("25.3.1"));
    EXPECT_FALSE(IllustratorApp::isOtherVerAppBooted(""));
    IllustratorApp::getAppALLRefresh();
    EXPECT_FALSE(byVersion("25.0")->isbooted);
    EXPECT_TRUE(byVersion("")->isbooted);
}

TEST_F(IllustratorCatalogue, MachStrFindsTheFirstMatch)
{
    const QString plist = QStringLiteral("<key>Adobe Product Version</key>\n\t<string>25.3.1</string>\n"
                                         "<key>CFBundleVersion</key>\n\t<string>25.3.1.451</string>\n");
    // The C++ "\\n" puts the two characters \n into the pattern, which the regex reads as a line
    // end.
    const QString key = QStringLiteral("Adobe Product Version</key>\\n.*?<string>.+?</string>");
    const QString value = QStringLiteral("(?<=<string>).+?(?=</string>)");
    // The last argument makes the match case-sensitive. With false, the lower-cased key still
    // matches.
    const QString m = IllustratorApp::MachStr(plist, key, 0, true);
    EXPECT_EQ(m, "Adobe Product Version</key>\n\t<string>25.3.1</string>");
    EXPECT_EQ(IllustratorApp::MachStr(m, value, 0, true), "25.3.1");
    EXPECT_EQ(IllustratorApp::MachStr(plist, key.toLower(), 0, true), "");
    EXPECT_FALSE(IllustratorApp::MachStr(plist, key.toLower(), 0, false).isEmpty());
    // "." does not cross a line end, and the start counts characters, not bytes.
    EXPECT_EQ(IllustratorApp::MachStr("a\nb", "a.b", 0, true), "");
    // The start index counts characters: é, é and 1 sit at 0 to 2. The search therefore begins at
    // '2', and \d+ matches just "2".
    EXPECT_EQ(IllustratorApp::MachStr(QStringLiteral("éé12 34"), "\\d+", 3, true), "2");
    EXPECT_EQ(IllustratorApp::MachStr("", "x", 0, true), "");
    EXPECT_EQ(IllustratorApp::MachStr("x", "", 0, true), "");
    EXPECT_TRUE(alerts.messages.isEmpty());

    // An invalid pattern returns empty and posts one message. The message starts with the
    // 14-character prefix "RegEx error: \n", and the size check shows error text follows it.
    EXPECT_EQ(IllustratorApp::MachStr("abc", "(", 0, true), "");
    ASSERT_EQ(alerts.messages.size(), 1);
    EXPECT_TRUE(alerts.messages.first().startsWith("RegEx error: \n")) << alerts.messages.first().toStdString();
    EXPECT_GT(alerts.messages.first().size(), 14);
}

} // namespace
