#include "shell/ShellTexts.h"

namespace ShellTexts {

namespace {
const QString CR = QStringLiteral("\r");
}

Alert defect2200(bool japanese)
{
    if (japanese)
        return {QStringLiteral("危険！") + CR + QStringLiteral("Illustrator CC 2018 v22.0.0 が") + CR
                    + QStringLiteral("インストールされています"),
                QStringLiteral("v22.0.0 には深刻なバグがあります。") + CR
                    + QStringLiteral("すぐにアップデートしてください。")};
    return {QStringLiteral("Danger!") + CR + QStringLiteral("Illustrator CC 2018 v22.0.0 is installed"),
            QStringLiteral("There is a serious bug in v22.0.0.") + CR + QStringLiteral("Please update it now.")};
}

Alert defect2100(bool japanese, const QString& v)
{
    if (japanese)
        return {QStringLiteral("危険！") + CR + QStringLiteral("Illustrator CC 2017 v") + v + QStringLiteral(" が") + CR
                    + QStringLiteral("インストールされています"),
                QStringLiteral("v") + v + QStringLiteral(" には特色名の文字化けを誘発する不具合があります。") + CR
                    + QStringLiteral("すぐにアップデートしてください。")};
    return {QStringLiteral("Danger!") + CR + QStringLiteral("Illustrator CC 2017 v") + v + QStringLiteral(" is installed"),
            QStringLiteral("There is a problem which causes garbled characters of spot color name in v") + v
                + QStringLiteral(". Please update it now.")};
}

Alert defect2531(bool japanese)
{
    if (japanese)
        return {QStringLiteral("危険！") + CR + QStringLiteral("Illustrator CC 2021 v25.3.1 が") + CR
                    + QStringLiteral("インストールされています"),
                QStringLiteral("v25.3.1 には深刻なバグがあります。") + CR
                    + QStringLiteral("このバージョンを使わないでください。")};
    return {QStringLiteral("Danger!") + CR + QStringLiteral("Illustrator CC 2021 v25.3.1 is installed"),
            QStringLiteral("There is serious bugs in v25.3.1.") + CR + QStringLiteral("Please do not use this version.")};
}

Alert launchFailed(bool japanese, const QString& version, const QString& bundleName, const QString& reason,
                   int documentCount)
{
    const QString name = version.isEmpty() ? bundleName : bundleName + QStringLiteral(" (") + version + u')';
    if (japanese)
        return {name + QStringLiteral(" を起動できませんでした。"),
                reason + CR + QString::number(documentCount) + QStringLiteral(" 個の書類は開かれていません。")};
    return {QStringLiteral("Could not start ") + name + u'.',
            reason + CR
                + (documentCount == 1 ? QStringLiteral("1 document was not opened.")
                                      : QString::number(documentCount) + QStringLiteral(" documents were not opened."))};
}

Alert unexpectedError(bool japanese, const QString& document, const QString& what)
{
    const QString detail = what.isEmpty() ? QStringLiteral("?") : what;
    if (japanese) {
        if (document.isEmpty())
            return {QStringLiteral("予期しないエラーが発生しました。"), detail};
        return {QStringLiteral("書類 “") + document + QStringLiteral("” を処理できませんでした。"),
                detail + CR + QStringLiteral("残りの書類の処理を続けます。")};
    }
    if (document.isEmpty())
        return {QStringLiteral("An unexpected error occurred."), detail};
    return {QStringLiteral("The document “") + document + QStringLiteral("” could not be handled."),
            detail + CR + QStringLiteral("The other documents are handled as usual.")};
}

QString aboutVersionLine(bool japanese, const QString& version, qint64 buildNumber)
{
    const QString numbers = version + QStringLiteral(" (") + QString::number(buildNumber) + u')';
    return (japanese ? QStringLiteral("バージョン ") : QStringLiteral("Version ")) + numbers;
}

QString idleHint(bool japanese)
{
    if (japanese)
        return QStringLiteral("Illustrator や EPS の書類をここにドロップするか、Vorn Ai で開いてください。"
                              "書類は作成したバージョンの Illustrator で開かれます。");
    return QStringLiteral("Drop Illustrator or EPS documents here, or open them with Vorn Ai. "
                          "Each one opens in the Illustrator version that created it.");
}

} // namespace ShellTexts
