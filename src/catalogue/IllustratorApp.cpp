/*
 * Builds the installed Illustrator catalogue into file-scope lists and decides, per document
 * record, which installed version may open it. getAppALL fills AppClassALL and
 * AppVerAllMajorAndMinor, which the opening decision and the lookups then only read.
 * openWithSameApp picks an entry by the created major and minor and passes it to
 * openWithSameAppCommonCheck. That check sets the record's InfoWindowMode and queues the document
 * path on the entry.
 */
#include "catalogue/IllustratorApp.h"

#include "catalogue/CatalogueCommon.h"
#include "foundation/RegEx.h"
#include "foundation/TextHelpers.h"
#include "foundation/forPlefs.h"
#include "platform/AlertSink.h"
#include "platform/KeyState.h"
#include "platform/Services.h"

#include <algorithm>
#include <cmath>

using namespace catalogue_detail;
using TextHelpers::sameText;
using TextHelpers::versionMajor;
using TextHelpers::versionMinor;

namespace IllustratorApp {

QList<AppClassPtr> AppClassALL;
QStringList AppVerAllMajorAndMinor;
QList<AppClassPtr> willBootAppClass;
QString LogText;

namespace {

QString majorAndMinor(const QString& version)
{
    return versionMajor(version) + QLatin1Char('.') + versionMinor(version);
}

bool commandKeyDown()
{
    platform::KeyState* keys = platform::services().keys;
    return keys && keys->commandDown();
}

bool samePath(const FileRef& a, const FileRef& b)
{
    return !a.isNull() && !b.isNull() && sameText(a.path(), b.path());
}

} // namespace

void getAppALL()
{
    AppClassALL.clear();
    AppVerAllMajorAndMinor.clear();

    // One process reading serves the running test of every bundle found in this scan.
    const OneProcessReading processes;
    const FileRef root = applicationsRoot();
    for (const FileRef& folder : listFolder(root)) {
        if (!TextHelpers::containsText(folder.name(), QStringLiteral("Adobe Illustrator")) || !folder.isDirectory())
            continue;
        for (const FileRef& bundle : listFolder(folder)) {
            if (!sameText(bundle.name(), QStringLiteral("Adobe Illustrator.app")) || !bundle.exists())
                continue;
            auto app = std::make_shared<AppClass>();
            app->appPackege = bundle;
            app->version = getAppFullVersion(bundle);
            app->isbooted = IsAppBooted(bundle);
            app->icon = smallIcon(bundle);
            AppClassALL.append(app);
            // Appended in scan order, before the sort, so afterwards this list is not parallel to
            // AppClassALL.
            AppVerAllMajorAndMinor.append(majorAndMinor(app->version));
        }
    }
    sortByVersion(AppClassALL);
}

QString getAppFullVersion(const FileRef& bundle)
{
    return readBundleVersion(bundle, true);
}

QString MachStr(const QString& text, const QString& pattern, int start, bool caseSensitive)
{
    if (text.isEmpty() || pattern.isEmpty())
        return {};
    PcreRegex re;
    PcreRegex::Options options;
    options.caseless = !caseSensitive;
    options.multiline = false;
    options.lineEnds = PcreRegex::LineEnds::AnyCrLf;
    if (!re.compile(pattern.toUtf8(), options)) {
        if (platform::AlertSink* alerts = platform::services().alerts)
            alerts->showMessage(QStringLiteral("RegEx error: \n") + re.errorMessage());
        return {};
    }
    const QByteArray subject = text.toUtf8();
    // The start is a character position, but the engine works on UTF-8 bytes, so the prefix is
    // re-encoded to get the byte offset. A start of 2 after "é" and "a" gives offset 3.
    const qsizetype offset = start <= 0 ? 0 : text.left(start).toUtf8().size();
    qsizetype from = 0;
    qsizetype to = 0;
    if (!re.firstMatch(subject.constData(), subject.size(), offset, &from, &to))
        return {};
    return QString::fromUtf8(subject.constData() + from, to - from);
}

bool IsAppBooted(const FileRef& bundle)
{
    return isBundleRunning(bundle);
}

void getAppALLRefresh()
{
    const OneProcessReading processes;
    for (const AppClassPtr& app : std::as_const(AppClassALL))
        app->isbooted = IsAppBooted(app->appPackege);
}

bool isOtherVerAppBooted(const QString& version)
{
    const QString major = versionMajor(version);
    const OneProcessReading processes;
    for (const AppClassPtr& app : std::as_const(AppClassALL)) {
        if (!sameText(versionMajor(app->version), major) && IsAppBooted(app->appPackege))
            return true;
    }
    return false;
}

AppClassPtr getMaximumVerAppClass()
{
    // The list is in ascending order with ties broken: the newest is the last one with a version.
    for (auto it = AppClassALL.crbegin(); it != AppClassALL.crend(); ++it) {
        // Versions reading 0 sort to the front, so walking back returns the last entry above 0, or
        // null when every entry reads 0.
        if (TextHelpers::leadingNumber((*it)->version) > 0)
            return *it;
    }
    return nullptr;
}

AppClassPtr getMinimumVerAppClass()
{
    AppClassPtr best;
    // low starts at 10000 and is truncated to the whole number at each pick. A later entry wins
    // only when its value is below that whole number: with 25.3 picked, low is 25, so 25.1 does
    // not win but 24.9 would.
    double low = 10000;
    for (const AppClassPtr& app : std::as_const(AppClassALL)) {
        const double v = TextHelpers::leadingNumber(app->version);
        if (v < low) {
            best = app;
            low = std::trunc(v);
        }
    }
    return best;
}

bool openWithSameApp(const FileClassPtr& record, bool checkOnly)
{
    if (!record)
        return false;
    // A record saved down to a lower version gets mode 6 before any installed version is examined.
    if (record->IsSavedLowerVersion) {
        record->InfoWindowMode = 6;
        return false;
    }
    if (AppClassALL.isEmpty()) {
        record->InfoWindowMode = 1;
        return false;
    }
    const QString cMaj = versionMajor(record->Determine_Created);
    const QString cMin = versionMinor(record->Determine_Created);
    // Each entry of another major sets mode 3 and moves on, so mode 3 stays only when no entry
    // shares the major. An entry with the same major resets the mode to 0.
    for (const AppClassPtr& app : std::as_const(AppClassALL)) {
        if (!sameText(versionMajor(app->version), cMaj)) {
            record->InfoWindowMode = 3;
            continue;
        }
        record->InfoWindowMode = 0;
        // Rule 1 takes the first entry of the created major, whatever its minor; otherwise the
        // minor must match too.
        const int rule = forPlefs::clampedOpeningRule();
        if (rule == 1)
            return openWithSameAppCommonCheck(record, app, checkOnly);
        if (sameText(versionMinor(app->version), cMin))
            return openWithSameAppCommonCheck(record, app, checkOnly);
        const QString wanted = cMaj + QLatin1Char('.') + cMin;
        const bool installed = std::any_of(AppVerAllMajorAndMinor.cbegin(), AppVerAllMajorAndMinor.cend(),
                                           [&](const QString& v) { return sameText(v, wanted); });
        // When the exact major.minor is installed, the loop goes on to reach it; when it is not,
        // mode 2 ends the search.
        if (!installed) {
            record->InfoWindowMode = 2;
            return false;
        }
        // The version with the created major and minor lies further on in the list.
    }
    return false;
}

bool openWithSameAppCommonCheck(const FileClassPtr& record, const AppClassPtr& app, bool checkOnly)
{
    if (!record || !app)
        return false;
    const OneProcessReading processes; // this version and every other one, as of one moment
    // Mode 4 comes only when this version is not running while a version of another major is;
    // every other case gives mode 0.
    if (IsAppBooted(app->appPackege)) {
        record->InfoWindowMode = 0;
    } else if (isOtherVerAppBooted(app->version)) {
        record->InfoWindowMode = 4;
        return false;
    } else {
        record->InfoWindowMode = 0;
    }
    // The Command key and rule 2 refuse after the mode is set, so the record keeps mode 0 although
    // nothing is queued.
    if (commandKeyDown() || forPlefs::clampedOpeningRule() == 2)
        return false;
    if (checkOnly)
        return true;
    app->OpenFilePaths.append(record->File.nativePath());
    return true;
}

platform::LaunchResult OpenWith(const FileRef& bundle, const QList<QByteArray>& paths,
                                const platform::Launcher::GoOn& goOn)
{
    return launch(bundle, paths, goOn);
}

bool IsWillBootApp(const FileRef& bundle)
{
    if (bundle.isNull() || !bundle.exists())
        return false;
    return std::any_of(willBootAppClass.cbegin(), willBootAppClass.cend(),
                       [&](const AppClassPtr& app) { return app && samePath(app->appPackege, bundle); });
}

void RemoveWillBootApp(const FileRef& bundle)
{
    if (bundle.isNull() || !bundle.exists())
        return;
    // Walking back from the end keeps the indices still to visit valid while removeAt shifts the
    // later entries.
    for (qsizetype i = willBootAppClass.size() - 1; i >= 0; --i) {
        const AppClassPtr app = willBootAppClass.at(i);
        if (app && samePath(app->appPackege, bundle)) {
            app->OpenFilePaths.clear();
            willBootAppClass.removeAt(i);
        }
    }
}

} // namespace IllustratorApp
