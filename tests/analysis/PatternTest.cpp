/*
 * Tests RegExMatchStr and the Window helpers. A match must be the first hit, with CR, LF and CRLF
 * each ending a line and letter case ignored, and bytes that are not UTF-8 must pass through
 * unchanged. A bad pattern must give an empty result and exactly one message to the alert sink.
 * Window::cleaned must trim before dropping ill-formed UTF-8, and firstLine must skip empty lines.
 */
#include "analysis/FileInfo.h"
#include "analysis/ScanSession.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace FileInfo;

TEST(RegExMatchStr, FirstMatchWithTheAnalysisOptions)
{
    struct Case {
        QByteArray source, pattern, match;
    };
    // The "\r\n\r\nsecond" case shows that ^ matches after each line end. In "Drawing.a-i" the
    // hyphen breaks the run between the dot and the end, so there is no match.
    const Case cases[] = {
        // CR, LF and CRLF each end a line.
        {"24.0.0\r%%For: x", "^.+$", "24.0.0"},
        {"24.0.0\n%%For: x", "^.+$", "24.0.0"},
        {"24.0.0\r\n%%For: x", "^.+$", "24.0.0"},
        {"\r\n\r\nsecond", "^.+$", "second"},
        // Letter case is ignored.
        {"adobe ILLUSTRATOR(R) 8.0", "Illustrator[^ ]* [.\\d]+", "ILLUSTRATOR(R) 8.0"},
        {"Adobe Illustrator(R) 17.0", "[.\\d]+$", "17.0"},
        {"Adobe Illustrator 24.0 (Macintosh)</xmp:CreatorTool>", "^.+?(?=<)", "Adobe Illustrator 24.0 (Macintosh)"},
        {"<a\r\nvalue<b", "^.+?(?=<)", "value"},
        {"Drawing.ai.bak", "\\.[a-zA-Z0-9]+$", ".bak"},
        {"Drawing.a-i", "\\.[a-zA-Z0-9]+$", ""},
        {"32 34 2E 30 20 41", "^.+?(?= 20)", "32 34 2E 30"},
        // Bytes that are not UTF-8 are matched as they are.
        {"\xFF\xFE value", "^.+$", "\xFF\xFE value"},
        {"", "^.+$", ""},
        {"text", "", ""},
        {"no digits", "[.\\d]+$", ""},
    };
    // Each failing case prints its source and pattern.
    for (const Case& c : cases)
        EXPECT_EQ(RegExMatchStr(c.source, c.pattern), c.match)
            << c.source.toStdString() << " / " << c.pattern.toStdString();
}

TEST(RegExMatchStr, QStringFormMatchesTheBytes)
{
    // Non-ASCII text ahead of the match must not shift it, so the QString form answers as the
    // bytes do.
    EXPECT_EQ(RegExMatchStr(QStringLiteral("Ärger 12.5"), QStringLiteral("[.\\d]+$")), QStringLiteral("12.5"));
    EXPECT_EQ(RegExMatchStr(QStringLiteral("ÄÖÜ\rnext"), QStringLiteral("^.+$")), QStringLiteral("ÄÖÜ"));
}

TEST(RegExMatchStr, BadPatternShowsTheEngineMessageAndGivesEmpty)
{
    // The fake sink is installed as the alert sink through ScopedServices, so RegExMatchStr's
    // message can be counted.
    fakes::FakeAlertSink alerts;
    platform::Services services;
    services.alerts = &alerts;
    platform::ScopedServices scoped(services);

    EXPECT_TRUE(RegExMatchStr(QByteArrayLiteral("abc"), QByteArrayLiteral("a(b")).isEmpty());
    ASSERT_EQ(alerts.messages.size(), 1);
    EXPECT_FALSE(alerts.messages.first().isEmpty());
    EXPECT_FALSE(alerts.messages.first().startsWith(QStringLiteral("RegEx"))); // the message alone
    // The bad pattern's text goes to messages, not to alerts.
    EXPECT_TRUE(alerts.alerts.isEmpty());

    // A fixed pattern never reaches the box.
    EXPECT_EQ(RegExMatchStr(QByteArrayLiteral("abc"), QByteArrayLiteral("b")), QByteArrayLiteral("b"));
    // Still one message: a valid pattern adds none.
    EXPECT_EQ(alerts.messages.size(), 1);
}

TEST(Window, CleaningTrimsFirstThenDropsInvalidUtf8)
{
    struct Case {
        QByteArray window, cleaned;
    };
    // The overlong, surrogate and above-U+10FFFF cases are expected to lose every byte of their
    // sequence, keeping only the "x" after it.
    const Case cases[] = {
        {" \t24.0.0\r\n", "24.0.0"},
        {"\r\n\r\n", ""},
        {"A\xFF"
         "B",
         "AB"},
        {"\xE2\x82\xAC 1", "\xE2\x82\xAC 1"}, // a whole sequence stays
        {"\xE2\x82"
         "A",
         "A"}, // a cut sequence goes
        {"\xC0\xAF"
         "x",
         "x"}, // overlong
        {"\xED\xA0\x80"
         "x",
         "x"}, // surrogate
        {"\xF4\x90\x80\x80"
         "x",
         "x"},                                          // above U+10FFFF
        {"\xFF value \xFF", " value "},                 // trimming came first
        {QByteArray("a\0b", 3), QByteArray("a\0b", 3)}, // NUL is text
    };
    // Failures print the window as hex, since it may hold bytes that are not text.
    for (const Case& c : cases)
        EXPECT_EQ(Window::cleaned(c.window), c.cleaned) << c.window.toHex().toStdString();
}

TEST(Window, FirstLineIsTheFirstLineWithACharacter)
{
    // A lone CR ends a line too, and an empty text gives a null array.
    EXPECT_EQ(Window::firstLine("24.0.0\r%%For"), QByteArrayLiteral("24.0.0"));
    EXPECT_EQ(Window::firstLine("\r\n%%For: (x) ()"), QByteArrayLiteral("%%For: (x) ()"));
    EXPECT_EQ(Window::firstLine(""), QByteArray());
}
