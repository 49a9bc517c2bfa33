#include "catalogue/BubbleMessage.h"

#include "catalogue/DefectVersions.h"

std::optional<BubbleMessage> bubbleMessageFor(const QString& created, qint64 mode, bool ja)
{
    const auto message = [](const QString& first, const QString& second, quint32 rgb) {
        return BubbleMessage{first + QChar(13) + second, rgb};
    };

    if (const DefectVersions::Entry* defect = DefectVersions::find(created)) {
        const char* const* lines = ja ? defect->bubbleJapanese : defect->bubbleEnglish;
        return message(QString::fromUtf8(lines[0]), QString::fromUtf8(lines[1]), kBubbleDefectRed);
    }
    const quint32 grey = kBubbleReasonGrey;
    switch (mode) {
    case 2:
        return ja ? message(QStringLiteral("マイナーバージョンが一致している"),
                            QStringLiteral("Illustrator.app がありません"), grey)
                  : message(QStringLiteral("There is no Illustrator.app"),
                            QStringLiteral("with minor version matches"), grey);
    case 3:
        return ja ? message(QStringLiteral("同じメジャーバージョンの"),
                            QStringLiteral("Illustrator.app がありません"), grey)
                  : message(QStringLiteral("There is no Illustrator.app"),
                            QStringLiteral("with major version matches"), grey);
    case 4:
        return ja ? message(QStringLiteral("別バージョンの Illustrator.app が"),
                            QStringLiteral("起動しています"), grey)
                  : message(QStringLiteral("Another version of Illustrator.app"),
                            QStringLiteral("is already running"), grey);
    case 5:
        return ja ? message(QStringLiteral("正確なバージョン情報を"), QStringLiteral("検出できません"), grey)
                  : message(QStringLiteral("No accurate version info"), QStringLiteral("was detected"), grey);
    case 6:
        return ja ? message(QStringLiteral("バージョンダウン保存"), QStringLiteral("されています"), grey)
                  : message(QStringLiteral("This file has been saved"),
                            QStringLiteral("with the version down"), grey);
    case 10:
        return ja ? message(QStringLiteral("Illustrator ファイル"), QStringLiteral("ではありません"), grey)
                  : message(QStringLiteral("This file is"), QStringLiteral("NOT an Illustrator file"), grey);
    case 11:
        return ja ? message(QStringLiteral("読込サイズ制限により"),
                            QStringLiteral("検出できなかった情報があります"), grey)
                  : message(QStringLiteral("There is info that was not detected"),
                            QStringLiteral("due to limiting read size"), grey);
    default:
        return std::nullopt;
    }
}
