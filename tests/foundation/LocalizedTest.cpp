#include "foundation/Localized.h"
#include "foundation/LocalizedEnglish.h"
#include "foundation/MyGlobal.h"

#include <gtest/gtest.h>

namespace {

using LocalizedCatalogue::setCurrentLanguage;

class Language : public ::testing::Test {
protected:
    void TearDown() override { setCurrentLanguage(QString()); }
};

using Accessor = QString (*)(const QString&);

// Every accessor with its key, to check that each one answers its own entry.
const struct {
    const char* key;
    Accessor accessor;
} kAccessors[] = {
    {"Localized.kBooted", Localized::kBooted},
    {"Localized.kCancel", Localized::kCancel},
    {"Localized.kOpen", Localized::kOpen},
    {"Localized.kLabel_CreatedVersion", Localized::kLabel_CreatedVersion},
    {"Localized.klang", Localized::klang},
    {"Localized.kMoreInfo", Localized::kMoreInfo},
    {"Localized.kVornAiPreferences", Localized::kVornAiPreferences},
    {"Localized.kMenu_Preferences", Localized::kMenu_Preferences},
    {"Localized.kLabe_Prefs1", Localized::kLabe_Prefs1},
    {"Localized.kLabe_Prefs2", Localized::kLabe_Prefs2},
    {"Localized.kLabe_Prefs0", Localized::kLabe_Prefs0},
    {"Localized.kInfoCheck0", Localized::kInfoCheck0},
    {"Localized.kInfoCheck1", Localized::kInfoCheck1},
    {"Localized.kInfoCheck2", Localized::kInfoCheck2},
    {"Localized.kLabe_Prefs3", Localized::kLabe_Prefs3},
    {"Localized.kLabel_SavedVersion", Localized::kLabel_SavedVersion},
    {"Localized.kQuitVorn", Localized::kQuitVorn},
    {"Localized.kNotBoot", Localized::kNotBoot},
    {"Localized.kCapIgnoreWarning", Localized::kCapIgnoreWarning},
    {"Localized.kCapMoreInDesignAreBooted", Localized::kCapMoreInDesignAreBooted},
    {"Localized.kCapRecommendNotOpenNow", Localized::kCapRecommendNotOpenNow},
    {"Localized.kWillBoot", Localized::kWillBoot},
    {"Localized.kCancelBoot", Localized::kCancelBoot},
    {"Localized.kLabel_LimitingReadSize", Localized::kLabel_LimitingReadSize},
    {"Localized.kMassage_put_VornAi", Localized::kMassage_put_VornAi},
    {"Localized.kMassage_Unable_to_import_ai_icon", Localized::kMassage_Unable_to_import_ai_icon},
    {"Localized.Refer_to_the_more_info", Localized::Refer_to_the_more_info},
    {"Localized.kMenuPreferences", Localized::kMenuPreferences},
    {"Localized.kNotificationWindowTitle", Localized::kNotificationWindowTitle},
    {"Localized.kMassage_Quit", Localized::kMassage_Quit},
    {"Localized.kMassage_SystemRequirementMojave", Localized::kMassage_SystemRequirementMojave},
    {"Localized.kMassage_PrefsNotAFile", Localized::kMassage_PrefsNotAFile},
    {"Localized.kMassage_PrefsTooLarge", Localized::kMassage_PrefsTooLarge},
    {"Localized.kMassage_PrefsInitialValues", Localized::kMassage_PrefsInitialValues},
    {"LocalizedMI.kInfo", LocalizedMI::kInfo},
    {"LocalizedMI.kValue", LocalizedMI::kValue},
    {"LocalizedMI.kMicrosecond", LocalizedMI::kMicrosecond},
    {"LocalizedMI.kFileName", LocalizedMI::kFileName},
    {"LocalizedMI.kFinderInfo_Creator", LocalizedMI::kFinderInfo_Creator},
    {"LocalizedMI.kFinderInfo_Type", LocalizedMI::kFinderInfo_Type},
    {"LocalizedMI.kResourceFork_Created", LocalizedMI::kResourceFork_Created},
    {"LocalizedMI.kResourceFork_Saved", LocalizedMI::kResourceFork_Saved},
    {"LocalizedMI.kSeconds", LocalizedMI::kSeconds},
    {"LocalizedMI.kLabel_FileSize", LocalizedMI::kLabel_FileSize},
    {"LocalizedMI.kCopyToClipboard", LocalizedMI::kCopyToClipboard},
    {"LocalizedMI.kDetectMinimum", LocalizedMI::kDetectMinimum},
    {"LocalizedMI.kLabel_Created", LocalizedMI::kLabel_Created},
    {"LocalizedMI.kLabel_Saved", LocalizedMI::kLabel_Saved},
    {"LocalizedMI.kLabel_Refer_to_the_List", LocalizedMI::kLabel_Refer_to_the_List},
    {"LocalizedMI.kDecision", LocalizedMI::kDecision},
    {"LocalizedMI.kClose", LocalizedMI::kClose},
    {"LocalizedMI.kExport", LocalizedMI::kExport},
    {"LocalizedMenu.kDelete", LocalizedMenu::kDelete},
    {"LocalizedMenu.kCut", LocalizedMenu::kCut},
    {"LocalizedMenu.kFile", LocalizedMenu::kFile},
    {"LocalizedMenu.kEdit", LocalizedMenu::kEdit},
    {"LocalizedMenu.kCopy", LocalizedMenu::kCopy},
    {"LocalizedMenu.kPaste", LocalizedMenu::kPaste},
    {"LocalizedMenu.kHelp", LocalizedMenu::kHelp},
    {"LocalizedMenu.kSelectAll", LocalizedMenu::kSelectAll},
    {"LocalizedMenu.kQuit", LocalizedMenu::kQuit},
    {"LocalizedMenu.kFileClose", LocalizedMenu::kFileClose},
    {"LocalizedMenu.kWindow", LocalizedMenu::kWindow},
    {"LocalizedMenu.kMinimize", LocalizedMenu::kMinimize},
    {"LocalizedMenu.kZoom", LocalizedMenu::kZoom},
    {"LocalizedMenu.kBringAllToFront", LocalizedMenu::kBringAllToFront},
    {"LocalizedMenu.kLocal", LocalizedMenu::kLocal},
    {"MyGlobal.kNotDetected", MyGlobal::kNotDetected},
    {"MyGlobal.kDetectInfo", MyGlobal::kDetectInfo},
    {"MyGlobal.kDetect_Info_without_Limiting_Read_Size", MyGlobal::kDetect_Info_without_Limiting_Read_Size},
};

TEST_F(Language, EveryAccessorAnswersItsOwnEnglishText)
{
    int count = 0;
    const LocalizedCatalogue::Entry* entries = LocalizedCatalogue::entries(&count);
    ASSERT_EQ(count, 70);
    ASSERT_EQ(int(std::size(kAccessors)), 70);
    for (int i = 0; i < count; ++i) {
        EXPECT_STREQ(kAccessors[i].key, entries[i].key);
        EXPECT_EQ(kAccessors[i].accessor(QStringLiteral("en")), QString::fromUtf8(entries[i].english)) << entries[i].key;
    }
}

TEST_F(Language, JapaneseHasEveryKeyAndBothTagsReadJa)
{
    for (const auto& row : kAccessors) {
        const QString ja = row.accessor(QStringLiteral("ja"));
        const QString en = row.accessor(QStringLiteral("en"));
        EXPECT_FALSE(ja.isEmpty()) << row.key;
        // A text equal to its English one would mean the key is missing from the translation.
        EXPECT_NE(ja, en) << row.key << " has no Japanese text";
    }
    EXPECT_EQ(Localized::klang(QStringLiteral("ja")), "ja");
    EXPECT_EQ(LocalizedMenu::kLocal(QStringLiteral("ja")), "ja");
}

TEST_F(Language, BlanksAtTheEndSurviveTranslation)
{
    for (const char* language : {"en", "ja"}) {
        EXPECT_TRUE(Localized::kLabel_LimitingReadSize(QString::fromLatin1(language)).endsWith(u' ')) << language;
        EXPECT_TRUE(LocalizedMI::kLabel_FileSize(QString::fromLatin1(language)).endsWith(u' ')) << language;
    }
}

TEST_F(Language, ALanguageWithoutTranslationGivesEnglish)
{
    setCurrentLanguage(QStringLiteral("fr_FR"));
    EXPECT_EQ(LocalizedCatalogue::currentLanguage(), "fr");
    EXPECT_EQ(Localized::kOpen(), "Open");
    EXPECT_EQ(Localized::klang(), "en");
    EXPECT_EQ(LocalizedMenu::kLocal(), "en");
    EXPECT_FALSE(LocalizedCatalogue::isJapanese());
}

TEST_F(Language, JapaneseAsTheCurrentLanguage)
{
    for (const char* tag : {"ja", "ja_JP.UTF-8", "JA-jp"}) {
        SCOPED_TRACE(tag);
        setCurrentLanguage(QString::fromLatin1(tag));
        EXPECT_EQ(Localized::klang(), "ja");
        EXPECT_EQ(LocalizedMenu::kLocal(), "ja");
        EXPECT_TRUE(LocalizedCatalogue::isJapanese());
        EXPECT_EQ(Localized::kOpen(), QString::fromUtf8("開く"));
        // An explicit language wins over the current one.
        EXPECT_EQ(Localized::kOpen(QStringLiteral("en")), "Open");
    }
}

TEST_F(Language, AKeyWithoutTranslationFallsBackToEnglish)
{
    setCurrentLanguage(QStringLiteral("ja"));
    EXPECT_EQ(LocalizedCatalogue::lookup("Localized.kNoSuchText", "English only", QString()), "English only");
    EXPECT_EQ(LocalizedCatalogue::lookup("Localized.kOpen", "Open", QString()), QString::fromUtf8("開く"));
}

TEST_F(Language, TheCLocaleIsEnglish)
{
    setCurrentLanguage(QStringLiteral("C"));
    EXPECT_EQ(LocalizedCatalogue::currentLanguage(), "en");
    EXPECT_EQ(Localized::klang(), "en");
}

TEST_F(Language, TextsThatLookAlikeStayDistinct)
{
    EXPECT_EQ(Localized::kMenu_Preferences(QStringLiteral("en")), "Preferences...");
    EXPECT_EQ(Localized::kMenuPreferences(QStringLiteral("en")), QString::fromUtf8("Preferences\u2026"));
    EXPECT_EQ(Localized::kLabel_SavedVersion(QStringLiteral("en")), "Save:");
    EXPECT_EQ(LocalizedMI::kLabel_Saved(QStringLiteral("en")), "Saved:");
    EXPECT_EQ(Localized::kMassage_Quit(QStringLiteral("en")),
              "Quit Vorn Ai as this system does not meet the requirements.");
}

TEST_F(Language, TheNotDetectedMarkerComparesInEveryLanguage)
{
    for (const char* language : {"en", "ja", "fr"}) {
        SCOPED_TRACE(language);
        setCurrentLanguage(QString::fromLatin1(language));
        const QString marker = MyGlobal::kNotDetected();
        EXPECT_TRUE(MyGlobal::isNotDetected(marker));
        EXPECT_TRUE(MyGlobal::isNotDetected(marker.toUpper()));
        EXPECT_FALSE(MyGlobal::isNotDetected(QString()));
        EXPECT_FALSE(MyGlobal::isNotDetected(QStringLiteral("25.3.1")));
    }
}

} // namespace
