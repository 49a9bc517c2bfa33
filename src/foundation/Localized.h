#pragma once

#include <QString>

// The localized text constants. Each one answers its text in the wanted language (the empty
// language means the current one): the translation when that language has one for the key
// "Module.name", the English text otherwise. Nothing is cached; every call looks the text up.

namespace Localized {
QString kBooted(const QString& language = QString());
QString kCancel(const QString& language = QString());
QString kOpen(const QString& language = QString());
QString kLabel_CreatedVersion(const QString& language = QString());
QString klang(const QString& language = QString());
QString kMoreInfo(const QString& language = QString());
QString kVornAiPreferences(const QString& language = QString());
QString kMenu_Preferences(const QString& language = QString());
QString kLabe_Prefs1(const QString& language = QString());
QString kLabe_Prefs2(const QString& language = QString());
QString kLabe_Prefs0(const QString& language = QString());
QString kInfoCheck0(const QString& language = QString());
QString kInfoCheck1(const QString& language = QString());
QString kInfoCheck2(const QString& language = QString());
QString kLabe_Prefs3(const QString& language = QString());
QString kLabel_SavedVersion(const QString& language = QString());
QString kQuitVorn(const QString& language = QString());
QString kNotBoot(const QString& language = QString());
QString kCapIgnoreWarning(const QString& language = QString());
QString kCapMoreInDesignAreBooted(const QString& language = QString());
QString kCapRecommendNotOpenNow(const QString& language = QString());
QString kWillBoot(const QString& language = QString());
QString kCancelBoot(const QString& language = QString());
QString kLabel_LimitingReadSize(const QString& language = QString());
QString kMassage_put_VornAi(const QString& language = QString());
QString kMassage_Unable_to_import_ai_icon(const QString& language = QString());
QString Refer_to_the_more_info(const QString& language = QString());
QString kMenuPreferences(const QString& language = QString());
QString kNotificationWindowTitle(const QString& language = QString());
QString kMassage_Quit(const QString& language = QString());
QString kMassage_SystemRequirementMojave(const QString& language = QString());
QString kMassage_PrefsNotAFile(const QString& language = QString());       // %1: the file
QString kMassage_PrefsTooLarge(const QString& language = QString());       // %1: the file
QString kMassage_PrefsInitialValues(const QString& language = QString());
} // namespace Localized

namespace LocalizedMI {
QString kInfo(const QString& language = QString());
QString kValue(const QString& language = QString());
QString kMicrosecond(const QString& language = QString());
QString kFileName(const QString& language = QString());
QString kFinderInfo_Creator(const QString& language = QString());
QString kFinderInfo_Type(const QString& language = QString());
QString kResourceFork_Created(const QString& language = QString());
QString kResourceFork_Saved(const QString& language = QString());
QString kSeconds(const QString& language = QString());
QString kLabel_FileSize(const QString& language = QString());
QString kCopyToClipboard(const QString& language = QString());
QString kDetectMinimum(const QString& language = QString());
QString kLabel_Created(const QString& language = QString());
QString kLabel_Saved(const QString& language = QString());
QString kLabel_Refer_to_the_List(const QString& language = QString());
QString kDecision(const QString& language = QString());
QString kClose(const QString& language = QString());
QString kExport(const QString& language = QString());
QString kSaveFilter_Text(const QString& language = QString());
QString kSaveFilter_AllFiles(const QString& language = QString());
} // namespace LocalizedMI

namespace LocalizedMenu {
QString kDelete(const QString& language = QString());
QString kCut(const QString& language = QString());
QString kFile(const QString& language = QString());
QString kEdit(const QString& language = QString());
QString kCopy(const QString& language = QString());
QString kPaste(const QString& language = QString());
QString kHelp(const QString& language = QString());
QString kSelectAll(const QString& language = QString());
QString kQuit(const QString& language = QString());
QString kFileClose(const QString& language = QString());
QString kWindow(const QString& language = QString());
QString kMinimize(const QString& language = QString());
QString kZoom(const QString& language = QString());
QString kBringAllToFront(const QString& language = QString());
QString kLocal(const QString& language = QString());
} // namespace LocalizedMenu

namespace MyGlobal {
QString kNotDetected(const QString& language = QString());
QString kDetectInfo(const QString& language = QString());
QString kDetect_Info_without_Limiting_Read_Size(const QString& language = QString());
} // namespace MyGlobal

namespace LocalizedCatalogue {

struct Entry {
    const char* key;      // "Localized.kOpen"
    const char* english;  // UTF-8
};

// Every constant: the first 67 in the order of their modules, later ones appended.
const Entry* entries(int* count);

// The lookup behind every constant.
QString lookup(const char* key, const char* english, const QString& language);

// The current language ("ja", "en", "fr", ...). Taken from the system locale unless overridden.
QString currentLanguage();
void setCurrentLanguage(const QString& language);  // empty: back to the system locale

// True when the current language tag (Localized.klang) is "ja", ignoring case.
bool isJapanese();

// Installs the toolkit's own translations (standard buttons, file dialogs and their questions) for
// the language our texts are shown in, replacing those installed before; English installs none.
// Needs the application object. Answers whether a translation is installed now.
bool installToolkitTranslations();

} // namespace LocalizedCatalogue
