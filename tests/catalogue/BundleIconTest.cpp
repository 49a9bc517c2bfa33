/*
 * Checks that GetIconImage::GetIcon and the application catalogue show a bundle's own picture,
 * named by CFBundleIconFile and read from Contents/Resources, and otherwise the icon theme's
 * application picture. TestIconTheme builds a throwaway theme with a green application picture and
 * a yellow folder, and restores Qt's theme settings when destroyed. Each BundleIcon fixture holds
 * one theme for the length of a test. Results are judged by the colour of the picture's centre
 * pixel within a tolerance, so the test tells which source was drawn without comparing bytes.
 */
#include "CatalogueTestSupport.h"
#include "foundation/gui/GetIconImage.h"
#include "platform/linux/FileIconLoader.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace CatalogueFixtures;

namespace {

// Four clearly different colours, so one centre pixel identifies the source of a picture.
const QColor kBundleRed(200, 20, 20);
const QColor kBundleBlue(20, 40, 200);
const QColor kThemeGreen(20, 160, 40);
const QColor kFolderYellow(230, 200, 20);

// An icon theme of this test's own: a green application picture and a yellow folder.
class TestIconTheme {
public:
    // The current search paths and name are saved before they are changed, so the destructor can
    // put them back.
    TestIconTheme()
    {
        savedPaths_ = QIcon::themeSearchPaths();
        savedName_ = QIcon::themeName();
        const QString base = dir_.path() + QStringLiteral("/vorn-test");
        QDir().mkpath(base + QStringLiteral("/16x16/mimetypes"));
        QDir().mkpath(base + QStringLiteral("/16x16/places"));
        // index.theme declares both folders as fixed 16-pixel directories, the only size the theme
        // provides.
        write(base + QStringLiteral("/index.theme"),
              "[Icon Theme]\nName=vorn-test\nDirectories=16x16/mimetypes,16x16/places\n\n"
              "[16x16/mimetypes]\nSize=16\nType=Fixed\n\n[16x16/places]\nSize=16\nType=Fixed\n");
        write(base + QStringLiteral("/16x16/mimetypes/application-x-executable.png"), makePng(kThemeGreen, 16));
        write(base + QStringLiteral("/16x16/places/folder.png"), makePng(kFolderYellow, 16));
        QIcon::setThemeSearchPaths({dir_.path()});
        QIcon::setThemeName(QStringLiteral("vorn-test"));
    }
    ~TestIconTheme()
    {
        QIcon::setThemeSearchPaths(savedPaths_);
        QIcon::setThemeName(savedName_);
    }

private:
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QTemporaryDir dir_;
    QStringList savedPaths_;
    QString savedName_;
};

// The colour in the middle of the picture drawn at that many pixels.
QColor middle(const QIcon& icon, int pixels)
{
    // Drawn at device pixel ratio 1, so the image is pixels × pixels. A null image yields an
    // invalid QColor, which near rejects.
    const QImage image = icon.pixmap(QSize(pixels, pixels), 1.0).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// A difference under 12 per channel still counts as a match. An invalid colour never matches.
bool near(const QColor& a, const QColor& b)
{
    return a.isValid() && std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
           && std::abs(a.blue() - b.blue()) < 12;
}

class BundleIcon : public CatalogueTest {
protected:
    // A member is built after the CatalogueTest base, so the theme is in place for the whole test
    // body.
    TestIconTheme theme;
};

struct IconCase {
    const char* name;
    QString iconFile; // CFBundleIconFile; empty for none
    QString resource; // file written in Contents/Resources; empty for none
    // With a resource name but no bytes, the test makes a FIFO in place of the file.
    QByteArray bytes; // its content; empty: a FIFO
    bool own;         // the bundle's icon is shown (else the theme's application picture)
};

TEST_F(BundleIcon, BundlesShowTheirOwnIconOrTheThemesApplicationPicture)
{
    const QByteArray icns = makeIcns(kBundleRed);
    const QList<IconCase> cases = {
        {"name without extension", "AI", "AI.icns", icns, true},
        {"name with extension", "AI.icns", "AI.icns", icns, true},
        {"a PNG", "AppIcon.png", "AppIcon.png", makePng(kBundleRed, 64), true},
        {"a PNG under the .icns name", "AI", "AI.icns", makePng(kBundleRed, 32), true},
        {"no icon named", "", "AI.icns", icns, false},
        {"the named file is missing", "Missing", "AI.icns", icns, false},
        {"a path out of the bundle", "../../../../outside.icns", "", {}, false},
        {"not a picture", "AI", "AI.icns", "icns but not really", false},
        {"a FIFO", "AI", "AI.icns", {}, false},
    };
    // What the path out of the bundle would reach.
    QFile outside(QString::fromUtf8(root.path()) + QStringLiteral("/outside.icns"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write(icns);
    outside.close();

    int n = 0;
    for (const IconCase& c : cases) {
        PlistKeys keys{{"CFBundleExecutable", "Adobe Illustrator"}, {"Adobe Product Version", "25.0"}};
        if (!c.iconFile.isEmpty())
            keys.append({"CFBundleIconFile", c.iconFile});
        // Each case gets its own numbered folder, so no bundle sees another case's resources.
        const QByteArray bundle =
            root.addBundle(QStringLiteral("Adobe Illustrator %1").arg(n++), "Adobe Illustrator.app", keys);
        if (!c.resource.isEmpty() && !c.bytes.isEmpty()) {
            writeResource(bundle, c.resource, c.bytes);
        } else if (!c.resource.isEmpty()) {
            QDir().mkpath(QFile::decodeName(bundle + "/Contents/Resources"));
            ASSERT_EQ(::mkfifo((bundle + "/Contents/Resources/" + c.resource.toUtf8()).constData(), 0600), 0);
        }
        const QIcon icon = GetIconImage::GetIcon(FileRef(bundle), 16);
        // Both sizes are offered whichever picture was chosen, and both are checked for colour.
        EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}})) << c.name;
        const QColor seen = middle(icon, 16);
        EXPECT_TRUE(near(seen, c.own ? kBundleRed : kThemeGreen)) << c.name << " " << seen.name().toStdString();
        EXPECT_TRUE(near(middle(icon, 32), c.own ? kBundleRed : kThemeGreen)) << c.name;
    }
}

TEST_F(BundleIcon, TheCatalogueKeepsEachBundlesOwnIcon)
{
    // The real icon loader is installed in the services for this test.
    platform::FileIconLoader icons;
    platform::Services s = platform::services();
    s.icons = &icons;
    platform::ScopedServices real(s);
    const QByteArray illustrator =
        root.addBundle("Adobe Illustrator 2021", "Adobe Illustrator.app",
                       {{"Adobe Product Version", "25.3.1"}, {"CFBundleIconFile", "ai"}}, PlistFormat::Binary);
    writeResource(illustrator, "ai.icns", makeIcns(kBundleRed));
    const QByteArray photoshop = root.addBundle("Adobe Photoshop 2021", "Adobe Photoshop 2021.app",
                                                {{"CFBundleVersion", "22.0"}, {"CFBundleIconFile", "PS.icns"}});
    writeResource(photoshop, "PS.icns", makeIcns(kBundleBlue));
    root.addIllustrator("Adobe Illustrator 2020", "24.0"); // no icon of its own

    IllustratorApp::getAppALL();
    PhotoshopApp::getAppALL();

    // Index 0 is the 2020 bundle, which has no icon and so shows the theme green. Index 1 is
    // 25.3.1, whose binary plist still yields its red icon.
    ASSERT_EQ(illustratorVersions(), (QStringList{"24.0", "25.3.1"}));
    EXPECT_TRUE(near(middle(IllustratorApp::AppClassALL[0]->icon, 16), kThemeGreen));
    EXPECT_TRUE(near(middle(IllustratorApp::AppClassALL[1]->icon, 16), kBundleRed));
    ASSERT_EQ(PhotoshopApp::AppClassALL.size(), 1);
    EXPECT_TRUE(near(middle(PhotoshopApp::AppClassALL[0]->icon, 32), kBundleBlue));
    // A plain folder keeps the folder picture.
    EXPECT_TRUE(near(middle(GetIconImage::GetIcon(FileRef(root.path()), 16), 16), kFolderYellow));
}

} // namespace
