/*
 * Tests the GUI helpers: widths of multi-line text, conversion of a packed integer color to an
 * opaque QColor, and icons for alerts, files and folders. Each icon test compares availableSizes()
 * with twoSizes, so an icon must hold exactly the requested edge and its double, in that order. A
 * missing path or an empty FileRef gives a null icon, both through GetIconImage and directly
 * through platform::FileIconLoader.
 */
#include "foundation/FileRef.h"
#include "foundation/Globals.h"
#include "foundation/gui/GetIconImage.h"
#include "platform/linux/FileIconLoader.h"
#include "foundation/gui/forNSColor.h"

#include <QFile>
#include <QFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Expected availableSizes() of an icon asked for at edge n: n×n first, then 2n×2n. For example, 16
// gives 16×16 and 32×32. QList compares element by element, so a reversed order also fails.
QList<QSize> twoSizes(int n)
{
    return {QSize(n, n), QSize(2 * n, 2 * n)};
}

TEST(TextWidth, TheWidestLineOfAMultiLineText)
{
    QFont font;
    font.setPointSize(12);
    const double a = Globals::textWidth("a", font);
    const double ab = Globals::textWidth("ab", font);
    const double aaaa = Globals::textWidth("aaaa", font);
    // Ends the test when the default font measures nothing, so the comparisons below are never
    // made between zero widths.
    ASSERT_GT(a, 0) << "no font to measure with";
    EXPECT_GT(ab, a);
    // Each separator, \r, \n or \r\n, splits the text, and the widest line gives the result. The
    // trailing \r\n on the last case adds nothing, and an empty QString measures 0.
    EXPECT_DOUBLE_EQ(Globals::textWidth("aaaa\rb", font), aaaa);
    EXPECT_DOUBLE_EQ(Globals::textWidth("b\naaaa", font), aaaa);
    EXPECT_DOUBLE_EQ(Globals::textWidth("b\r\naaaa\r\n", font), aaaa);
    EXPECT_EQ(Globals::textWidth(QString(), font), 0);
}

TEST(ColorToNSColor, OpaqueWhateverTheAlphaByte)
{
    // Only the low three bytes carry the color: 0xB2 gives red 178, 0x00 gives green 0 and 0x02
    // gives blue 2. The top byte, 0x00, 0x80 or 0xFF, leaves alpha at 255.
    const QColor c = forNSColor::ColorToNSColor(0x00B20002);
    EXPECT_EQ(c, QColor(178, 0, 2, 255));
    EXPECT_EQ(forNSColor::ColorToNSColor(0x80B20002), QColor(178, 0, 2, 255));
    EXPECT_EQ(forNSColor::ColorToNSColor(0xFF414141).alpha(), 255);
    EXPECT_NEAR(c.redF(), 178 / 255.0, 1e-6);
}

TEST(GetIconImage, AlertIconsCarryTwoResolutions)
{
    for (int n : {16, 32}) {
        const QIcon caution = GetIconImage::GetAlertCautionIcon(n);
        const QIcon stop = GetIconImage::GetAlertStopIcon(n);
        EXPECT_EQ(caution.availableSizes(), twoSizes(n));
        EXPECT_EQ(stop.availableSizes(), twoSizes(n));
        // The two alert kinds must draw different images at the same edge, not one shared picture.
        EXPECT_NE(caution.pixmap(n).toImage(), stop.pixmap(n).toImage());
    }
}

TEST(GetIconImage, FileFolderAndMissingItem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is created empty; only its existence and its name are used below.
    QFile file(dir.filePath("doc.ai"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const QIcon fileIcon = GetIconImage::GetIcon(FileRef::fromPath(file.fileName()), 16);
    EXPECT_EQ(fileIcon.availableSizes(), twoSizes(16));
    // The folder uses edge 46, not a power of two, so the icon must hold 46×46 and 92×92.
    const QIcon folderIcon = GetIconImage::GetIcon(FileRef::fromPath(dir.path()), 46);
    EXPECT_EQ(folderIcon.availableSizes(), twoSizes(46));

    // A path that does not exist and an empty FileRef both yield a null QIcon rather than a
    // placeholder.
    EXPECT_TRUE(GetIconImage::GetIcon(FileRef::fromPath(dir.filePath("missing.ai")), 16).isNull());
    EXPECT_TRUE(GetIconImage::GetIcon(FileRef(), 16).isNull());

    platform::FileIconLoader loader;
    // The loader takes the path as local 8-bit bytes from QFile::encodeName and must yield the
    // same two sizes as GetIconImage.
    EXPECT_EQ(loader.iconForFile(QFile::encodeName(file.fileName()), 16).availableSizes(), twoSizes(16));
    EXPECT_TRUE(loader.iconForFile(QFile::encodeName(dir.filePath("missing.ai")), 16).isNull());
}

} // namespace
