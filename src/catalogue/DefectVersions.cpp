#include "catalogue/DefectVersions.h"

#include "foundation/TextHelpers.h"

namespace DefectVersions {

namespace {

constexpr const char* kHandleCarefully = "Please handle this carefully.";
constexpr const char* kHandleCarefullyJa = "慎重な取り扱いが必要です。";
constexpr const char* kSpotColourNames = "Beware the garbled of spot color name.";
constexpr const char* kSpotColourNamesJa = "特色名の文字化けに注意が必要です。";

const Entry kEntries[] = {
    {"25.3.1", Badge::Stop,
     {"This file is saved in 2021 (25.3.1).", kHandleCarefully},
     {"このファイルは 2021（25.3.1）で保存されています。", kHandleCarefullyJa},
     StartupWarning::SeriousBugs2021, false},
    {"22.0.0", Badge::Stop,
     {"This file is saved in CC 2018 (22.0.0).", kHandleCarefully},
     {"このファイルは CC 2018（22.0.0）で保存されています。", kHandleCarefullyJa},
     StartupWarning::SeriousBug2018, true},
    {"21.0.0", Badge::Stop,
     {"This file is saved in CC 2017 (21.0.0).", kSpotColourNames},
     {"このファイルは CC 2017（21.0.0）で保存されています。", kSpotColourNamesJa},
     StartupWarning::GarbledSpotColours2017, false},
    {"21.0.1", Badge::Stop,
     {"This file is saved in CC 2017 (21.0.1).", kSpotColourNames},
     {"このファイルは CC 2017（21.0.1）で保存されています。", kSpotColourNamesJa},
     StartupWarning::GarbledSpotColours2017, false},
    {"21.0.2", Badge::Stop,
     {"This file is saved in CC 2017 (21.0.2).", kSpotColourNames},
     {"このファイルは CC 2017（21.0.2）で保存されています。", kSpotColourNamesJa},
     StartupWarning::GarbledSpotColours2017, false},
};

} // namespace

const Entry* find(const QString& version)
{
    for (const Entry& entry : kEntries)
        if (TextHelpers::sameText(version, QLatin1String(entry.version)))
            return &entry;
    return nullptr;
}

Badge badgeFor(const QString& createdVersion, qint64 infoWindowMode)
{
    if (const Entry* defect = find(createdVersion))
        return defect->badge;
    return infoWindowMode >= 1 ? Badge::Caution : Badge::None;
}

} // namespace DefectVersions
