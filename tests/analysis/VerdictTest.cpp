/*
 * Checks the verdict that Determine_Version writes into a FileClass record from its kind,
 * resource-fork versions, AI8 version and creator comments, and the number and name helpers it
 * relies on. A parameterised table puts each case's inputs into a fresh record and compares the
 * created version, the saved version and the saved-down flag. Separate tests cover keeping an
 * earlier verdict, reading a major or trailing number, and mapping versions to release names.
 */
#include "analysis/FileInfo.h"
#include "foundation/Localized.h"

#include <gtest/gtest.h>

using namespace FileInfo;

namespace {

// The fields from kind through hasCreator2 are inputs; created, saved and savedDown are the
// expected outcome. In the table, a fork version that is given wins over the AI8 and creator
// values, and for EPS the saved version comes from Creator2 only while hasCreator2 is set.
struct VerdictCase {
    const char* name;
    QString kind;
    QString forkCreated, forkSaved, ai8, creator1, creator2;
    bool hasCreator2;
    QString created, saved;
    bool savedDown;
};

class VerdictTest : public ::testing::TestWithParam<VerdictCase> {
protected:
    // Pinning the language to English keeps the verdict independent of the machine's language;
    // TearDown sets the empty language back so later suites start as before.
    void SetUp() override { LocalizedCatalogue::setCurrentLanguage(QStringLiteral("en")); }
    void TearDown() override { LocalizedCatalogue::setCurrentLanguage(QString()); }
};

// Serves both as an input and as an expected verdict. MajorNumber reads it as 0, and a created
// version equal to it is expected to leave the saved-down flag false.
const QString kMarker = QStringLiteral("-- Not detected due to limiting read size --");

// Worked numbers: saved 17 is not flagged against created 23.0.1 but is flagged against 24.1.
// Saved 16 is flagged against 17.1.0 but not against 16.0.0. Saved 24 is not flagged against 26.0,
// while saved 25 is. The saved version is the creator comment's trailing number, so "Adobe
// Illustrator(R) 16.0" gives 16.0, and nothing if text follows it.
const VerdictCase kVerdicts[] = {
    {"ForkWinsOverComments", "Ai", "22.0.0", "", "23.0.1", "Adobe Illustrator(R) 22.0", "", true, "22.0.0", "22.0",
     false},
    {"ForkSavedWins", "EPS", "", "24.0.0", "24.1", "Adobe Illustrator(R) 17.0", "Adobe Illustrator(R) 16.0", true,
     "24.1", "24.0.0", false},
    {"MarkerCreatedKeepsSavedDownFalse", "Ai", "", "", kMarker, "Adobe Illustrator(R) 16.0", "", true, kMarker, "16.0",
     false},
    {"Ai24SavedFrom25", "Ai", "", "", "25.3.1", "Adobe Illustrator(R) 24.0", "", true, "25.3.1", "24.0", false},
    {"Saved17ReadBy23", "Ai", "", "", "23.0.1", "Adobe Illustrator(R) 17.0", "", true, "23.0.1", "17.0", false},
    {"Saved17NotReadBy24", "Ai", "", "", "24.1", "Adobe Illustrator(R) 17.0", "", true, "24.1", "17.0", true},
    {"Saved16Created17", "Ai", "", "", "17.1.0", "Adobe Illustrator(R) 16.0", "", true, "17.1.0", "16.0", true},
    {"Saved16Created16", "Ai", "", "", "16.0.0", "Adobe Illustrator(R) 16.0", "", true, "16.0.0", "16.0", false},
    {"Saved24Created26", "Ai", "", "", "26.0", "Adobe Illustrator(R) 24.0", "", true, "26.0", "24.0", false},
    {"Saved25Created26", "Ai", "", "", "26.0", "Adobe Illustrator(R) 25.0", "", true, "26.0", "25.0", true},
    {"EpsTakesCreator2", "EPS", "", "", "23.0.1", "Adobe Illustrator(R) 17.0", "Adobe Illustrator(R) 16.0", true,
     "23.0.1", "16.0", true},
    {"EpsWithoutCreator2TakesCreator1", "eps", "", "", "23.0.1", "Adobe Illustrator(R) 17.0",
     "Adobe Illustrator(R) 16.0", false, "23.0.1", "17.0", false},
    {"EmptyKindLeavesSaved", "", "", "", "24.0", "Adobe Illustrator(R) 16.0", "", true, "24.0", "", false},
    {"Creator1WithoutTrailingNumber", "Ai", "", "", "24.0", "Adobe Illustrator(R) 24.0 beta", "", true, "24.0", "",
     false},
    {"NoCreatedVersion", "Ai", "", "", "", "Adobe Illustrator(R) 16.0", "", true, "", "16.0", false},
};

} // namespace

TEST_P(VerdictTest, DecidesCreatedSavedAndSavedDown)
{
    const VerdictCase& c = GetParam();
    FileClass record;
    record.Kind = c.kind;
    record.ResourceFork_Created = c.forkCreated;
    record.ResourceFork_Saved = c.forkSaved;
    record.AI8_CreatorVersion = c.ai8;
    record.Creator1 = c.creator1;
    record.Creator2 = c.creator2;
    record.hasCreator2 = c.hasCreator2;
    // Every other field of the record keeps its default, so the checks below can show that nothing
    // else was written.
    Determine_Version(record);
    EXPECT_EQ(record.Determine_Created, c.created);
    EXPECT_EQ(record.Determine_Saved, c.saved);
    EXPECT_EQ(record.IsSavedLowerVersion, c.savedDown);
    // The verdict touches nothing else.
    EXPECT_EQ(record.InfoWindowMode, 0);
    EXPECT_FALSE(record.IsIllustratorFile);
    EXPECT_TRUE(record.AppName.isEmpty());
}

// The lambda turns each case's name into its test name, so names must stay unique and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Table, VerdictTest, ::testing::ValuesIn(kVerdicts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VerdictRule, UnknownSavedVersionKeepsAnEarlierVerdict)
{
    // Neither setter clears what is already there, and rule 4 leaves the flag alone.
    FileClass record;
    record.Kind = QStringLiteral("PDF");
    record.AI8_CreatorVersion = QStringLiteral("24.0");
    // These preset values stand for an earlier verdict; a PDF kind sets no saved version, so both
    // must survive.
    record.Determine_Saved = QStringLiteral("keep");
    record.IsSavedLowerVersion = true;
    Determine_Version(record);
    EXPECT_EQ(record.Determine_Saved, QStringLiteral("keep"));
    EXPECT_TRUE(record.IsSavedLowerVersion);
}

TEST(VerdictNumbers, MajorAndTrailingNumbers)
{
    EXPECT_EQ(MajorNumber(QStringLiteral("25.3.1")), 25);
    EXPECT_EQ(MajorNumber(QStringLiteral("17.0")), 17);
    EXPECT_EQ(MajorNumber(QString()), 0);
    EXPECT_EQ(MajorNumber(kMarker), 0);
    // A major part too large for qint64 is expected to clamp to its maximum rather than wrap or
    // give 0.
    EXPECT_EQ(MajorNumber(QStringLiteral("99999999999999999999999.1")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(TrailingNumber(QStringLiteral("Adobe Illustrator(R) 17.0")), QStringLiteral("17.0"));
    // A blank after the number means there is no trailing number.
    EXPECT_EQ(TrailingNumber(QStringLiteral("Adobe Illustrator(R) 17.0 ")), QString());
    EXPECT_EQ(TrailingNumber(QStringLiteral("Adobe Photoshop")), QString());
}

TEST(VersionName, Table)
{
    // A major of 24 or more maps to a year and lower ones to release names. "5.5abc" is kept whole
    // and "3.2" keeps only its major. A major below 1, or empty or non-numeric input, gives the
    // empty name.
    const std::pair<const char*, const char*> cases[] = {
        // clang-format off
        {"25.3.1", "2021"}, {"24.0", "2020"}, {"26", "2022"},       {"24", "2020"},       {"22.0.0", "CC 2018"},
        {"23.1", "CC 2019"}, {"21.0.2", "CC 2017"}, {"20.0.0", "CC 2015.3"}, {"19.2", "CC 2015"}, {"18.1", "CC 2014"},
        {"17.1.0", "CC"},    {"16.0.0", "CS6"},   {"15.1.0", "CS5.1"}, {"15.0.2", "CS5"},    {"14.0", "CS4"},
        {"13.0", "CS3"},     {"12.0", "CS2"},     {"11.0", "CS"},      {"10.0.1", "10"},     {"8.0", "8"},
        {"5.5", "5.5"},      {"5.0", "5"},        {"5", "5"},          {"5.5abc", "5.5abc"}, {"3.2", "3"},
        {"0.9", ""},         {"", ""},            {"x1.0", ""},        {"-1.0", ""},
        // clang-format on
    };
    for (const auto& [version, name] : cases)
        EXPECT_EQ(VersionName(QString::fromLatin1(version)), QString::fromLatin1(name)) << version;
}

TEST(VersionName, AbsurdMajorStaysANumber)
{
    // Even the absurd major yields a non-empty name, and that name parses as an unsigned number.
    const QString name = VersionName(QStringLiteral("99999999999999999999999.1"));
    EXPECT_FALSE(name.isEmpty());
    bool ok = false;
    name.toULongLong(&ok);
    EXPECT_TRUE(ok) << name.toStdString();
}
