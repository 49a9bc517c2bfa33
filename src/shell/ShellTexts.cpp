#include "shell/ShellTexts.h"

#include "foundation/Localized.h"

namespace ShellTexts {

namespace {
const QString CR = QStringLiteral("\r");
} // namespace

Alert defect2200(const QString& language)
{
    return {Localized::kMassage_Defect2200(language), Localized::kMassage_Defect2200_Explanation(language)};
}

Alert defect2100(const QString& version, const QString& language)
{
    return {Localized::kMassage_Defect2100(language).arg(version),
            Localized::kMassage_Defect2100_Explanation(language).arg(version)};
}

Alert defect2531(const QString& language)
{
    return {Localized::kMassage_Defect2531(language), Localized::kMassage_Defect2531_Explanation(language)};
}

Alert launchFailed(const QString& version, const QString& bundleName, const QString& reason, int documentCount,
                   const QString& language)
{
    const QString name = version.isEmpty() ? bundleName : bundleName + QStringLiteral(" (") + version + u')';
    const QString notOpened =
        documentCount == 1 ? Localized::kMassage_OneDocumentNotOpened(language)
                           : Localized::kMassage_DocumentsNotOpened(language).arg(QString::number(documentCount));
    return {Localized::kMassage_CouldNotStart(language).arg(name), reason + CR + notOpened};
}

Alert unexpectedError(const QString& document, const QString& what, const QString& language)
{
    const QString detail = what.isEmpty() ? QStringLiteral("?") : what;
    if (document.isEmpty())
        return {Localized::kMassage_UnexpectedError(language), detail};
    return {Localized::kMassage_DocumentNotHandled(language).arg(document),
            detail + CR + Localized::kMassage_OtherDocumentsGoOn(language)};
}

QString aboutVersionLine(const QString& version, qint64 buildNumber, const QString& language)
{
    // One call, so that a "%2" inside the version is not filled in.
    return Localized::kLabel_AboutVersion(language).arg(version, QString::number(buildNumber));
}

QString idleHint(const QString& language)
{
    return Localized::kIdleHint(language);
}

} // namespace ShellTexts
