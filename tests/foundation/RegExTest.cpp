/*
 * Tests forRegExMBSGeneral::RegExMBS_ReplaceAll, which replaces every match in a QString and
 * reports pattern errors as an alert. It also tests PcreRegex, which compiles a pattern with
 * options and then searches or replaces over raw bytes. The ReplaceAll tests install ScopedFakes,
 * so alerts and bring-to-front calls can be counted.
 */
#include "foundation/RegEx.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace {

// An empty pattern gives an empty result rather than the text, while "(?:)" matches the empty
// string at each position. Matching is case-sensitive unless caseLess is set, and multi-line
// anchors are on.
TEST(RegExReplaceAll, Table)
{
    fakes::ScopedFakes fakes;
    const struct {
        const char* text;
        const char* pattern;
        const char* replacement;
        bool caseLess;
        const char* result;
    } rows[] = {
        {"1.2x34", "x.+", "", false, "1.2"},
        {"", "x.+", "", false, ""},
        {"1.2x34", "", "", false, ""},
        {"1.2.3x", "x.+", "", false, "1.2.3x"},
        {"1.2X3", "x.+", "", false, "1.2X3"},
        {"1.2X3", "x.+", "", true, "1.2"},
        {"1x2\n3x4", "x.+", "", false, "1\n3"}, // "." stops at a line end
        {"1x2\r3x4", "x.+", "", false, "1\r3"},
        {"1x2\r\n3x4", "x.+", "", false, "1\r\n3"},
        {"a\nb", "^", ">", false, ">a\n>b"},       // multi-line anchors
        {"abc", "x*", "-", false, "-a-b-c-"},      // empty matches advance
        {"a$b", "\\$", "$1\\0", false, "a$1\\0b"}, // the replacement is taken literally
        {"ab ab", "(?<=a)b", "B", false, "aB aB"}, // lookbehind
        {"<a><b>", "<.+?>", "", false, ""},        // lazy quantifier
    };
    for (const auto& row : rows) {
        EXPECT_EQ(forRegExMBSGeneral::RegExMBS_ReplaceAll(QString::fromUtf8(row.text), QString::fromUtf8(row.pattern),
                                                          QString::fromUtf8(row.replacement), row.caseLess),
                  QString::fromUtf8(row.result))
            << row.text << " / " << row.pattern;
    }
    // None of the valid patterns raises an alert.
    EXPECT_TRUE(fakes.alerts.messages.isEmpty());
}

// Matches and replacements work on whole characters: "(?:)" inserts three bars around two CJK
// characters, and caseless matching folds ä with Ä.
TEST(RegExReplaceAll, NonAsciiTextStaysWhole)
{
    fakes::ScopedFakes fakes;
    EXPECT_EQ(forRegExMBSGeneral::RegExMBS_ReplaceAll(QString::fromUtf8("版x数"), "x.+", "", false),
              QString::fromUtf8("版"));
    EXPECT_EQ(forRegExMBSGeneral::RegExMBS_ReplaceAll(QString::fromUtf8("äÄ"), QString::fromUtf8("ä"), "o", true),
              QString::fromUtf8("oo"));
    EXPECT_EQ(forRegExMBSGeneral::RegExMBS_ReplaceAll(QString::fromUtf8("日本"), "", "", false), QString());
    EXPECT_EQ(forRegExMBSGeneral::RegExMBS_ReplaceAll(QString::fromUtf8("日本"), "(?:)", "|", false),
              QString::fromUtf8("|日|本|"));
}

// An unbalanced "(" returns the text unchanged and raises one alert, whose text goes beyond the
// "RegEx Error: \n" prefix. The application is not brought to the front.
TEST(RegExReplaceAll, ABadPatternIsReportedAndLeavesTheText)
{
    fakes::ScopedFakes fakes;
    EXPECT_EQ(forRegExMBSGeneral::RegExMBS_ReplaceAll("1.2x34", "(", "", false), "1.2x34");
    ASSERT_EQ(fakes.alerts.messages.size(), 1);
    EXPECT_TRUE(fakes.alerts.messages.first().startsWith("RegEx Error: \n"));
    EXPECT_GT(fakes.alerts.messages.first().size(), QString("RegEx Error: \n").size());
    EXPECT_EQ(fakes.app.bringToFrontCount, 0);
}

// The namespace globals r and rOptions keep the engine and options of the last call. A new engine
// is made each call, and multiline is set even when only caseless was asked for.
TEST(RegExReplaceAll, EveryCallMakesANewEngine)
{
    fakes::ScopedFakes fakes;
    forRegExMBSGeneral::RegExMBS_ReplaceAll("a", "a", "", false);
    const auto first = forRegExMBSGeneral::r;
    forRegExMBSGeneral::RegExMBS_ReplaceAll("a", "a", "", true);
    EXPECT_NE(forRegExMBSGeneral::r, first);
    EXPECT_TRUE(forRegExMBSGeneral::rOptions.caseless);
    EXPECT_TRUE(forRegExMBSGeneral::rOptions.multiline);
}

TEST(PcreRegex, SearchesRawBytes)
{
    PcreRegex regex;
    ASSERT_TRUE(regex.compile("%%Creator: ?(.*)$", PcreRegex::Options{}));
    // The length of 43 is given explicitly, so the embedded \x00 does not end the data; the \xff
    // before it checks that bytes which are not UTF-8 are searched.
    const QByteArray data("\xff\x00%!PS\r%%Creator: Adobe Illustrator(R) 24.0\r%%End", 43);
    qsizetype start = -1, end = -1;
    ASSERT_TRUE(regex.firstMatch(data.constData(), data.size(), 0, &start, &end));
    EXPECT_EQ(data.mid(start, end - start), "%%Creator: Adobe Illustrator(R) 24.0");
    // Searching again from one byte past the match start finds no second match.
    EXPECT_FALSE(regex.firstMatch(data.constData(), data.size(), start + 1, &start, &end));
    // The QByteArray overload returns an empty array when nothing matches.
    EXPECT_EQ(regex.firstMatch(QByteArray("nothing here")), QByteArray());

    PcreRegex bad;
    EXPECT_FALSE(bad.compile("a)", PcreRegex::Options{}));
    EXPECT_FALSE(bad.isValid());
    EXPECT_FALSE(bad.errorMessage().isEmpty());
    // replaceAll on a pattern that failed to compile returns the input unchanged.
    EXPECT_EQ(bad.replaceAll("a)", "x"), "a)");
}

TEST(PcreRegex, LongSubjectsDoNotExhaustTheMatcher)
{
    PcreRegex regex;
    ASSERT_TRUE(regex.compile("(a|b)*c", PcreRegex::Options{}));
    // 500000 pairs of "ab" plus "c" make a 1000001-byte subject. The starred alternation must
    // match all of it, from 0 to its size, without failing.
    const QByteArray subject = QByteArray("ab").repeated(500000) + "c";
    qsizetype start = -1, end = -1;
    ASSERT_TRUE(regex.firstMatch(subject.constData(), subject.size(), 0, &start, &end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, subject.size());
}

TEST(PcreRegex, CaseAndLineEndOptions)
{
    PcreRegex::Options options;
    options.caseless = true;
    options.lineEnds = PcreRegex::LineEnds::AnyCrLf;
    PcreRegex regex;
    ASSERT_TRUE(regex.compile("^b$", options));
    EXPECT_EQ(regex.firstMatch(QByteArray("a\rB\r\nc")), "B");
    // With AnyCrLf, a lone \r and a \r\n pair each end one line. The \r\n\r\n therefore makes one
    // empty line, which "^b$" cannot match, and only "b" is replaced.
    EXPECT_EQ(regex.replaceAll(QByteArray("a\r\n\r\nb"), "-"), "a\r\n\r\n-");
}

} // namespace
