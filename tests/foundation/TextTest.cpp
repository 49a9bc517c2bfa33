/*
 * Table tests of MyGlobal::GetSizeString, of the TextHelpers functions for comparing, number
 * parsing, version fields, shell escaping and display, and of FileRef path handling over native
 * bytes.
 */
#include "foundation/FileRef.h"
#include "foundation/MyGlobal.h"
#include "foundation/TextHelpers.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Negative values and NaN give "- error -", and anything below 1 byte gives "0 byte". Units step
// by 1000 and are chosen on the raw count: 999999 stays in KB and rounds to "1000.00 KB".
// Fractions drop the leading zero, so 500 gives ".50 KB", and GB is the top unit, so 1.5e12 gives
// "1500.00 GB".
TEST(GetSizeString, Table)
{
    const struct {
        double bytes;
        const char* text;
    } rows[] = {
        {-1, "- error -"},
        {-1e12, "- error -"},
        {0, "0 byte"},
        {0.4, "0 byte"},
        {1, ".00 KB"},
        {500, ".50 KB"},
        {999, "1.00 KB"},
        {123456, "123.46 KB"},
        {999999, "1000.00 KB"},
        {1000000, "1.00 MB"},
        {2500000, "2.50 MB"},
        {999999999, "1000.00 MB"},
        {1000000000, "1.00 GB"},
        {1500000000000, "1500.00 GB"},
        {std::numeric_limits<double>::quiet_NaN(), "- error -"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(MyGlobal::GetSizeString(row.bytes, QLocale::c()), QString::fromLatin1(row.text)) << row.bytes;
}

// The German locale swaps in its decimal comma, and "1000,00" shows that no thousands separator is
// added.
TEST(GetSizeString, UsesTheUsersDecimalMarkWithoutGrouping)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(MyGlobal::GetSizeString(500, german), ",50 KB");
    EXPECT_EQ(MyGlobal::GetSizeString(999999, german), "1000,00 KB");
    EXPECT_EQ(MyGlobal::GetSizeString(1500000000000, german), "1500,00 GB");
}

TEST(TextHelpers, ComparisonsIgnoreCase)
{
    using namespace TextHelpers;
    // A trailing space makes the texts differ; only letter case is ignored, and that includes
    // non-ASCII letters.
    EXPECT_TRUE(sameText("Adobe Illustrator", "adobe ILLUSTRATOR"));
    EXPECT_FALSE(sameText("Adobe Illustrator", "Adobe Illustrator "));
    EXPECT_TRUE(containsText("/Applications/Adobe Illustrator 2021", "ADOBE illustrator"));
    EXPECT_TRUE(startsWithText("Adobe Photoshop 2022.app", "adobe photoshop"));
    EXPECT_TRUE(endsWithText("Adobe Photoshop 2022.APP", ".app"));
    EXPECT_TRUE(sameText(QString::fromUtf8("Ä"), QString::fromUtf8("ä")));
}

// Digits are read from the start, with at most one ".". So "25.3.1" gives 25.3, and "25.10" gives
// 25.1, read as a decimal rather than a version. A leading sign or space gives 0. truncatedNumber
// keeps the integer part, so ".5" gives 0, and it clamps an overflow to the largest qint64.
TEST(TextHelpers, LeadingNumber)
{
    const struct {
        const char* text;
        double number;
        qint64 truncated;
    } rows[] = {
        {"25.3.1", 25.3, 25}, {"25.10", 25.1, 25}, {"17", 17, 17}, {"", 0, 0},
        {"x25", 0, 0},        {"25x.1", 25, 25},   {".5", 0.5, 0}, {"25.", 25, 25},
        {".", 0, 0},          {"-3", 0, 0},        {" 7", 0, 0},   {"24.0 (64-bit)", 24, 24},
    };
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(TextHelpers::leadingNumber(QString::fromLatin1(row.text)), row.number) << row.text;
        // The QByteArray overload must agree with the QString one on every row.
        EXPECT_DOUBLE_EQ(TextHelpers::leadingNumber(QByteArray(row.text)), row.number) << row.text;
        EXPECT_EQ(TextHelpers::truncatedNumber(QString::fromLatin1(row.text)), row.truncated) << row.text;
    }
    EXPECT_EQ(TextHelpers::truncatedNumber(QStringLiteral("99999999999999999999999")),
              std::numeric_limits<qint64>::max());
}

// versionMajor is the text before the first ".", and versionMinor is the text between the first
// and second. So ".4." gives an empty major and a minor of "4".
TEST(TextHelpers, VersionFields)
{
    const struct {
        const char* version;
        const char* major;
        const char* minor;
    } rows[] = {{"25.3.1", "25", "3"}, {"25", "25", ""}, {"25.3", "25", "3"}, {"", "", ""}, {".4.", "", "4"}};
    for (const auto& row : rows) {
        EXPECT_EQ(TextHelpers::versionMajor(QString::fromLatin1(row.version)), QString::fromLatin1(row.major));
        EXPECT_EQ(TextHelpers::versionMinor(QString::fromLatin1(row.version)), QString::fromLatin1(row.minor));
    }
}

// Spaces and shell metacharacters get a backslash, and a newline is wrapped in single quotes. The
// characters in the last row, and non-ASCII letters, pass through unchanged.
TEST(TextHelpers, ShellEscaping)
{
    const struct {
        const char* path;
        const char* escaped;
    } rows[] = {
        {"/Applications/Adobe Illustrator 2021/Adobe Illustrator.app",
         "/Applications/Adobe\\ Illustrator\\ 2021/Adobe\\ Illustrator.app"},
        {"/tmp/a'b\"c$d`e\\f", "/tmp/a\\'b\\\"c\\$d\\`e\\\\f"},
        {"/tmp/(x)&;|<>*?[]{}!#~=", "/tmp/\\(x\\)\\&\\;\\|\\<\\>\\*\\?\\[\\]\\{\\}\\!\\#\\~\\="},
        {"/tmp/a\nb", "/tmp/a'\n'b"},
        {"/tmp/plain_name-1.2,3:4@5+6%7.ai", "/tmp/plain_name-1.2,3:4@5+6%7.ai"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TextHelpers::shellEscaped(QString::fromLatin1(row.path)), QString::fromLatin1(row.escaped))
            << row.path;
    EXPECT_EQ(TextHelpers::shellEscaped(QString::fromUtf8("/書類/図 1.ai")), QString::fromUtf8("/書類/図\\ 1.ai"));
}

TEST(TextHelpers, CarriageReturnsShowAsLineBreaks)
{
    // A lone \r and a \r\n pair both become \n, so "\r\r" gives two breaks.
    EXPECT_EQ(TextHelpers::forDisplay(QStringLiteral("one\rtwo")), "one\ntwo");
    EXPECT_EQ(TextHelpers::forDisplay(QStringLiteral("one\r\ntwo\nthree")), "one\ntwo\nthree");
    EXPECT_EQ(TextHelpers::forDisplay(QStringLiteral("\r\r")), "\n\n");
}

TEST(FileRef, PathsNamesAndParents)
{
    // A trailing slash is dropped. The parent of "/tmp" is "/", and "/" itself has a null parent.
    const FileRef file(QByteArrayLiteral("/tmp/dir/name.ai/"));
    EXPECT_EQ(file.nativePath(), "/tmp/dir/name.ai");
    EXPECT_EQ(file.name(), "name.ai");
    EXPECT_EQ(file.parent().nativePath(), "/tmp/dir");
    EXPECT_EQ(FileRef(QByteArrayLiteral("/tmp")).parent().nativePath(), "/");
    EXPECT_TRUE(FileRef(QByteArrayLiteral("/")).parent().isNull());
    EXPECT_EQ(FileRef(QByteArrayLiteral("/")).child(QStringLiteral("x")).nativePath(), "/x");
    EXPECT_TRUE(FileRef().isNull());
    EXPECT_FALSE(FileRef().exists());
    EXPECT_EQ(FileRef().length(), -1);
    // A name that is not UTF-8 keeps its bytes.
    const FileRef odd(QByteArrayLiteral("/tmp/\xff\xfe.ai"));
    EXPECT_EQ(odd.nativeName(), QByteArray("\xff\xfe.ai"));
    // The name bytes are kept without decoding, so going to the parent and back gives an equal
    // FileRef. fromPath stores the path as UTF-8 bytes.
    EXPECT_EQ(odd.parent().child(odd.nativeName()), odd);
    EXPECT_EQ(FileRef::fromPath(QString::fromUtf8("/tmp/図.ai")).nativePath(), QByteArray("/tmp/\xe5\x9b\xb3.ai"));
}

} // namespace
