// What the info window's bubble says for a document, and on which colour.
#include "catalogue/BubbleMessage.h"

#include <gtest/gtest.h>

namespace {

// Colours are packed as 0xRRGGBB, the form compared with message->rgb.
constexpr quint32 kRed = 0xB20002;  // 178, 0, 2
constexpr quint32 kGrey = 0x414141; // 65, 65, 65

// The bubble's two lines are joined by a carriage return (code 13).
QString lines(const char* first, const char* second)
{
    return QString::fromUtf8(first) + QChar(13) + QString::fromUtf8(second);
}

TEST(BubbleMessage, TextAndColourPerDocumentInBothLanguages)
{
    // colour 0 marks a case with no bubble, and its texts are then left empty.
    struct Case {
        const char* created;
        qint64 mode;
        QString english;
        QString japanese;
        quint32 colour; // 0: no bubble
    };
    // Version warnings win over the mode: "22.0.0" gives red at mode 11, while "24.0.0" at mode 11
    // gets the grey read-limit text. Only exact versions warn: "22.0.1" at mode 0 gives nothing,
    // and "21.0.3" at mode 2 falls through to the grey mode text. Modes 5 and 10 take an empty
    // version.
    const Case cases[] = {
        {"22.0.0", 0, lines("This file is saved in CC 2018 (22.0.0).", "Please handle this carefully."),
         lines("このファイルは CC 2018（22.0.0）で保存されています。", "慎重な取り扱いが必要です。"), kRed},
        {"22.0.0", 11, lines("This file is saved in CC 2018 (22.0.0).", "Please handle this carefully."),
         lines("このファイルは CC 2018（22.0.0）で保存されています。", "慎重な取り扱いが必要です。"), kRed},
        {"25.3.1", 4, lines("This file is saved in 2021 (25.3.1).", "Please handle this carefully."),
         lines("このファイルは 2021（25.3.1）で保存されています。", "慎重な取り扱いが必要です。"), kRed},
        {"21.0.1", 4, lines("This file is saved in CC 2017 (21.0.1).", "Beware the garbled of spot color name."),
         lines("このファイルは CC 2017（21.0.1）で保存されています。", "特色名の文字化けに注意が必要です。"), kRed},
        {"21.0.0", 0, lines("This file is saved in CC 2017 (21.0.0).", "Beware the garbled of spot color name."),
         lines("このファイルは CC 2017（21.0.0）で保存されています。", "特色名の文字化けに注意が必要です。"), kRed},
        {"24.0.0", 2, lines("There is no Illustrator.app", "with minor version matches"),
         lines("マイナーバージョンが一致している", "Illustrator.app がありません"), kGrey},
        {"24.0.0", 3, lines("There is no Illustrator.app", "with major version matches"),
         lines("同じメジャーバージョンの", "Illustrator.app がありません"), kGrey},
        {"24.0.0", 4, lines("Another version of Illustrator.app", "is already running"),
         lines("別バージョンの Illustrator.app が", "起動しています"), kGrey},
        {"", 5, lines("No accurate version info", "was detected"), lines("正確なバージョン情報を", "検出できません"),
         kGrey},
        {"24.0.0", 6, lines("This file has been saved", "with the version down"),
         lines("バージョンダウン保存", "されています"), kGrey},
        {"", 10, lines("This file is", "NOT an Illustrator file"), lines("Illustrator ファイル", "ではありません"),
         kGrey},
        {"24.0.0", 11, lines("There is info that was not detected", "due to limiting read size"),
         lines("読込サイズ制限により", "検出できなかった情報があります"), kGrey},
        {"24.0.0", 0, {}, {}, {}},
        {"24.0.0", 1, {}, {}, {}},
        {"24.0.0", 7, {}, {}, {}},
        {"24.0.0", 12, {}, {}, {}},
        {"22.0.1", 0, {}, {}, {}},
        {"21.0.3", 2, lines("There is no Illustrator.app", "with minor version matches"),
         lines("マイナーバージョンが一致している", "Illustrator.app がありません"), kGrey},
    };
    for (const Case& c : cases) {
        for (bool ja : {false, true}) {
            // Each failure is tagged with the version, the mode and the language.
            SCOPED_TRACE(testing::Message() << c.created << " mode " << c.mode << (ja ? " ja" : " en"));
            const auto message = bubbleMessageFor(QString::fromUtf8(c.created), c.mode,
                                                  ja ? QStringLiteral("ja") : QStringLiteral("en"));
            // Skips the text checks, which only apply when a bubble is expected.
            if (c.colour == 0) {
                EXPECT_FALSE(message.has_value());
                continue;
            }
            // ASSERT returns from the test on failure, so the dereferences below never touch an
            // empty optional.
            ASSERT_TRUE(message.has_value());
            EXPECT_EQ(message->text, ja ? c.japanese : c.english);
            EXPECT_EQ(message->rgb, c.colour);
        }
    }
}

} // namespace
