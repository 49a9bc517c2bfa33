// The one table of defect versions: which versions it names, and what each place reads from it.
#include "CatalogueTestSupport.h"

#include "catalogue/DefectVersions.h"
#include "catalogue/RunDecision.h"

namespace {

using DefectVersions::Badge;
using DefectVersions::StartupWarning;

// Each case checks that find() and RunDecision::isDefectVersion give the same answer. For a hit,
// it also checks every field of the entry and the bubble text in both languages.
TEST(DefectVersions, NamesFiveVersionsAsWholeTextsWithWhatEachPlaceNeeds)
{
    struct Case {
        const char* version;
        bool defect;
        StartupWarning warning;
        bool userChooses;
    };
    // Entries for the near misses use a value-initialised warning and are never read, because the
    // loop stops before the field checks when find() returns null.
    const Case cases[] = {
        {"25.3.1", true, StartupWarning::SeriousBugs2021, false},
        {"22.0.0", true, StartupWarning::SeriousBug2018, true},
        {"21.0.0", true, StartupWarning::GarbledSpotColours2017, false},
        {"21.0.1", true, StartupWarning::GarbledSpotColours2017, false},
        {"21.0.2", true, StartupWarning::GarbledSpotColours2017, false},
        // Near misses: a version is matched whole, never by its start or its major number.
        {"22.0.1", false, {}, false},
        {"21.0.3", false, {}, false},
        {"25.3", false, {}, false},
        {"25.3.10", false, {}, false},
        {"22.0.0 ", false, {}, false},
        {"22", false, {}, false},
        {"", false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const QString version = QString::fromLatin1(c.version);
        const DefectVersions::Entry* entry = DefectVersions::find(version);
        EXPECT_EQ(entry != nullptr, c.defect);
        EXPECT_EQ(RunDecision::isDefectVersion(version), c.defect) << "the run reads the same table";
        if (!entry)
            continue;
        EXPECT_EQ(QLatin1String(entry->version), version);
        // Every entry in the table carries the Stop badge, whatever warning it has.
        EXPECT_EQ(entry->badge, Badge::Stop);
        EXPECT_EQ(entry->startupWarning, c.warning);
        EXPECT_EQ(entry->userChoosesVersion, c.userChooses);
        // Both languages name the version in the first line of the bubble.
        for (const char* language : {"en", "ja"}) {
            const QString text = DefectVersions::bubbleText(*entry, QString::fromLatin1(language));
            // QChar(13) is a carriage return, and section(..., 0, 0) keeps only the text before
            // the first one, which is the bubble's first line.
            EXPECT_TRUE(text.section(QChar(13), 0, 0).contains(version)) << language;
        }
    }
}

TEST(DefectVersions, BadgeIsStopForADefectVersionElseCautionForAnyReason)
{
    struct Case {
        const char* created;
        qint64 mode;
        Badge badge;
    };
    // A defect version gives Stop whatever the mode, for example "21.0.2" with mode 4. Any other
    // version, including an empty one, gives None for mode 0 and Caution for the nonzero modes
    // tried here (1, 10 and 11).
    const Case cases[] = {
        {"22.0.0", 0, Badge::Stop}, {"21.0.2", 4, Badge::Stop},    {"25.3.1", 11, Badge::Stop},
        {"24.0.0", 0, Badge::None}, {"24.0.0", 1, Badge::Caution}, {"24.0.0", 11, Badge::Caution},
        {"", 10, Badge::Caution},   {"", 0, Badge::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DefectVersions::badgeFor(QString::fromLatin1(c.created), c.mode), c.badge)
            << c.created << " mode " << c.mode;
    }
}

} // namespace
