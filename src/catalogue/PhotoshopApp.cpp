/*
 * Builds the shared list of installed Photoshop bundles by scanning the applications root two
 * levels deep, giving each entry its cleaned version, running flag and small icon, and then
 * sorting the list by version. The refresh only re-tests the running flags of entries already in
 * the list, so it changes nothing until getAppALL has filled it. Display names come from each
 * bundle's parent folder, and starting a bundle is handed to the catalogue helpers.
 */
#include "catalogue/PhotoshopApp.h"

#include "catalogue/CatalogueCommon.h"
#include "foundation/RegEx.h"
#include "foundation/TextHelpers.h"

namespace PhotoshopApp {

QList<AppClassPtr> AppClassALL;

void getAppALL()
{
    AppClassALL.clear();
    // This object is held for the whole scan, so every IsAppBooted call below runs while it
    // exists.
    const catalogue_detail::OneProcessReading processes;
    const FileRef root = catalogue_detail::applicationsRoot();
    for (const FileRef& folder : catalogue_detail::listFolder(root)) {
        // A folder is entered only if its name matches and it is a directory, so a plain file with
        // a matching name is skipped.
        if (!TextHelpers::containsText(folder.name(), QStringLiteral("Adobe Photoshop")) || !folder.isDirectory())
            continue;
        for (const FileRef& bundle : catalogue_detail::listFolder(folder)) {
            const QString name = bundle.name();
            if (!TextHelpers::startsWithText(name, QStringLiteral("Adobe Photoshop"))
                || !TextHelpers::endsWithText(name, QStringLiteral(".app")) || !bundle.exists())
                continue;
            auto app = std::make_shared<AppClass>();
            app->appPackege = bundle;
            app->version = cleanVersion(getAppFullVersion(bundle));
            app->isbooted = IsAppBooted(bundle);
            app->icon = catalogue_detail::smallIcon(bundle);
            AppClassALL.append(app);
        }
    }
    // Sorting happens once, after every bundle has been appended, so the final order does not
    // depend on the order in which folders are listed.
    catalogue_detail::sortByVersion(AppClassALL);
}

void getAppALLRefresh()
{
    // Only the existing entries are touched here: bundles installed or removed since the last scan
    // are not picked up.
    const catalogue_detail::OneProcessReading processes;
    for (const AppClassPtr& app : std::as_const(AppClassALL))
        app->isbooted = IsAppBooted(app->appPackege);
}

QString getAppFullVersion(const FileRef& bundle)
{
    if (bundle.isNull() || !bundle.exists())
        return {};
    return catalogue_detail::readBundleVersion(bundle);
}

bool IsAppBooted(const FileRef& bundle)
{
    return catalogue_detail::isBundleRunning(bundle);
}

QString getAppName(const AppClassPtr& entry)
{
    if (!entry)
        return {};
    QString name = entry->appPackege.parent().name();
    const QString prefix = QStringLiteral("Adobe Photoshop ");
    // Only the first occurrence is removed, wherever it stands: "Adobe Photoshop CC 2019" gives
    // "CC 2019", and a folder name without the prefix comes back whole.
    const qsizetype at = name.indexOf(prefix, 0, Qt::CaseInsensitive);
    if (at >= 0)
        name.remove(at, prefix.size());
    return name;
}

platform::LaunchResult OpenWith(const FileRef& bundle, const QList<QByteArray>& paths)
{
    return catalogue_detail::launch(bundle, paths);
}

QString cleanVersion(const QString& version)
{
    return forRegExMBSGeneral::RegExMBS_ReplaceAll(version, QStringLiteral("x.+"), QString(), false);
}

} // namespace PhotoshopApp
