/*
 * Builds each alert's title and body, and the shell's labels, from catalogue texts in the
 * requested language, filling their placeholders with paths, versions and counts. Bodies with two
 * parts are joined with a carriage return. The runtime-folder notice turns each refusal into a
 * sentence through one helper, then picks one of three texts depending on which of the named and
 * fallback folders were refused.
 */
#include "shell/ShellTexts.h"

#include "foundation/Localized.h"

#include <QDir>

namespace ShellTexts {

namespace {

const QString CR = QStringLiteral("\r");

// Gives an empty string for NotRefused; runtimeFolderNotice only calls it for a refusal whose
// refused() is true, so the sentence it gets is the one for the actual reason.
QString whyNotUsed(const platform::RuntimeFolderRefusal& refusal, const QString& language)
{
    using Why = platform::RuntimeFolderRefusal::Why;
    switch (refusal.why) {
    case Why::CannotBeMade: return Localized::kMassage_RuntimeFolder_CannotBeMade(language).arg(refusal.systemReason);
    case Why::Link: return Localized::kMassage_RuntimeFolder_Link(language);
    case Why::NotAFolder: return Localized::kMassage_RuntimeFolder_NotAFolder(language);
    case Why::SomeoneElses:
        return Localized::kMassage_RuntimeFolder_SomeoneElses(language).arg(refusal.owner, refusal.user);
    case Why::NotPrivate:
        // The mode is written in octal with at least three digits, zero-filled, behind a leading
        // 0: a mode of 493 gives "0755", and 63 gives "077", then "0077".
        return Localized::kMassage_RuntimeFolder_NotPrivate(language).arg(
            QStringLiteral("0%1").arg(refusal.mode, 3, 8, QLatin1Char('0')));
    case Why::NotRefused: break;
    }
    return QString();
}

} // namespace

Alert defect2200(const QString& language)
{
    return {Localized::kMassage_Defect2200(language), Localized::kMassage_Defect2200_Explanation(language)};
}

// Each defect alert pairs a short title with its explanation; this one fills the version into
// both.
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
    // Without a version the bundle name stands alone; a bundle "App" with version "2.1" is named
    // "App (2.1)".
    const QString name = version.isEmpty() ? bundleName : bundleName + QStringLiteral(" (") + version + u')';
    // Exactly one document takes the singular text; any other count, zero included, is filled into
    // the plural text.
    const QString notOpened =
        documentCount == 1 ? Localized::kMassage_OneDocumentNotOpened(language)
                           : Localized::kMassage_DocumentsNotOpened(language).arg(QString::number(documentCount));
    return {Localized::kMassage_CouldNotStart(language).arg(name), reason + CR + notOpened};
}

Alert unexpectedError(const QString& document, const QString& what, const QString& language)
{
    // An empty description becomes "?", so the alert's body is never blank.
    const QString detail = what.isEmpty() ? QStringLiteral("?") : what;
    if (document.isEmpty())
        return {Localized::kMassage_UnexpectedError(language), detail};
    return {Localized::kMassage_DocumentNotHandled(language).arg(document),
            detail + CR + Localized::kMassage_OtherDocumentsGoOn(language)};
}

Alert preferencesNotSaved(const QString& file, const platform::SettingsStore::Failure& failure, const QString& language)
{
    using Cause = platform::SettingsStore::Cause;
    // The reason names the path the failure reports, when it has one, or else the preferences file
    // itself, with native separators.
    const QString at = QDir::toNativeSeparators(failure.path.isEmpty() ? file : failure.path);
    const auto systemReason = [&] {
        return failure.detail.isEmpty() ? Localized::kMassage_PrefsUnknownReason(language)
                                        : Localized::kMassage_PrefsSystemReason(language).arg(failure.detail);
    };
    QString reason;
    switch (failure.cause) {
    case Cause::NotARegularFile: reason = Localized::kMassage_PrefsNotAFile(language).arg(at); break;
    case Cause::TooLarge: reason = Localized::kMassage_PrefsTooLarge(language).arg(at); break;
    case Cause::LockInUse: reason = Localized::kMassage_PrefsLockInUse(language).arg(at); break;
    case Cause::NoPermission: reason = Localized::kMassage_PrefsNoPermission(language); break;
    case Cause::ReadOnlyDisk: reason = Localized::kMassage_PrefsReadOnlyDisk(language); break;
    case Cause::DiskFull: reason = Localized::kMassage_PrefsDiskFull(language); break;
    case Cause::NotAFolder: reason = Localized::kMassage_PrefsNotAFolder(language); break;
    // Other and None both fall back to the system's detail, or to an unknown-reason text when that
    // detail is empty.
    case Cause::Other:
    case Cause::None: reason = systemReason(); break;
    case Cause::SavedButNotSynced:
        // The new file is in place and is read next time: nothing is lost but by a power failure now.
        return {Localized::kMassage_PrefsSavedNotSynced(language).arg(QDir::toNativeSeparators(file)),
                systemReason() + CR + Localized::kMassage_PrefsMayBeUndone(language)};
    }
    return {Localized::kMassage_PrefsNotSaved(language).arg(QDir::toNativeSeparators(file)),
            reason + CR + Localized::kMassage_PrefsChangesLost(language)};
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

QString runtimeFolderNotice(const platform::RuntimeFolderChoice& choice, const QString& language)
{
    // Each a single call, so that a "%1" inside a folder's name is not filled in.
    const QString named = QDir::toNativeSeparators(choice.named);
    const QString fallback = QDir::toNativeSeparators(choice.fallback);
    // With no folder named by XDG_RUNTIME_DIR, the only thing worth saying is that the fallback
    // folder is unusable.
    if (choice.named.isEmpty()) {
        if (!choice.fallbackRefusal.refused())
            return QString();
        return Localized::kMassage_RuntimeFolderFallbackUnusable(language).arg(
            fallback, whyNotUsed(choice.fallbackRefusal, language));
    }
    // A named folder that is used needs no notice, whatever the fallback's state.
    if (!choice.namedRefusal.refused())
        return QString();
    // The named folder is refused: say which folder is used instead, or, when the fallback is
    // refused too, that none can be used, giving both reasons.
    if (!choice.fallbackRefusal.refused())
        return Localized::kMassage_RuntimeFolderNotUsed(language).arg(named, whyNotUsed(choice.namedRefusal, language),
                                                                      fallback);
    return Localized::kMassage_RuntimeFolderNoneUsable(language).arg(
        named, whyNotUsed(choice.namedRefusal, language), fallback, whyNotUsed(choice.fallbackRefusal, language));
}

} // namespace ShellTexts
