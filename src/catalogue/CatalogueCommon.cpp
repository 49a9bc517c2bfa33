/*
 * Shared catalogue helpers: folder listing, Info.plist version reading, the version order, the
 * running test, icons and launching a bundle. Each platform service is looked up through
 * platform::services(), and a missing one gives an empty, false or refused result instead of
 * failing. The running test can share one process snapshot through OneProcessReading; its depth
 * counter and snapshot are file-scope state.
 */
#include "catalogue/CatalogueCommon.h"

#include "foundation/Localized.h"
#include "foundation/TextHelpers.h"
#include "platform/FileSystem.h"
#include "platform/IconLoader.h"
#include "platform/InfoPlist.h"
#include "platform/Services.h"

#include "foundation/FileRef.h"

#include <QStringList>

#include <optional>

namespace catalogue_detail {

namespace {

// A field of a version read as a whole number: its leading digits, 0 without any. Compared as digit
// strings so that no field is too long to compare.
int compareFields(const QString& a, const QString& b)
{
    // Keeps the leading digit run and strips its leading zeros. So "007" and "7" compare equal,
    // and a field without digits becomes empty, which ranks as 0.
    auto digits = [](const QString& field) {
        qsizetype n = 0;
        while (n < field.size() && field.at(n) >= u'0' && field.at(n) <= u'9')
            ++n;
        QString d = field.left(n);
        qsizetype zeros = 0;
        while (zeros < d.size() && d.at(zeros) == u'0')
            ++zeros;
        return d.mid(zeros);
    };
    const QString x = digits(a);
    const QString y = digits(b);
    // Without leading zeros, the longer digit string is the larger number: "10" against "9" gives
    // sizes 2 and 1, so 1. Equal lengths compare character by character, which for digits is
    // numeric order.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return QString::compare(x, y);
}

} // namespace

QList<FileRef> listFolder(const FileRef& folder)
{
    if (folder.isNull())
        return {};
    std::optional<QList<QByteArray>> entries = platform::FileSystem::folderEntries(folder.nativePath());
    if (!entries)
        return {};
    QList<QByteArray>& names = *entries;
    std::sort(names.begin(), names.end());
    QList<FileRef> children;
    children.reserve(names.size());
    for (const QByteArray& name : names)
        children.append(folder.child(name));
    return children;
}

FileRef applicationsRoot()
{
    platform::Paths* paths = platform::services().paths;
    if (!paths)
        return {};
    return FileRef(paths->applicationsRoot());
}

QString readBundleVersion(const FileRef& bundle, bool emptyIsMissing)
{
    if (bundle.isNull())
        return {};
    const FileRef info = bundle.child(QByteArrayLiteral("Contents")).child(QByteArrayLiteral("Info.plist"));
    const std::optional<platform::InfoPlist> plist = platform::InfoPlist::read(info.nativePath());
    if (!plist)
        return {};
    const auto usable = [&](const std::optional<QByteArray>& v) { return v && !(emptyIsMissing && v->isEmpty()); };
    std::optional<QByteArray> version = plist->productVersion();
    if (!usable(version))
        version = plist->bundleVersion();
    if (!usable(version))
        return {};
    return QString::fromUtf8(*version);
}

bool versionLess(const QString& a, const QString& b)
{
    const double va = TextHelpers::leadingNumber(a);
    const double vb = TextHelpers::leadingNumber(b);
    // The leading number decides first. "25.3.1" against "25.10" reads 25.3 and 25.1, so 25.10
    // sorts first even though its second field is larger.
    if (va != vb)
        return va < vb;
    const QStringList fa = a.split(u'.');
    const QStringList fb = b.split(u'.');
    // Fields count only on a tie. The shorter list is padded with empty fields ranking 0, so
    // "25.3" and "25.3.0" compare equal and neither is less.
    const qsizetype n = std::max(fa.size(), fb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int c = compareFields(i < fa.size() ? fa.at(i) : QString(), i < fb.size() ? fb.at(i) : QString());
        if (c != 0)
            return c < 0;
    }
    return false;
}

namespace {

// The number of live OneProcessReading guards and the snapshot they share. Both are plain,
// non-atomic file-scope variables.
int readingDepth = 0;
std::unique_ptr<platform::ProcessTable::Snapshot> sharedReading;

} // namespace

OneProcessReading::OneProcessReading()
{
    ++readingDepth;
}

OneProcessReading::~OneProcessReading()
{
    // The outermost guard's end drops the snapshot, so the next guard takes a fresh reading
    // instead of reusing an old one.
    if (--readingDepth == 0)
        sharedReading.reset();
}

bool isBundleRunning(const FileRef& bundle)
{
    if (bundle.isNull() || !bundle.exists())
        return false;
    platform::ProcessTable* table = platform::services().processTable;
    if (!table)
        return false;
    // Only the bundle's own program counts: anything else under its folder, or under a tree the
    // bundle links to, is not this application.
    const QByteArray exe = platform::mainExecutablePath(bundle.nativePath());
    if (exe.isEmpty())
        return false;
    // With no guard alive, each test asks the process table directly. Inside a guard, the first
    // test takes the snapshot, and later tests reuse it, even for other bundles.
    if (readingDepth == 0)
        return table->runs(bundle.nativePath(), exe);
    if (!sharedReading)
        sharedReading = table->snapshot();
    return sharedReading->runs(bundle.nativePath(), exe);
}

QIcon smallIcon(const FileRef& bundle)
{
    platform::IconLoader* icons = platform::services().icons;
    if (!icons || bundle.isNull())
        return {};
    return icons->iconForFile(bundle.nativePath(), 16);
}

QString launchFailureText(const platform::LaunchResult& result)
{
    using Failure = platform::LaunchResult::Failure;
    switch (result.failure) {
    case Failure::NoProgram: return Localized::kMassage_LaunchNoProgram();
    case Failure::InvalidProgram: return Localized::kMassage_LaunchInvalidProgram();
    case Failure::ProgramMissing: return Localized::kMassage_LaunchProgramMissing();
    case Failure::NotExecutable: return Localized::kMassage_LaunchNotExecutable();
    case Failure::Stopped: return QString(); // a quit, which says nothing of its own
    // StartFailed and None fall through to the generic text with the launcher's detail.
    case Failure::StartFailed:
    case Failure::None: break;
    }
    return Localized::kMassage_LaunchFailed().arg(result.detail);
}

platform::LaunchResult launch(const FileRef& bundle, const QList<QByteArray>& paths,
                              const platform::Launcher::GoOn& goOn)
{
    // An empty list counts as a successful start before the bundle or the launcher is checked.
    if (paths.isEmpty())
        return platform::LaunchResult::started();
    platform::LaunchResult refused;
    if (bundle.isNull() || !bundle.exists()) {
        refused.error = Localized::kMassage_LaunchAppMissing();
        return refused;
    }
    platform::Launcher* launcher = platform::services().launcher;
    if (!launcher) {
        refused.error = Localized::kMassage_LaunchNoLauncher();
        return refused;
    }
    platform::LaunchResult result = launcher->openDocuments(bundle.nativePath(), paths, goOn);
    // The launcher's own message wins. Only a failure without one gets the text for its kind,
    // which is empty for Stopped.
    if (!result.ok && result.error.isEmpty())
        result.error = launchFailureText(result);
    return result;
}

} // namespace catalogue_detail
