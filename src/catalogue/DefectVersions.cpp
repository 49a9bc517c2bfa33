/*
 * Finds defect versions in a fixed table by case-insensitive whole-text match, and derives a
 * document's bubble text and badge from the entry.
 */
#include "catalogue/DefectVersions.h"

#include "foundation/Localized.h"
#include "foundation/TextHelpers.h"

namespace DefectVersions {

namespace {

const Entry kEntries[] = {
    {"25.3.1", Badge::Stop, Localized::kBubble_Defect2531, StartupWarning::SeriousBugs2021, false},
    {"22.0.0", Badge::Stop, Localized::kBubble_Defect2200, StartupWarning::SeriousBug2018, true},
    {"21.0.0", Badge::Stop, Localized::kBubble_Defect2100, StartupWarning::GarbledSpotColours2017, false},
    {"21.0.1", Badge::Stop, Localized::kBubble_Defect2100, StartupWarning::GarbledSpotColours2017, false},
    {"21.0.2", Badge::Stop, Localized::kBubble_Defect2100, StartupWarning::GarbledSpotColours2017, false},
};

} // namespace

const Entry* find(const QString& version)
{
    // A linear scan in table order, so the first matching row wins.
    for (const Entry& entry : kEntries)
        if (TextHelpers::sameText(version, QLatin1String(entry.version)))
            return &entry;
    return nullptr;
}

QString bubbleText(const Entry& entry, const QString& language)
{
    return entry.bubble(language).arg(QLatin1String(entry.version));
}

Badge badgeFor(const QString& createdVersion, qint64 infoWindowMode)
{
    if (const Entry* defect = find(createdVersion))
        return defect->badge;
    // Without a defect entry, any mode from 1 up gives a caution; mode 0 or a negative mode gives
    // no badge.
    return infoWindowMode >= 1 ? Badge::Caution : Badge::None;
}

} // namespace DefectVersions
