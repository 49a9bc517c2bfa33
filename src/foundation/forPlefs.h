#pragma once

#include <QString>
#include <QtGlobal>

// The application's preference values. Users read and assign the globals directly; the store is
// read once at start-up and written once at quit. Stored values are kept as stored: the clamped*
// helpers bound them where they are used.
namespace forPlefs {

extern qint64 thisPrefsVer;
extern qint64 pNonReleaseVersion;
extern QString pAppIconVersion;
extern qint64 pInfoWindowWidth;
extern qint64 pMoreInfoSheetWidth;
extern qint64 pConditionsForOpeningAiFile;
extern bool pAllowOpeningInHigherVersion;
extern bool pAllowedToOpenInLowerVersion;
extern bool pActivateTheQuitButton;
extern bool pIsShowOption;
extern qint64 pLimitSizeMB;
extern bool pUseLimitSize;
extern bool pSaveLog;

// Reads the stored set under the "Prefs Ver" rules.
void UserDefaultsRead();
// Stores every value under its key with "Prefs Ver" 9 and flushes.
void UserDefaultsWrite();
// Removes the whole stored set (start-up with Alt+Ctrl held).
void UserDefaultsRemove();

// The opening rule as the program uses it: a stored value outside 0 to 2 acts as 0.
int clampedOpeningRule();
// The read-size limit in MB as the program uses it: bounded to 100 to 950.
qint64 clampedLimitSizeMB();

} // namespace forPlefs
