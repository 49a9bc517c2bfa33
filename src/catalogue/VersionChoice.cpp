/*
 * Computes the rows and button states that the info window shows for choosing a version, and
 * queues the chosen document. illustratorRows applies mayOpen to each installed version's major
 * number and preselects the row matching the created version. buttonsFor turns the selected row
 * into captions, sizes and the default button. queueDocument appends the document's path to the
 * version's list and adds a line to the shared log text.
 */
#include "catalogue/VersionChoice.h"

#include "analysis/FileInfo.h"
#include "catalogue/DefectVersions.h"
#include "foundation/Localized.h"
#include "foundation/TextHelpers.h"
#include "foundation/forPlefs.h"

namespace VersionChoice {

Options Options::fromPreferences()
{
    return Options{forPlefs::pAllowOpeningInHigherVersion, forPlefs::pAllowedToOpenInLowerVersion};
}

bool mayOpen(qint64 a, qint64 s, qint64 l, qint64 r, const Options& options)
{
    // For example, with created 24 and installed 25, the result is false with the higher option
    // off and true with it on.
    bool openable = options.higherVersions ? r >= a : r == a;
    // This range needs a saved version above 0 and holds only when saved ≤ installed ≤ created.
    // For example, with saved 22 and created 25, an installed 23 may open the document. A saved
    // value of 0 never enables anything here.
    if (options.lowerVersions && 0 < s && s <= a && s <= r && r <= a)
        openable = true;
    // For example, with created 10 and lowest installed 16, every installed version is openable,
    // whatever the options say.
    if (a < l)
        openable = true;
    return openable;
}

Rows<IllustratorRow> illustratorRows(const QString& created, const QString& saved,
                                     const QList<IllustratorApp::AppClassPtr>& installed,
                                     const QString& lowestInstalledVersion, const Options& options)
{
    const qint64 a = FileInfo::MajorNumber(created);
    const qint64 s = FileInfo::MajorNumber(saved);
    const qint64 l = FileInfo::MajorNumber(lowestInstalledVersion);
    Rows<IllustratorRow> result;
    for (const IllustratorApp::AppClassPtr& app : installed) {
        if (!app)
            continue;
        IllustratorRow row;
        row.app = app;
        if (IllustratorApp::IsWillBootApp(app->appPackege))
            row.status = Localized::kWillBoot();
        // Running is tested after will-boot, so a version that is both shows kBooted.
        if (app->isbooted)
            row.status = Localized::kBooted();
        row.openable = mayOpen(a, s, l, FileInfo::MajorNumber(app->version), options);
        // The loop has no break, so a later equal version replaces the selection. The index counts
        // rows, not installed entries, because null entries are skipped.
        if (TextHelpers::sameText(app->version, created))
            result.selected = int(result.rows.size());
        result.rows.append(row);
    }
    // A document of such a version is never opened without the user choosing one.
    if (result.selected != -1) {
        // The selected row's version equals the created text, ignoring letter case, so this
        // effectively looks up the created version.
        const DefectVersions::Entry* defect = DefectVersions::find(result.rows[result.selected].app->version);
        if (defect && defect->userChoosesVersion)
            result.selected = -1;
    }
    return result;
}

Rows<PhotoshopRow> photoshopRows(const QList<PhotoshopApp::AppClassPtr>& installed)
{
    Rows<PhotoshopRow> result;
    for (const PhotoshopApp::AppClassPtr& app : installed) {
        if (!app)
            continue;
        // Each running entry overwrites the selection, so the last running one wins.
        if (app->isbooted)
            result.selected = int(result.rows.size());
        result.rows.append(PhotoshopRow{app, app->isbooted ? Localized::kBooted() : QString()});
    }
    return result;
}

Buttons buttonsFor(const std::optional<Selection>& selected, bool ja, bool activateQuitButton)
{
    Buttons b;
    b.open.caption = Localized::kOpen();
    b.quit.caption = LocalizedMenu::kQuit();
    b.open.isDefault = true;
    if (!selected)
        return b;

    b.open.enabled = selected->openable;
    // Quit is enabled for both statuses, running and will-boot. Any other non-empty status would
    // keep the plain Quit caption.
    b.quit.enabled = !selected->status.isEmpty();
    const QString& name = selected->versionName;
    // The captions naming the version follow the flag, as their sizes do.
    const QString language = ja ? QStringLiteral("ja") : QStringLiteral("en");
    if (b.open.enabled) {
        b.open.caption = Localized::kOpenWith(language).arg(name);
        if (!ja)
            b.open.pixelSize = 12;
    }
    if (b.quit.enabled) {
        if (TextHelpers::sameText(selected->status, Localized::kBooted()))
            b.quit.caption = Localized::kQuitApp(language).arg(name);
        if (TextHelpers::sameText(selected->status, Localized::kWillBoot())) {
            b.quit.caption = Localized::kCancelBoot();
            if (ja)
                b.quit.pixelSize = 12;
        }
    }
    if (activateQuitButton) {
        // With the option on, exactly one of the two buttons is the default.
        b.open.isDefault = !b.quit.enabled;
        b.quit.isDefault = b.quit.enabled;
    }
    return b;
}

bool warnsOfOtherRunningVersion(const IllustratorApp::AppClassPtr& app)
{
    // The app is dereferenced, so it must not be null.
    return !IllustratorApp::IsAppBooted(app->appPackege) && IllustratorApp::isOtherVerAppBooted(app->version)
           && !IllustratorApp::IsWillBootApp(app->appPackege);
}

QString queueLogLine(const IllustratorApp::AppClass& app, const FileClass& record, const QDateTime& when)
{
    // QChar(10) ends the line with a line feed.
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" | Illustrator ")
           + FileInfo::VersionName(app.version) + QStringLiteral(" (") + app.version + QStringLiteral(") | ")
           + record.File.path() + QStringLiteral(" (created:") + record.Determine_Created + QStringLiteral(" saved:")
           + record.Determine_Saved + QStringLiteral(")") + QChar(10);
}

void queueDocument(const IllustratorApp::AppClassPtr& app, const FileClass& record, const QDateTime& when)
{
    // Nothing checks whether the path is already queued, so queueing it twice adds it twice.
    app->OpenFilePaths.append(record.File.nativePath());
    IllustratorApp::LogText += queueLogLine(*app, record, when);
}

} // namespace VersionChoice
