#include "catalogue/IllustratorApp.h"

#include "foundation/AlertRouting.h"
#include "foundation/BundleResources.h"
#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "platform/Catalogue.h"
#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "platform/Services.h"

#include <QDir>

namespace IllustratorApp {

namespace {

// The first of the two names that exists in folder; none when neither does.
FileRef firstExisting(const FileRef& folder, const char* first, const char* second)
{
    const FileRef a = folder.child(QByteArray(first));
    if (a.exists())
        return a;
    const FileRef b = folder.child(QByteArray(second));
    if (b.exists())
        return b;
    return {};
}

// Removes a left-over file or folder at path.
void removeItem(const FileRef& item)
{
    if (item.isDirectory() && !item.isSymLink())
        QDir(item.path()).removeRecursively();
    else
        platform::FileSystem::removeFile(item.nativePath());
}

} // namespace

// A notice that only tells: where nobody can answer it, it is said on standard error and the start
// goes on.
void ShowAlertWillIconCopy()
{
    AlertRouting::Showing note;
    note.icon = platform::AlertIcon::Note;
    AlertRouting::tell({Localized::kMassage_ImportIcons(), Localized::kMassage_ImportIcons_Explanation()}, note);
}

void getIconFile()
{
    if (AppClassALL.isEmpty())
        return;
    const AppClassPtr newest = getMaximumVerAppClass();
    if (!newest)
        return;
    const FileRef resources =
        newest->appPackege.child(QByteArrayLiteral("Contents")).child(QByteArrayLiteral("Resources"));
    const FileRef src1 = firstExisting(resources, "ai_ai_primary.icns", "AI_File_Icon.icns");
    if (src1.isNull())
        return;
    const FileRef src2 = firstExisting(resources, "ai_eps.icns", "AI_EPSFile_Icon.icns");
    if (src2.isNull())
        return;

    ShowAlertWillIconCopy();

    platform::Paths* paths = platform::services().paths;
    const QString dataDir = paths ? paths->dataDir() : QString();
    const FileRef destination = dataDir.isEmpty() ? FileRef() : FileRef::fromPath(dataDir);
    bool imported = false;
    if (!destination.isNull() && QDir().mkpath(destination.path()) && destination.isDirectory()) {
        const FileRef dst1 = destination.child(QByteArray(kImportedAiIconName));
        const FileRef dst2 = destination.child(QByteArray(kImportedEpsIconName));
        // Both icons are written beside the old ones first; the old ones are replaced only once both
        // new ones exist, so a failed import leaves the previous icons in place.
        const FileRef new1 = destination.child(QByteArray(kImportedAiIconName) + ".new");
        const FileRef new2 = destination.child(QByteArray(kImportedEpsIconName) + ".new");
        removeItem(new1);
        removeItem(new2);
        const bool copied1 = Globals::CopyFileOrFolder(src1, new1);
        const bool copied2 = Globals::CopyFileOrFolder(src2, new2);
        bool written = copied1 && copied2 && new1.isRegularFile() && new2.isRegularFile();
        if (!written) {
            removeItem(new1);
            removeItem(new2);
            written = copyFile(src1, new1, src2, new2).isEmpty() && new1.isRegularFile() && new2.isRegularFile();
        }
        if (written) {
            written = platform::FileCopy::replace(new1.nativePath(), dst1.nativePath()).isEmpty()
                      && platform::FileCopy::replace(new2.nativePath(), dst2.nativePath()).isEmpty();
        }
        removeItem(new1);
        removeItem(new2);
        imported = written && dst1.isRegularFile() && dst2.isRegularFile();
    }

    if (imported)
        forPlefs::pAppIconVersion = newest->version;
    else
        AlertRouting::tell({Localized::kMassage_Unable_to_import_ai_icon(), Localized::kMassage_put_VornAi()});
}

} // namespace IllustratorApp
