/*
 * Checks the forPlefs preference globals against a settings store: what a read assigns for each
 * stored "Prefs Ver", what a write stores, and what a store error or a missing store does. The
 * fixture tests use the fake store from ScopedFakes. storeDistinctiveSet fills that store with a
 * value unlike the initial one for each key, so a read shows exactly which keys were taken. The
 * last tests use the INI-file LinuxSettingsStore in a temporary folder, both through a full write
 * and read and through a file edited by hand.
 */
#include "foundation/forPlefs.h"
#include "platform/linux/LinuxSettingsStore.h"
#include "support/Fakes.h"
#include "support/InitialPreferences.h"
#include "vornai_version.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace forPlefs;

// A complete stored set with values that differ from every initial value.
void storeDistinctiveSet(fakes::FakeSettingsStore& store, const QString& version)
{
    // A null version leaves "Prefs Ver" out of the store entirely, which is the "missing" case of
    // the version loop.
    if (!version.isNull())
        store.setRaw("Prefs Ver", version);
    store.setRaw("NonReleaseVersion", "40");
    store.setRaw("AppIconVersion", "25.3.1");
    store.setRaw("InfoWindowWidth", "777");
    store.setRaw("MoreInfoSheetWidth", "666");
    store.setRaw("ConditionsForOpeningAiFile", "2");
    store.setRaw("AllowOpeningInHigherVersion", "true");
    store.setRaw("AllowedToOpenInLowerVersion", "true");
    store.setRaw("ActivateTheQuitButton", "true");
    store.setRaw("IsShowOption", "true");
    // The stored key is "LimitValueMB", though the global it fills is pLimitSizeMB; the write test
    // expects the same key name.
    store.setRaw("LimitValueMB", "500");
    // "false" is used because the initial value is true, so a read of this key shows.
    store.setRaw("UseLimitSize", "false");
    store.setRaw("saveLog", "true");
}

// The preferences are process-wide globals, so they are restored both before and after each test;
// otherwise one test's values would leak into the next.
class Prefs : public ::testing::Test {
protected:
    void SetUp() override { InitialPreferences::restore(); }
    void TearDown() override { InitialPreferences::restore(); }
    // Gives UserDefaultsRead and UserDefaultsWrite a fake settings store, reached as
    // fakes.settings; without a store a read throws, as PrefsWithoutStore shows.
    fakes::ScopedFakes fakes;
};

// Checks every preference global except thisPrefsVer against its initial value: widths 450, limit
// 300 with the limit turned on, and every other flag false.
void expectInitialValuesExceptVersion()
{
    EXPECT_EQ(pNonReleaseVersion, 0);
    EXPECT_EQ(pAppIconVersion, QString());
    EXPECT_EQ(pInfoWindowWidth, 450);
    EXPECT_EQ(pMoreInfoSheetWidth, 450);
    EXPECT_EQ(pConditionsForOpeningAiFile, 0);
    EXPECT_FALSE(pAllowOpeningInHigherVersion);
    EXPECT_FALSE(pAllowedToOpenInLowerVersion);
    EXPECT_FALSE(pActivateTheQuitButton);
    EXPECT_FALSE(pIsShowOption);
    EXPECT_EQ(pLimitSizeMB, 300);
    EXPECT_TRUE(pUseLimitSize);
    EXPECT_FALSE(pSaveLog);
}

// These are the nine keys read from version 6 on. IsShowOption, LimitValueMB and UseLimitSize are
// left out because their handling depends on the version.
void expectStepFourKeysRead()
{
    EXPECT_EQ(pNonReleaseVersion, 40);
    EXPECT_EQ(pAppIconVersion, "25.3.1");
    EXPECT_EQ(pInfoWindowWidth, 777);
    EXPECT_EQ(pMoreInfoSheetWidth, 666);
    EXPECT_EQ(pConditionsForOpeningAiFile, 2);
    EXPECT_TRUE(pAllowOpeningInHigherVersion);
    EXPECT_TRUE(pAllowedToOpenInLowerVersion);
    EXPECT_TRUE(pActivateTheQuitButton);
    EXPECT_TRUE(pSaveLog);
}

TEST_F(Prefs, InitialValues)
{
    EXPECT_EQ(thisPrefsVer, 0);
    expectInitialValuesExceptVersion();
}

TEST_F(Prefs, MissingOrOlderThanSixReadsNothingElse)
{
    // nullptr stands for a missing version key. "junk" and "-1" check that a version which is not
    // a number, or is negative, counts as below 6.
    for (const char* version : {static_cast<const char*>(nullptr), "5", "0", "-1", "junk"}) {
        SCOPED_TRACE(version ? version : "missing");
        InitialPreferences::restore();
        // storeDistinctiveSet only adds keys, so the store is cleared; otherwise the missing case
        // would still see the version from the previous iteration.
        fakes.settings.values.clear();
        storeDistinctiveSet(fakes.settings, version ? QString::fromLatin1(version) : QString());
        UserDefaultsRead();
        // The version itself is still assigned. QString::toLongLong gives 0 for "junk" and -1 for
        // "-1", so those are the expected values.
        EXPECT_EQ(thisPrefsVer, version ? QString::fromLatin1(version).toLongLong() : 0);
        expectInitialValuesExceptVersion();
    }
}

TEST_F(Prefs, VersionSixReadsNineKeysAndClosesTheOptions)
{
    storeDistinctiveSet(fakes.settings, "6");
    pIsShowOption = true; // whatever it was, version 6 closes it
    UserDefaultsRead();
    EXPECT_EQ(thisPrefsVer, 6);
    expectStepFourKeysRead();
    // The stored "true" is ignored and the panel is forced closed. The limit keys are not read, so
    // they keep their initial values.
    EXPECT_FALSE(pIsShowOption);
    EXPECT_EQ(pLimitSizeMB, 300);
    EXPECT_TRUE(pUseLimitSize);
}

TEST_F(Prefs, VersionsSevenAndEightResetTheLimitAndKeepTheOptionsPanel)
{
    for (const char* version : {"7", "8"}) {
        SCOPED_TRACE(version);
        InitialPreferences::restore();
        storeDistinctiveSet(fakes.settings, version);
        // Non-initial values are set before the read, so the test can show that versions 7 and 8
        // reset the limit to 300 and on rather than leaving it alone.
        pLimitSizeMB = 123;
        pUseLimitSize = false;
        UserDefaultsRead();
        expectStepFourKeysRead();
        EXPECT_EQ(pLimitSizeMB, 300);
        EXPECT_TRUE(pUseLimitSize);
        EXPECT_FALSE(pIsShowOption); // the stored True is not read

        // Nor is it set: the panel's state stays what it was.
        fakes.settings.setRaw("IsShowOption", "false");
        pIsShowOption = true;
        UserDefaultsRead();
        EXPECT_TRUE(pIsShowOption);
    }
}

// From version 9 on, including later numbers such as 12, the three version-dependent keys are read
// as stored too.
TEST_F(Prefs, VersionNineAndNewerReadEverything)
{
    for (const char* version : {"9", "12"}) {
        SCOPED_TRACE(version);
        InitialPreferences::restore();
        storeDistinctiveSet(fakes.settings, version);
        UserDefaultsRead();
        expectStepFourKeysRead();
        EXPECT_TRUE(pIsShowOption);
        EXPECT_EQ(pLimitSizeMB, 500);
        EXPECT_FALSE(pUseLimitSize);
    }
}

// A key that is missing from a version 9 set reads as 0, false or a null string, not as its
// initial value. For example, InfoWindowWidth reads as 0 rather than 450, and UseLimitSize as
// false rather than true.
TEST_F(Prefs, MissingKeysOfAVersionNineSetReadAsZeroFalseOrEmpty)
{
    fakes.settings.setRaw("Prefs Ver", "9");
    UserDefaultsRead();
    EXPECT_EQ(pInfoWindowWidth, 0);
    EXPECT_EQ(pLimitSizeMB, 0);
    EXPECT_FALSE(pUseLimitSize);
    EXPECT_EQ(pAppIconVersion, QString());
}

// A read keeps out-of-range values unchanged, and the clamped accessors bound them only where they
// are used. A rule outside 0 to 2 is used as 0, so a stored 7 gives 0. A limit is held between 100
// and 950, so 99999999999 gives 950 and -5 gives 100.
TEST_F(Prefs, StoredValuesAreKeptAsStoredAndBoundedWhereUsed)
{
    storeDistinctiveSet(fakes.settings, "9");
    fakes.settings.setRaw("ConditionsForOpeningAiFile", "7");
    fakes.settings.setRaw("LimitValueMB", "99999999999");
    UserDefaultsRead();
    EXPECT_EQ(pConditionsForOpeningAiFile, 7);
    EXPECT_EQ(pLimitSizeMB, 99999999999);
    EXPECT_EQ(clampedOpeningRule(), 0);
    EXPECT_EQ(clampedLimitSizeMB(), 950);

    const struct {
        qint64 rule;
        int used;
    } rules[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 0}};
    for (const auto& row : rules) {
        pConditionsForOpeningAiFile = row.rule;
        EXPECT_EQ(clampedOpeningRule(), row.used) << row.rule;
    }
    const struct {
        qint64 stored, used;
    } limits[] = {{-5, 100}, {0, 100}, {100, 100}, {300, 300}, {950, 950}, {951, 950}};
    for (const auto& row : limits) {
        pLimitSizeMB = row.stored;
        EXPECT_EQ(clampedLimitSizeMB(), row.used) << row.stored;
    }
}

// Comparing the whole hash also proves that no extra keys are written. The stored
// NonReleaseVersion becomes the running build number, while the global keeps the 40 that was read.
TEST_F(Prefs, WriteStoresAllThirteenKeysWithVersionNineAndTheRunningBuild)
{
    fakes.settings.setRaw("NonReleaseVersion", "40");
    fakes.settings.setRaw("Prefs Ver", "9");
    UserDefaultsRead();
    EXPECT_EQ(pNonReleaseVersion, 40);

    pAppIconVersion = "28.0";
    pInfoWindowWidth = 600;
    pMoreInfoSheetWidth = 650;
    pConditionsForOpeningAiFile = 1;
    // Each Boolean differs from its neighbours, so that one written under another's key shows.
    pAllowOpeningInHigherVersion = true;
    pAllowedToOpenInLowerVersion = false;
    pActivateTheQuitButton = true;
    pIsShowOption = false;
    pLimitSizeMB = 700;
    pUseLimitSize = false;
    pSaveLog = true;
    UserDefaultsWrite();

    const QHash<QString, QString> expected{
        {"Prefs Ver", "9"},
        {"NonReleaseVersion", QString::number(VORNAI_BUILD_NUMBER)},
        {"AppIconVersion", "28.0"},
        {"InfoWindowWidth", "600"},
        {"MoreInfoSheetWidth", "650"},
        {"ConditionsForOpeningAiFile", "1"},
        {"AllowOpeningInHigherVersion", "true"},
        {"AllowedToOpenInLowerVersion", "false"},
        {"ActivateTheQuitButton", "true"},
        {"IsShowOption", "false"},
        {"LimitValueMB", "700"},
        {"UseLimitSize", "false"},
        {"saveLog", "true"},
    };
    EXPECT_EQ(fakes.settings.values, expected);
    EXPECT_EQ(pNonReleaseVersion, 40); // the global keeps what was read at start
    // Each write ends with exactly one synchronize of the store.
    EXPECT_EQ(fakes.settings.synchronizeCount, 1);

    // And the other way round for the Booleans.
    pAllowOpeningInHigherVersion = false;
    pAllowedToOpenInLowerVersion = true;
    pActivateTheQuitButton = false;
    pIsShowOption = true;
    pUseLimitSize = true;
    pSaveLog = false;
    UserDefaultsWrite();
    EXPECT_EQ(fakes.settings.values.value("AllowOpeningInHigherVersion"), "false");
    EXPECT_EQ(fakes.settings.values.value("AllowedToOpenInLowerVersion"), "true");
    EXPECT_EQ(fakes.settings.values.value("ActivateTheQuitButton"), "false");
    EXPECT_EQ(fakes.settings.values.value("IsShowOption"), "true");
    EXPECT_EQ(fakes.settings.values.value("UseLimitSize"), "true");
    EXPECT_EQ(fakes.settings.values.value("saveLog"), "false");
}

// The globals still hold their initial values from SetUp, so the write after removal stores a
// complete initial set. pInfoWindowWidth is set to 1 before the read to prove that the read
// assigns 450 from the store.
TEST_F(Prefs, RemovalThenWriteGivesACompleteSetOfInitialValues)
{
    storeDistinctiveSet(fakes.settings, "9");
    UserDefaultsRemove();
    EXPECT_EQ(fakes.settings.removeCount, 1);
    EXPECT_TRUE(fakes.settings.values.isEmpty());
    UserDefaultsWrite();

    InitialPreferences::restore();
    pInfoWindowWidth = 1;
    UserDefaultsRead();
    EXPECT_EQ(thisPrefsVer, 9);
    EXPECT_EQ(pInfoWindowWidth, 450);
    EXPECT_EQ(pNonReleaseVersion, VORNAI_BUILD_NUMBER);
}

// The fake throws std::runtime_error when it reaches throwOnKey. Keys read before
// MoreInfoSheetWidth keep their new values, and later ones keep their initial values, because
// nothing is rolled back.
TEST_F(Prefs, AStoreErrorStopsTheReadAndKeepsWhatWasAssigned)
{
    storeDistinctiveSet(fakes.settings, "9");
    fakes.settings.throwOnKey = "MoreInfoSheetWidth";
    EXPECT_THROW(UserDefaultsRead(), std::runtime_error);
    EXPECT_EQ(pInfoWindowWidth, 777);
    EXPECT_EQ(pMoreInfoSheetWidth, 450);
    EXPECT_EQ(pConditionsForOpeningAiFile, 0);
}

TEST(PrefsWithoutStore, ReadingWithoutAStoreIsAnError)
{
    // Installs a set of services with no settings store, for the scope of the test.
    platform::ScopedServices none({});
    EXPECT_THROW(forPlefs::UserDefaultsRead(), std::logic_error);
}

// The real store, in a file of a temporary folder.
TEST(LinuxSettingsStore, RoundTripThroughTheIniFile)
{
    // The inner blocks destroy each store and its ScopedServices before the next step, so the
    // second read has to come from the file on disk.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("app.vornai.VornAi.conf");
    // This test is not part of the fixture, so it restores the initial values itself, at both
    // ends.
    InitialPreferences::restore();
    {
        platform::LinuxSettingsStore store(file);
        platform::ScopedServices installed({.settings = &store});
        // A comma, quotes, a non-ASCII letter and "@" check that the INI escaping round-trips, and
        // -20 checks that negative widths are stored without clamping.
        pAppIconVersion = QString::fromUtf8("25.3,1 \"ü\" @x");
        pInfoWindowWidth = -20;
        pConditionsForOpeningAiFile = 1;
        pIsShowOption = true;
        pLimitSizeMB = 950;
        pUseLimitSize = false;
        UserDefaultsWrite();
    }
    ASSERT_TRUE(QFile::exists(file));

    InitialPreferences::restore();
    {
        platform::LinuxSettingsStore store(file);
        platform::ScopedServices installed({.settings = &store});
        UserDefaultsRead();
    }
    EXPECT_EQ(thisPrefsVer, 9);
    EXPECT_EQ(pNonReleaseVersion, VORNAI_BUILD_NUMBER);
    EXPECT_EQ(pAppIconVersion, QString::fromUtf8("25.3,1 \"ü\" @x"));
    EXPECT_EQ(pInfoWindowWidth, -20);
    EXPECT_EQ(pConditionsForOpeningAiFile, 1);
    EXPECT_TRUE(pIsShowOption);
    EXPECT_EQ(pLimitSizeMB, 950);
    EXPECT_FALSE(pUseLimitSize);

    {
        platform::LinuxSettingsStore store(file);
        // After removeDomain, a fresh store on the same file finds no version and reads 0.
        store.removeDomain();
    }
    platform::LinuxSettingsStore store(file);
    EXPECT_EQ(store.integerForKey("Prefs Ver"), 0);
    InitialPreferences::restore();
}

// The space in "Prefs Ver" is percent-encoded, as the INI format writes keys. The Booleans
// expected are: "no" false, "YES" true, "0" false, "2" true, and a missing key false. The integers
// expected are: "300x" 300, a padded " 640 " 640, "wide" 0, and an overflow clamped to the largest
// qint64. "a, b" is expected back as "a,b".
TEST(LinuxSettingsStore, HandEditedValuesAreParsedNotGuessed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("hand.conf");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[General]\n"
                  "Prefs%20Ver=9\n"
                  "IsShowOption=no\n"
                  "UseLimitSize=YES\n"
                  "saveLog=0\n"
                  "AllowOpeningInHigherVersion=2\n"
                  "LimitValueMB=300x\n"
                  "InfoWindowWidth=  640 \n"
                  "MoreInfoSheetWidth=wide\n"
                  "AppIconVersion=a, b\n"
                  "NonReleaseVersion=99999999999999999999999\n");
    }
    platform::LinuxSettingsStore store(file);
    EXPECT_EQ(store.integerForKey("Prefs Ver"), 9);
    EXPECT_FALSE(store.boolForKey("IsShowOption"));
    EXPECT_TRUE(store.boolForKey("UseLimitSize"));
    EXPECT_FALSE(store.boolForKey("saveLog"));
    EXPECT_TRUE(store.boolForKey("AllowOpeningInHigherVersion"));
    EXPECT_FALSE(store.boolForKey("NoSuchKey"));
    EXPECT_EQ(store.integerForKey("LimitValueMB"), 300);
    EXPECT_EQ(store.integerForKey("InfoWindowWidth"), 640);
    EXPECT_EQ(store.integerForKey("MoreInfoSheetWidth"), 0);
    EXPECT_EQ(store.integerForKey("NonReleaseVersion"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(store.stringForKey("AppIconVersion"), "a,b");
    EXPECT_EQ(store.stringForKey("NoSuchKey"), QString());
}

TEST(LinuxSettingsStore, DefaultFileIsNamedAfterTheApplicationInTheConfigFolder)
{
    // The file is named after VORNAI_BUNDLE_ID and sits in the XDG configuration folder.
    const QString path = platform::LinuxSettingsStore::defaultFilePath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/" VORNAI_BUNDLE_ID ".conf"))) << path.toStdString();
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME"))) << path.toStdString();
}

} // namespace
