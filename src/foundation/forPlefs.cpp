/*
 * Holds the application's preferences as globals with built-in defaults and moves them to and from
 * the installed settings store. UserDefaultsRead reads only what the stored "Prefs Ver" says the
 * set holds: nothing below 6, the common values from 6 on, the show-option flag and size limit
 * only from 9. UserDefaultsWrite always stores every value under version 9 and flushes, so a set
 * written once is read in full next time. Every access goes through store(), which throws when no
 * settings store is installed, so these calls must come after the platform services are set up.
 */
#include "foundation/forPlefs.h"

#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "vornai_version.h"

#include <algorithm>
#include <stdexcept>

namespace forPlefs {

qint64 thisPrefsVer = 0;
qint64 pNonReleaseVersion = 0;
QString pAppIconVersion;
// These initial values stand for every value not read, for example all of them when the stored
// version is below 6.
qint64 pInfoWindowWidth = 450;
qint64 pMoreInfoSheetWidth = 450;
qint64 pConditionsForOpeningAiFile = 0;
bool pAllowOpeningInHigherVersion = false;
bool pAllowedToOpenInLowerVersion = false;
bool pActivateTheQuitButton = false;
bool pIsShowOption = false;
qint64 pLimitSizeMB = 300;
bool pUseLimitSize = true;
bool pSaveLog = false;

namespace {

const QString kPrefsVer = QStringLiteral("Prefs Ver");
const QString kNonReleaseVersion = QStringLiteral("NonReleaseVersion");
const QString kAppIconVersion = QStringLiteral("AppIconVersion");
const QString kInfoWindowWidth = QStringLiteral("InfoWindowWidth");
const QString kMoreInfoSheetWidth = QStringLiteral("MoreInfoSheetWidth");
const QString kConditionsForOpeningAiFile = QStringLiteral("ConditionsForOpeningAiFile");
const QString kAllowOpeningInHigherVersion = QStringLiteral("AllowOpeningInHigherVersion");
const QString kAllowedToOpenInLowerVersion = QStringLiteral("AllowedToOpenInLowerVersion");
const QString kActivateTheQuitButton = QStringLiteral("ActivateTheQuitButton");
const QString kIsShowOption = QStringLiteral("IsShowOption");
const QString kLimitValueMB = QStringLiteral("LimitValueMB");
const QString kUseLimitSize = QStringLiteral("UseLimitSize");
// Keys are the names in the stored set; renaming one makes existing sets read that value as if it
// were absent.
const QString kSaveLog = QStringLiteral("saveLog");

// The version of the set this program writes.
constexpr qint64 kCurrentPrefsVer = 9;

platform::SettingsStore& store()
{
    platform::SettingsStore* s = platform::services().settings;
    // A missing store throws std::logic_error instead of dereferencing a null pointer.
    if (!s)
        throw std::logic_error("no settings store is installed");
    return *s;
}

} // namespace

void UserDefaultsRead()
{
    platform::SettingsStore& s = store();

    thisPrefsVer = s.integerForKey(kPrefsVer);
    if (thisPrefsVer < 6)
        return; // nothing stored yet, or a set too old to trust

    pNonReleaseVersion = s.integerForKey(kNonReleaseVersion);
    pAppIconVersion = s.stringForKey(kAppIconVersion);
    pInfoWindowWidth = s.integerForKey(kInfoWindowWidth);
    pMoreInfoSheetWidth = s.integerForKey(kMoreInfoSheetWidth);
    pConditionsForOpeningAiFile = s.integerForKey(kConditionsForOpeningAiFile);
    pAllowOpeningInHigherVersion = s.boolForKey(kAllowOpeningInHigherVersion);
    pAllowedToOpenInLowerVersion = s.boolForKey(kAllowedToOpenInLowerVersion);
    pActivateTheQuitButton = s.boolForKey(kActivateTheQuitButton);
    pSaveLog = s.boolForKey(kSaveLog);

    // A version 6 set has no show-option flag or size limit: the flag is forced off and the limit
    // keeps its current value.
    if (thisPrefsVer == 6) {
        pIsShowOption = false;
        return;
    }
    // The show-option flag is not read here and keeps whatever value it had.
    if (thisPrefsVer < 9) {
        // Sets 7 and 8 had a limit that is not trusted any more.
        pLimitSizeMB = 300;
        pUseLimitSize = true;
        return;
    }

    pIsShowOption = s.boolForKey(kIsShowOption);
    pLimitSizeMB = s.integerForKey(kLimitValueMB);
    pUseLimitSize = s.boolForKey(kUseLimitSize);
}

void UserDefaultsWrite()
{
    platform::SettingsStore& s = store();

    // Written whatever version was read, so a set read as 7 is rewritten as 9 with the reset
    // limit.
    s.setInteger(kPrefsVer, kCurrentPrefsVer);
    // The build that writes the set, not the one that wrote the set read at start.
    s.setInteger(kNonReleaseVersion, VORNAI_BUILD_NUMBER);
    s.setString(kAppIconVersion, pAppIconVersion);
    s.setInteger(kInfoWindowWidth, pInfoWindowWidth);
    s.setInteger(kMoreInfoSheetWidth, pMoreInfoSheetWidth);
    s.setInteger(kConditionsForOpeningAiFile, pConditionsForOpeningAiFile);
    s.setBool(kAllowOpeningInHigherVersion, pAllowOpeningInHigherVersion);
    s.setBool(kAllowedToOpenInLowerVersion, pAllowedToOpenInLowerVersion);
    s.setBool(kActivateTheQuitButton, pActivateTheQuitButton);
    s.setBool(kIsShowOption, pIsShowOption);
    // The raw value is stored, not the clamped one, so a stored 2000 stays 2000.
    s.setInteger(kLimitValueMB, pLimitSizeMB);
    s.setBool(kUseLimitSize, pUseLimitSize);
    s.setBool(kSaveLog, pSaveLog);
    s.synchronize();
}

void UserDefaultsRemove()
{
    store().removeDomain();
}

int clampedOpeningRule()
{
    // A stored 5 or -1 acts as 0; 2 stays 2.
    if (pConditionsForOpeningAiFile < 0 || pConditionsForOpeningAiFile > 2)
        return 0;
    return int(pConditionsForOpeningAiFile);
}

qint64 clampedLimitSizeMB()
{
    // A stored 50 gives 100, 2000 gives 950, 300 stays 300.
    return std::clamp<qint64>(pLimitSizeMB, 100, 950);
}

} // namespace forPlefs
