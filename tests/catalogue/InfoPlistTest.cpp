#include "CatalogueTestSupport.h"
#include "platform/linux/FileIconLoader.h"
#include "platform/InfoPlist.h"
#include "platform/linux/LinuxCatalogue.h"

#include <QFile>

using namespace CatalogueFixtures;
using platform::InfoPlist;
using platform::linux_impl::LinuxLauncher;

namespace {

QString withNul(const QString& before, const QString& after)
{
    return before + QChar(0) + after;
}

QByteArray xmlPlistAround(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>CFBundleExecutable</key>\n\t<string>Adobe Illustrator</string>\n"
           "\t<key>Adobe Product Version</key>\n\t<string>25.3.1</string>\n"
           + body + "</dict>\n</plist>\n";
}

struct HostilePlist {
    const char* name;
    QByteArray bytes;
};

// Each of these aborts the parser, or keeps it busy for seconds to minutes, when handed to it.
QList<HostilePlist> hostilePlists()
{
    const PlistKeys good{{"CFBundleExecutable", "Adobe Illustrator"}, {"Adobe Product Version", "25.3.1"}};
    auto plus = [&](const QString& key, const QString& value) { return good + PlistKeys{{key, value}}; };
    const QByteArray amp = "&amp;";
    return {
        {"NUL inside an XML string", makePlist(plus("CFBundleName", withNul("Illu", "strator")))},
        {"NUL inside an XML key", makePlist(plus(withNul("CFBundle", "Name"), "Illustrator"))},
        {"NUL inside a binary UTF-16 key", makeRawBinaryPlist(plus(withNul(QStringLiteral("\u3042"), "B"), "x"), true)},
        {"NUL inside a binary UTF-16 string",
         makeRawBinaryPlist(plus("CFBundleName", withNul(QStringLiteral("\u3042"), "y")), true)},
        {"NUL inside a binary ASCII key", makeRawBinaryPlist(plus(withNul("A", "B"), "x"), false)},
        {"NUL inside a binary ASCII string", makeRawBinaryPlist(plus("CFBundleName", withNul("x", "y")), false)},
        // The parser's time grows with the square of the entities.
        {"50,000 entities in a quarter megabyte",
         xmlPlistAround("\t<key>Copyright</key>\n\t<string>" + amp.repeated(50000) + "</string>\n")},
        {"800,000 entities in four megabytes",
         xmlPlistAround("\t<key>Copyright</key>\n\t<string>" + amp.repeated(800000) + "</string>\n")},
        {"20,000 elements",
         xmlPlistAround("\t<key>Many</key>\n\t<array>" + QByteArray("<true/>").repeated(20000) + "</array>\n")},
    };
}

class InfoPlistGuard : public CatalogueTest {};

TEST_F(InfoPlistGuard, HostileInfoPlistsReadAsUnreadableAndTheBundleIsStillCatalogued)
{
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    const QByteArray photoshop = root.addPhotoshop("Adobe Photoshop 2021", "Adobe Photoshop 2021.app", "22.0");
    for (const HostilePlist& c : hostilePlists()) {
        writeInfoPlist(bundle, c.bytes);
        writeInfoPlist(photoshop, c.bytes);
        EXPECT_FALSE(InfoPlist::read(bundle + "/Contents/Info.plist")) << c.name;

        IllustratorApp::getAppALL();
        PhotoshopApp::getAppALL();
        ASSERT_EQ(IllustratorApp::AppClassALL.size(), 1) << c.name;
        EXPECT_EQ(IllustratorApp::AppClassALL.first()->version, "") << c.name;
        ASSERT_EQ(PhotoshopApp::AppClassALL.size(), 1) << c.name;
        EXPECT_EQ(PhotoshopApp::AppClassALL.first()->version, "") << c.name;

        platform::LaunchResult::Failure failure = platform::LaunchResult::Failure::None;
        EXPECT_EQ(LinuxLauncher::bundleExecutable(bundle, &failure), "") << c.name;
        EXPECT_EQ(failure, platform::LaunchResult::Failure::NoProgram) << c.name;
    }
}

TEST_F(InfoPlistGuard, RealisticInfoPlistsAreStillRead)
{
    // A large application's Info.plist: a hundred document types, each a dictionary with arrays.
    QByteArray types = "\t<key>CFBundleDocumentTypes</key>\n\t<array>\n";
    for (int i = 0; i < 100; ++i) {
        types += "\t\t<dict>\n\t\t\t<key>CFBundleTypeExtensions</key>\n\t\t\t<array>\n\t\t\t\t<string>ext"
                 + QByteArray::number(i)
                 + "</string>\n\t\t\t</array>\n\t\t\t<key>CFBundleTypeName</key>\n"
                   "\t\t\t<string>Document type "
                 + QByteArray::number(i)
                 + " &amp; friends</string>\n"
                   "\t\t\t<key>CFBundleTypeRole</key>\n\t\t\t<string>Editor</string>\n"
                   "\t\t\t<key>LSItemContentTypes</key>\n\t\t\t<array>\n\t\t\t\t<string>com.example.type"
                 + QByteArray::number(i) + "</string>\n\t\t\t</array>\n\t\t</dict>\n";
    }
    types += "\t</array>\n";
    const QByteArray amp = "&amp;";
    const QByteArray manyEntities =
        xmlPlistAround("\t<key>NSHumanReadableCopyright</key>\n\t<string>" + amp.repeated(4000) + "</string>\n");
    PlistKeys japanese{{"CFBundleExecutable", "Adobe Illustrator"},
                       {"Adobe Product Version", "25.3.1"},
                       {"CFBundleName", QStringLiteral("イラストレーター")}};

    struct Readable {
        const char* name;
        QByteArray bytes;
        QByteArray key;
        QByteArray value;
    };
    const QList<Readable> cases = {
        {"many document types", xmlPlistAround(types), "Adobe Product Version", "25.3.1"},
        {"entities within bounds are decoded", manyEntities, "NSHumanReadableCopyright", QByteArray(4000, '&')},
        {"binary UTF-16 strings", makeRawBinaryPlist(japanese, true), "CFBundleName",
         QStringLiteral("イラストレーター").toUtf8()},
        {"binary one-byte strings", makeRawBinaryPlist(japanese.mid(0, 2), false), "Adobe Product Version", "25.3.1"},
    };
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    for (const Readable& c : cases) {
        writeInfoPlist(bundle, c.bytes);
        const std::optional<InfoPlist> plist = InfoPlist::read(bundle + "/Contents/Info.plist");
        ASSERT_TRUE(plist) << c.name;
        EXPECT_EQ(plist->string(c.key).value_or("-"), c.value) << c.name;
        EXPECT_EQ(plist->string("CFBundleExecutable").value_or("-"), "Adobe Illustrator") << c.name;
    }
    ASSERT_LT(xmlPlistAround(types).size(), InfoPlist::kMaxBytes);
}

TEST_F(InfoPlistGuard, EachInfoPlistIsParsedOncePerRun)
{
    const QByteArray v25 = root.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    const QByteArray v26 = root.addIllustrator("Adobe Illustrator 2022", "26.0");
    const QByteArray ps = root.addPhotoshop("Adobe Photoshop 2021", "Adobe Photoshop 2021.app", "22.0");
    installScript(v25, "Adobe Illustrator", "exit 0\n");
    // The real running test, launcher, quitter and icons: each reads the bundle's Info.plist.
    platform::linux_impl::LinuxProcessTable table;
    LinuxLauncher launcher;
    platform::linux_impl::LinuxBundleQuitter quitter;
    platform::FileIconLoader icons;
    platform::Services s = platform::services();
    s.processTable = &table;
    s.launcher = &launcher;
    s.bundleQuitter = &quitter;
    s.icons = &icons;
    platform::ScopedServices real(s);

    const quint64 before = InfoPlist::parseCount();
    IllustratorApp::getAppALL();
    PhotoshopApp::getAppALL();
    ASSERT_EQ(illustratorVersions(), (QStringList{"25.3.1", "26.0"}));
    EXPECT_EQ(InfoPlist::parseCount() - before, 3U);

    IllustratorApp::getAppALLRefresh();
    EXPECT_FALSE(IllustratorApp::isOtherVerAppBooted("24.0"));
    EXPECT_EQ(LinuxLauncher::bundleExecutable(v25), v25 + "/Contents/MacOS/Adobe Illustrator");
    EXPECT_EQ(quitter.quitBundle(v26), 0);
    EXPECT_EQ(IllustratorApp::getAppFullVersion(FileRef(v26)), "26.0");
    EXPECT_EQ(InfoPlist::parseCount() - before, 3U);

    // A changed file is read anew, even one rewritten at once with the same size.
    writeInfoPlist(v26, makePlist({{"CFBundleExecutable", "Adobe Illustrator"}, {"Adobe Product Version", "26.1"}}));
    EXPECT_EQ(IllustratorApp::getAppFullVersion(FileRef(v26)), "26.1");
    writeInfoPlist(v26, makePlist({{"CFBundleExecutable", "Adobe Illustrator"}, {"Adobe Product Version", "26.2"}}));
    EXPECT_EQ(IllustratorApp::getAppFullVersion(FileRef(v26)), "26.2");
    EXPECT_EQ(InfoPlist::parseCount() - before, 5U);
    Q_UNUSED(ps);
}

} // namespace
