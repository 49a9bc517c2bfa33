#include "InitialPreferences.h"

#include "foundation/forPlefs.h"

#include <QString>

namespace InitialPreferences {

namespace {

struct Values {
    qint64 thisPrefsVer;
    qint64 pNonReleaseVersion;
    QString pAppIconVersion;
    qint64 pInfoWindowWidth;
    qint64 pMoreInfoSheetWidth;
    qint64 pConditionsForOpeningAiFile;
    bool pAllowOpeningInHigherVersion;
    bool pAllowedToOpenInLowerVersion;
    bool pActivateTheQuitButton;
    bool pIsShowOption;
    qint64 pLimitSizeMB;
    bool pUseLimitSize;
    bool pSaveLog;
};

Values current()
{
    using namespace forPlefs;
    return {thisPrefsVer,
            pNonReleaseVersion,
            pAppIconVersion,
            pInfoWindowWidth,
            pMoreInfoSheetWidth,
            pConditionsForOpeningAiFile,
            pAllowOpeningInHigherVersion,
            pAllowedToOpenInLowerVersion,
            pActivateTheQuitButton,
            pIsShowOption,
            pLimitSizeMB,
            pUseLimitSize,
            pSaveLog};
}

const Values& atStart()
{
    static const Values values = current();
    return values;
}

} // namespace

void remember()
{
    atStart();
}

void restore()
{
    const Values& v = atStart();
    forPlefs::thisPrefsVer = v.thisPrefsVer;
    forPlefs::pNonReleaseVersion = v.pNonReleaseVersion;
    forPlefs::pAppIconVersion = v.pAppIconVersion;
    forPlefs::pInfoWindowWidth = v.pInfoWindowWidth;
    forPlefs::pMoreInfoSheetWidth = v.pMoreInfoSheetWidth;
    forPlefs::pConditionsForOpeningAiFile = v.pConditionsForOpeningAiFile;
    forPlefs::pAllowOpeningInHigherVersion = v.pAllowOpeningInHigherVersion;
    forPlefs::pAllowedToOpenInLowerVersion = v.pAllowedToOpenInLowerVersion;
    forPlefs::pActivateTheQuitButton = v.pActivateTheQuitButton;
    forPlefs::pIsShowOption = v.pIsShowOption;
    forPlefs::pLimitSizeMB = v.pLimitSizeMB;
    forPlefs::pUseLimitSize = v.pUseLimitSize;
    forPlefs::pSaveLog = v.pSaveLog;
}

} // namespace InitialPreferences
