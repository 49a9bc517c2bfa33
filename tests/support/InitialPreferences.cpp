#include "InitialPreferences.h"

#include "foundation/forPlefs.h"

#include <QString>

#include <functional>
#include <vector>

namespace InitialPreferences {

namespace {

// Calls visit on every preference variable of the module.
template <typename Visit>
void eachPreference(Visit&& visit)
{
    using namespace forPlefs;
    visit(thisPrefsVer);
    visit(pNonReleaseVersion);
    visit(pAppIconVersion);
    visit(pInfoWindowWidth);
    visit(pMoreInfoSheetWidth);
    visit(pConditionsForOpeningAiFile);
    visit(pAllowOpeningInHigherVersion);
    visit(pAllowedToOpenInLowerVersion);
    visit(pActivateTheQuitButton);
    visit(pIsShowOption);
    visit(pLimitSizeMB);
    visit(pUseLimitSize);
    visit(pSaveLog);
}

// One step per preference that puts back its value at the time of the picture.
std::vector<std::function<void()>>& restorers()
{
    static std::vector<std::function<void()>> steps;
    return steps;
}

} // namespace

void remember()
{
    if (!restorers().empty())
        return;
    eachPreference([](auto& variable) { restorers().push_back([&variable, start = variable] { variable = start; }); });
}

void restore()
{
    remember();
    for (const std::function<void()>& step : restorers())
        step();
}

} // namespace InitialPreferences
