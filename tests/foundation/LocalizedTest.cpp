/*
 * Pins the text catalogue behind the Localized, LocalizedMenu, LocalizedMI and MyGlobal accessors:
 * every key and its order, each English text, the Japanese texts that follow desktop conventions,
 * and the texts kept unchanged in every language. The tables kAccessors, kJapanese,
 * kJapaneseAlerts and kAsIs hold the expected values. Tests either pass a language tag to an
 * accessor or set the current language with setCurrentLanguage and call the accessor with no
 * argument. The Language fixture clears the current language after each test, so one test's choice
 * does not carry into the next. ToolkitLanguage additionally puts the toolkit's own translations
 * back to English.
 */
#include "foundation/Localized.h"
#include "foundation/MyGlobal.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using LocalizedCatalogue::setCurrentLanguage;

// Fixture for every test that sets the current language; tests that pass an explicit tag to each
// accessor use it as well, so that all of them start alike.
class Language : public ::testing::Test {
protected:
    // Passing an empty QString clears whatever language the test set, whether or not the test
    // ended early on a failed ASSERT.
    void TearDown() override { setCurrentLanguage(QString()); }
};

using Accessor = QString (*)(const QString&);

// Every accessor with its key and its English text, written out here rather than read from the
// catalogue, so that a changed or swapped text shows.
const struct {
    // Full key as the catalogue lists it, class name and constant joined by a dot. It is compared
    // with entries[i].key at the same index, and with kAsIs by text.
    const char* key;
    // Called with "en" or "ja" in the tests below, so each row is checked in both languages.
    Accessor accessor;
    const char* english;
} kAccessors[] = {
    {"Localized.kBooted", Localized::kBooted, "booted"},
    {"Localized.kCancel", Localized::kCancel, "Cancel"},
    {"Localized.kOpen", Localized::kOpen, "Open"},
    {"Localized.kLabel_CreatedVersion", Localized::kLabel_CreatedVersion, "Created:"},
    {"Localized.klang", Localized::klang, "en"},
    {"Localized.kMoreInfo", Localized::kMoreInfo, "more info"},
    {"Localized.kVornAiPreferences", Localized::kVornAiPreferences, "Vorn Ai - Preferences"},
    {"Localized.kMenu_Preferences", Localized::kMenu_Preferences, "Preferences..."},
    {"Localized.kLabe_Prefs1", Localized::kLabe_Prefs1,
     "Open in Illustrator.app that matches the major + minor version of the created version"},
    {"Localized.kLabe_Prefs2", Localized::kLabe_Prefs2,
     "Open in Illustrator.app that matches the major version of the created version"},
    {"Localized.kLabe_Prefs0", Localized::kLabe_Prefs0, "Conditions for opening an Illustrator file:"},
    {"Localized.kInfoCheck0", Localized::kInfoCheck0, "Allow opening with higher version"},
    {"Localized.kInfoCheck1", Localized::kInfoCheck1, "Allow opening with saved version"},
    {"Localized.kInfoCheck2", Localized::kInfoCheck2, "Activate the Quit button"},
    {"Localized.kLabe_Prefs3", Localized::kLabe_Prefs3, "Do not open the file. Always show the info window"},
    {"Localized.kLabel_SavedVersion", Localized::kLabel_SavedVersion, "Save:"},
    {"Localized.kQuitVorn", Localized::kQuitVorn, "Quit Vorn Ai"},
    {"Localized.kNotBoot", Localized::kNotBoot, "Not Boot"},
    {"Localized.kCapIgnoreWarning", Localized::kCapIgnoreWarning, "Ignore warning"},
    {"Localized.kCapMoreInDesignAreBooted", Localized::kCapMoreInDesignAreBooted,
     "State to boot multiple Illustrator to continue."},
    {"Localized.kCapRecommendNotOpenNow", Localized::kCapRecommendNotOpenNow,
     "Illustrator to start should keep only one as much as possible."},
    {"Localized.kWillBoot", Localized::kWillBoot, "will boot"},
    {"Localized.kCancelBoot", Localized::kCancelBoot, "Cancel Boot"},
    {"Localized.kLabel_LimitingReadSize", Localized::kLabel_LimitingReadSize, "Limiting Read Size: "},
    {"Localized.kMassage_put_VornAi", Localized::kMassage_put_VornAi,
     "Please put Vorn Ai.app in the place where write permission is given."},
    {"Localized.kMassage_Unable_to_import_ai_icon", Localized::kMassage_Unable_to_import_ai_icon,
     "Unable to import .ai icon."},
    {"Localized.Refer_to_the_more_info", Localized::Refer_to_the_more_info, "Refer to the more info"},
    {"Localized.kMenuPreferences", Localized::kMenuPreferences, "Preferences\u2026"},
    {"Localized.kNotificationWindowTitle", Localized::kNotificationWindowTitle, "Vorn Ai - Notification"},
    {"Localized.kMassage_Quit", Localized::kMassage_Quit,
     "Quit Vorn Ai as this system does not meet the requirements."},
    {"Localized.kMassage_SystemRequirementMojave", Localized::kMassage_SystemRequirementMojave,
     "The system requirement for Vorn Ai are up to macOS Mojave 10.14."},
    {"Localized.kMassage_PrefsNotAFile", Localized::kMassage_PrefsNotAFile,
     "The preferences file \u201c%1\u201d is not a regular file."},
    {"Localized.kMassage_PrefsTooLarge", Localized::kMassage_PrefsTooLarge,
     "The preferences file \u201c%1\u201d is larger than 1 MB."},
    {"Localized.kMassage_PrefsInitialValues", Localized::kMassage_PrefsInitialValues,
     "Vorn Ai runs with the initial preferences and leaves that file as it is."},
    {"LocalizedMI.kInfo", LocalizedMI::kInfo, "Info"},
    {"LocalizedMI.kValue", LocalizedMI::kValue, "Value"},
    {"LocalizedMI.kMicrosecond", LocalizedMI::kMicrosecond, "Microsecond"},
    {"LocalizedMI.kFileName", LocalizedMI::kFileName, "File Name"},
    {"LocalizedMI.kFinderInfo_Creator", LocalizedMI::kFinderInfo_Creator, "Finder Info: Creator"},
    {"LocalizedMI.kFinderInfo_Type", LocalizedMI::kFinderInfo_Type, "Finder Info: File Type"},
    {"LocalizedMI.kResourceFork_Created", LocalizedMI::kResourceFork_Created, "Resource Fork: Created"},
    {"LocalizedMI.kResourceFork_Saved", LocalizedMI::kResourceFork_Saved, "Resource Fork: Saved"},
    {"LocalizedMI.kSeconds", LocalizedMI::kSeconds, "seconds"},
    {"LocalizedMI.kLabel_FileSize", LocalizedMI::kLabel_FileSize, "File Size: "},
    {"LocalizedMI.kCopyToClipboard", LocalizedMI::kCopyToClipboard, "Copy To Clipboard"},
    {"LocalizedMI.kDetectMinimum", LocalizedMI::kDetectMinimum, "Detect only necessary info for version determination"},
    {"LocalizedMI.kLabel_Created", LocalizedMI::kLabel_Created, "Created:"},
    {"LocalizedMI.kLabel_Saved", LocalizedMI::kLabel_Saved, "Saved:"},
    {"LocalizedMI.kLabel_Refer_to_the_List", LocalizedMI::kLabel_Refer_to_the_List, "Refer to the List"},
    {"LocalizedMI.kDecision", LocalizedMI::kDecision, "Decision"},
    {"LocalizedMI.kClose", LocalizedMI::kClose, "Close"},
    {"LocalizedMI.kExport", LocalizedMI::kExport, "Export..."},
    {"LocalizedMenu.kDelete", LocalizedMenu::kDelete, "Delete"},
    {"LocalizedMenu.kCut", LocalizedMenu::kCut, "Cut"},
    {"LocalizedMenu.kFile", LocalizedMenu::kFile, "File"},
    {"LocalizedMenu.kEdit", LocalizedMenu::kEdit, "Edit"},
    {"LocalizedMenu.kCopy", LocalizedMenu::kCopy, "Copy"},
    {"LocalizedMenu.kPaste", LocalizedMenu::kPaste, "Paste"},
    {"LocalizedMenu.kHelp", LocalizedMenu::kHelp, "Help"},
    {"LocalizedMenu.kSelectAll", LocalizedMenu::kSelectAll, "Select All"},
    {"LocalizedMenu.kQuit", LocalizedMenu::kQuit, "Quit"},
    {"LocalizedMenu.kFileClose", LocalizedMenu::kFileClose, "Close"},
    {"LocalizedMenu.kWindow", LocalizedMenu::kWindow, "Window"},
    {"LocalizedMenu.kMinimize", LocalizedMenu::kMinimize, "Minimize"},
    {"LocalizedMenu.kZoom", LocalizedMenu::kZoom, "Zoom"},
    {"LocalizedMenu.kBringAllToFront", LocalizedMenu::kBringAllToFront, "Bring All to Front"},
    {"LocalizedMenu.kLocal", LocalizedMenu::kLocal, "en"},
    {"MyGlobal.kNotDetected", MyGlobal::kNotDetected, "-- Not detected due to limiting read size --"},
    {"MyGlobal.kDetectInfo", MyGlobal::kDetectInfo, "Detect Info"},
    {"MyGlobal.kDetect_Info_without_Limiting_Read_Size", MyGlobal::kDetect_Info_without_Limiting_Read_Size,
     "Detect Info without Limiting Read Size"},
    {"LocalizedMI.kSaveFilter_Text", LocalizedMI::kSaveFilter_Text, "Text"},
    {"LocalizedMI.kSaveFilter_AllFiles", LocalizedMI::kSaveFilter_AllFiles, "All files"},
    {"Localized.kMassage_Defect2200", Localized::kMassage_Defect2200,
     "Danger!\rIllustrator CC 2018 v22.0.0 is installed"},
    {"Localized.kMassage_Defect2200_Explanation", Localized::kMassage_Defect2200_Explanation,
     "There is a serious bug in v22.0.0.\rPlease update it now."},
    {"Localized.kMassage_Defect2100", Localized::kMassage_Defect2100, "Danger!\rIllustrator CC 2017 v%1 is installed"},
    // clang-format off
    {"Localized.kMassage_Defect2100_Explanation", Localized::kMassage_Defect2100_Explanation, "There is a problem which causes garbled characters of spot color name in v%1. Please update it now."},
    {"Localized.kMassage_Defect2531", Localized::kMassage_Defect2531, "Danger!\rIllustrator CC 2021 v25.3.1 is installed"},
    {"Localized.kMassage_Defect2531_Explanation", Localized::kMassage_Defect2531_Explanation, "There is serious bugs in v25.3.1.\rPlease do not use this version."},
    // clang-format on
    {"Localized.kMassage_CouldNotStart", Localized::kMassage_CouldNotStart, "Could not start %1."},
    {"Localized.kMassage_OneDocumentNotOpened", Localized::kMassage_OneDocumentNotOpened, "1 document was not opened."},
    {"Localized.kMassage_DocumentsNotOpened", Localized::kMassage_DocumentsNotOpened, "%1 documents were not opened."},
    {"Localized.kMassage_UnexpectedError", Localized::kMassage_UnexpectedError, "An unexpected error occurred."},
    // clang-format off
    {"Localized.kMassage_DocumentNotHandled", Localized::kMassage_DocumentNotHandled, "The document “%1” could not be handled."},
    {"Localized.kMassage_OtherDocumentsGoOn", Localized::kMassage_OtherDocumentsGoOn, "The other documents are handled as usual."},
    {"Localized.kMassage_ImportIcons", Localized::kMassage_ImportIcons, "Import file icons from Illustrator.app installed."},
    {"Localized.kMassage_ImportIcons_Explanation", Localized::kMassage_ImportIcons_Explanation, "This process is executed as necessary."},
    {"Localized.kMassage_LaunchNoProgram", Localized::kMassage_LaunchNoProgram, "The application's Info.plist names no program to start."},
    {"Localized.kMassage_LaunchInvalidProgram", Localized::kMassage_LaunchInvalidProgram, "The application's Info.plist names an invalid program."},
    {"Localized.kMassage_LaunchProgramMissing", Localized::kMassage_LaunchProgramMissing, "The application's program was not found."},
    {"Localized.kMassage_LaunchNotExecutable", Localized::kMassage_LaunchNotExecutable, "The application's program may not be executed."},
    // clang-format on
    {"Localized.kMassage_LaunchFailed", Localized::kMassage_LaunchFailed, "The application could not be started: %1"},
    {"Localized.kMassage_LaunchAppMissing", Localized::kMassage_LaunchAppMissing,
     "The application can no longer be found."},
    {"Localized.kMassage_LaunchNoLauncher", Localized::kMassage_LaunchNoLauncher,
     "Applications cannot be started here."},
    {"Localized.kLabel_AboutVersion", Localized::kLabel_AboutVersion, "Version %1 (%2)"},
    {"Localized.kIdleHint", Localized::kIdleHint,
     "Drop Illustrator or EPS documents here, or open them with Vorn Ai. Each one opens in the Illustrator version "
     "that created it."},
    {"Localized.kOK", Localized::kOK, "OK"},
    {"LocalizedMI.kMassage_ExportFailed", LocalizedMI::kMassage_ExportFailed, "The list could not be exported."},
    {"LocalizedMI.kMassage_NotOverDocument", LocalizedMI::kMassage_NotOverDocument,
     "The list cannot be saved over the document itself. Choose another name."},
    {"LocalizedMI.kMassage_Unreadable", LocalizedMI::kMassage_Unreadable, "The document could not be read."},
    {"LocalizedMenu.kAboutApp", LocalizedMenu::kAboutApp, "About %1"},
    {"LocalizedMenu.kAbout", LocalizedMenu::kAbout, "About"},
    {"LocalizedMenu.kFileQuit", LocalizedMenu::kFileQuit, "Quit"},
    {"LocalizedMenu.kUndo", LocalizedMenu::kUndo, "&Undo"},
    {"LocalizedMenu.kRedo", LocalizedMenu::kRedo, "Redo"},
    // clang-format off
    {"Localized.kBubble_Defect2531", Localized::kBubble_Defect2531, "This file is saved in 2021 (%1).\rPlease handle this carefully."},
    {"Localized.kBubble_Defect2200", Localized::kBubble_Defect2200, "This file is saved in CC 2018 (%1).\rPlease handle this carefully."},
    {"Localized.kBubble_Defect2100", Localized::kBubble_Defect2100, "This file is saved in CC 2017 (%1).\rBeware the garbled of spot color name."},
    {"Localized.kBubble_NoMinorVersionMatch", Localized::kBubble_NoMinorVersionMatch, "There is no Illustrator.app\rwith minor version matches"},
    {"Localized.kBubble_NoMajorVersionMatch", Localized::kBubble_NoMajorVersionMatch, "There is no Illustrator.app\rwith major version matches"},
    {"Localized.kBubble_OtherVersionRunning", Localized::kBubble_OtherVersionRunning, "Another version of Illustrator.app\ris already running"},
    {"Localized.kBubble_NoAccurateVersion", Localized::kBubble_NoAccurateVersion, "No accurate version info\rwas detected"},
    // clang-format on
    {"Localized.kBubble_SavedDown", Localized::kBubble_SavedDown, "This file has been saved\rwith the version down"},
    {"Localized.kBubble_NotIllustratorFile", Localized::kBubble_NotIllustratorFile,
     "This file is\rNOT an Illustrator file"},
    {"Localized.kBubble_NotDetectedWithinReadSize", Localized::kBubble_NotDetectedWithinReadSize,
     "There is info that was not detected\rdue to limiting read size"},
    {"Localized.kOpenWith", Localized::kOpenWith, "Open with %1"},
    {"Localized.kQuitApp", Localized::kQuitApp, "Quit %1"},
    {"Localized.kMassage_NotOpenedIn", Localized::kMassage_NotOpenedIn, "The document could not be opened in %1."},
    {"Localized.kLabel_Photoshop", Localized::kLabel_Photoshop, "Photoshop"},
    {"Localized.kMassage_NoDisplay", Localized::kMassage_NoDisplay,
     "There is no display to show Vorn Ai on.\nRun it under a virtual X server (xvfb-run, from the package xvfb):\n"
     "    %2xvfb-run -a %1 DOCUMENT...\n"
     "or with no window system at all, where no window can be answered:\n    QT_QPA_PLATFORM=offscreen %1 DOCUMENT..."},
    {"Localized.kMassage_DisplayRefused", Localized::kMassage_DisplayRefused,
     "The display %1 refused access to Vorn Ai.\nAn X server lets in only the programs that show it its key. They "
     "read it from the file that XAUTHORITY names, or from ~/.Xauthority when XAUTHORITY is not set; here that is "
     "\u201c%2\u201d. After su or sudo it is often another user's file, or none. Give the file of the user who "
     "started the display, one this user may read:\n    XAUTHORITY=/home/USER/.Xauthority %3 DOCUMENT..."},
    {"Localized.kMassage_PrefsNotSaved", Localized::kMassage_PrefsNotSaved,
     "The preferences could not be saved to \u201c%1\u201d."},
    {"Localized.kMassage_PrefsChangesLost", Localized::kMassage_PrefsChangesLost,
     "Preferences changed in this run are lost."},
    {"Localized.kMassage_PrefsNoPermission", Localized::kMassage_PrefsNoPermission,
     "You have no permission to write there."},
    {"Localized.kMassage_PrefsReadOnlyDisk", Localized::kMassage_PrefsReadOnlyDisk, "Its disk is read-only."},
    {"Localized.kMassage_PrefsDiskFull", Localized::kMassage_PrefsDiskFull, "Its disk is full."},
    {"Localized.kMassage_PrefsNotAFolder", Localized::kMassage_PrefsNotAFolder, "A part of its path is not a folder."},
    {"Localized.kMassage_PrefsLockInUse", Localized::kMassage_PrefsLockInUse,
     "Its lock file \u201c%1\u201d is kept by another program."},
    {"Localized.kMassage_PrefsSystemReason", Localized::kMassage_PrefsSystemReason, "The system reports: %1."},
    {"Localized.kMassage_PrefsUnknownReason", Localized::kMassage_PrefsUnknownReason, "The reason is not known."},
    {"Localized.kMassage_PrefsSavedNotSynced", Localized::kMassage_PrefsSavedNotSynced,
     "The preferences were saved to \u201c%1\u201d, but may not last."},
    {"Localized.kMassage_PrefsMayBeUndone", Localized::kMassage_PrefsMayBeUndone,
     "Preferences changed in this run are kept, but a power failure could still undo them."},
    {"Localized.kMassage_IsAPackage", Localized::kMassage_IsAPackage, "Is a package, not a document"},
    {"Localized.kMassage_NotARegularFile", Localized::kMassage_NotARegularFile, "Is not a regular file"},
    {"Localized.kMassage_XmpReaderUnusable", Localized::kMassage_XmpReaderUnusable,
     "The XMP reader “%1” cannot be used."},
    {"Localized.kMassage_XmpReaderNotStarted", Localized::kMassage_XmpReaderNotStarted, "It could not be started: %1."},
    {"Localized.kMassage_XmpReaderExited", Localized::kMassage_XmpReaderExited,
     "It ended as soon as it was started, with exit code %1."},
    {"Localized.kMassage_XmpReaderKilled", Localized::kMassage_XmpReaderKilled,
     "It ended as soon as it was started, by signal %1."},
    {"Localized.kMassage_XmpReaderSetUpFailed", Localized::kMassage_XmpReaderSetUpFailed,
     "It could not set up its limits or the XMP toolkit."},
    {"Localized.kMassage_XmpReaderSilent", Localized::kMassage_XmpReaderSilent,
     "It did not say that it was ready within %1 seconds."},
    {"Localized.kMassage_XmpReaderNotTheReader", Localized::kMassage_XmpReaderNotTheReader,
     "What it says is not what the XMP reader says: it is another program."},
    {"Localized.kMassage_XmpReaderGoingOn", Localized::kMassage_XmpReaderGoingOn,
     "Until Vorn Ai is started again, documents are read without the XMP toolkit: a CreatorTool that only the "
     "toolkit finds is left empty."},
    {"Localized.kMassage_XmpReaderGoingOnThisRun", Localized::kMassage_XmpReaderGoingOnThisRun,
     "For the rest of this run, documents are read without the XMP toolkit: a CreatorTool that only the toolkit "
     "finds is left empty."},
    {"Localized.kMassage_RuntimeFolderNotUsed", Localized::kMassage_RuntimeFolderNotUsed,
     "The runtime folder \u201c%1\u201d that XDG_RUNTIME_DIR names is not used: %2. The folder \u201c%3\u201d is used "
     "instead."},
    {"Localized.kMassage_RuntimeFolderNoneUsable", Localized::kMassage_RuntimeFolderNoneUsable,
     "The runtime folder \u201c%1\u201d that XDG_RUNTIME_DIR names is not used: %2. Nor can the folder \u201c%3\u201d "
     "be used in its place: %4."},
    {"Localized.kMassage_RuntimeFolderFallbackUnusable", Localized::kMassage_RuntimeFolderFallbackUnusable,
     "XDG_RUNTIME_DIR is not set, and the folder \u201c%1\u201d cannot be used as the runtime folder in its place: "
     "%2."},
    {"Localized.kMassage_RuntimeFolder_CannotBeMade", Localized::kMassage_RuntimeFolder_CannotBeMade,
     "it cannot be made (%1)"},
    {"Localized.kMassage_RuntimeFolder_Link", Localized::kMassage_RuntimeFolder_Link, "it is a symbolic link"},
    {"Localized.kMassage_RuntimeFolder_NotAFolder", Localized::kMassage_RuntimeFolder_NotAFolder, "it is not a folder"},
    {"Localized.kMassage_RuntimeFolder_SomeoneElses", Localized::kMassage_RuntimeFolder_SomeoneElses,
     "it belongs to %1, not to %2"},
    {"Localized.kMassage_RuntimeFolder_NotPrivate", Localized::kMassage_RuntimeFolder_NotPrivate,
     "its access mode is %1, not 0700"},
};

// A few Japanese texts, the ones whose wording follows the desktop's conventions: a full-width colon
// with no blank after a label, the ellipsis character, 書類 for a document.
const struct {
    // Called with "ja"; the rows carry no key, so a failure is reported through the two texts
    // alone.
    Accessor accessor;
    // Expected Japanese text in UTF-8, compared exactly, full-width punctuation included.
    const char* japanese;
} kJapanese[] = {
    {Localized::kLabel_CreatedVersion, "作成："},
    {Localized::kLabel_SavedVersion, "保存："},
    {Localized::kLabel_LimitingReadSize, "読み込みサイズの制限："},
    {Localized::kLabe_Prefs0, "Illustrator 書類を開く条件："},
    {Localized::kLabe_Prefs3, "書類を開かずに、常に情報ウインドウを表示する"},
    {Localized::kMenu_Preferences, "環境設定\u2026"},
    {Localized::kMassage_SystemRequirementMojave, "Vorn Ai の動作環境は macOS Mojave 10.14 までです。"},
    {LocalizedMI::kInfo, "項目"},
    {LocalizedMI::kLabel_FileSize, "ファイルサイズ："},
    {LocalizedMI::kFinderInfo_Creator, "Finder 情報：クリエータ"},
    {LocalizedMI::kExport, "書き出す\u2026"},
    {LocalizedMenu::kMinimize, "しまう"},
    {LocalizedMI::kSaveFilter_AllFiles, "すべてのファイル"},
};

// The Japanese of the alerts, labels and menu captions that are put together in code, written out so
// that a slip in the translation file shows. Line breaks are carriage returns, as in the English.
const struct {
    // Same shape as kJapanese, but for texts whose line breaks and placeholders (%1, %2) must
    // match in position too.
    Accessor accessor;
    // Line breaks are \r as in the English, and the placeholders may swap order, as in
    // kMassage_RuntimeFolder_SomeoneElses, where %2 comes before %1.
    const char* japanese;
} kJapaneseAlerts[] = {
    {Localized::kMassage_Defect2200, "危険！\rIllustrator CC 2018 v22.0.0 が\rインストールされています"},
    {Localized::kMassage_Defect2200_Explanation,
     "v22.0.0 には深刻なバグがあります。\rすぐにアップデートしてください。"},
    {Localized::kMassage_Defect2100, "危険！\rIllustrator CC 2017 v%1 が\rインストールされています"},
    {Localized::kMassage_Defect2100_Explanation,
     "v%1 には特色名の文字化けを誘発する不具合があります。\rすぐにアップデートしてください。"},
    {Localized::kMassage_Defect2531, "危険！\rIllustrator CC 2021 v25.3.1 が\rインストールされています"},
    {Localized::kMassage_Defect2531_Explanation,
     "v25.3.1 には深刻なバグがあります。\rこのバージョンを使わないでください。"},
    {Localized::kMassage_CouldNotStart, "%1 を起動できませんでした。"},
    {Localized::kMassage_OneDocumentNotOpened, "1 個の書類は開かれていません。"},
    {Localized::kMassage_DocumentsNotOpened, "%1 個の書類は開かれていません。"},
    {Localized::kMassage_UnexpectedError, "予期しないエラーが発生しました。"},
    {Localized::kMassage_DocumentNotHandled, "書類 “%1” を処理できませんでした。"},
    {Localized::kMassage_OtherDocumentsGoOn, "残りの書類の処理を続けます。"},
    {Localized::kMassage_ImportIcons, "インストールされている Illustrator.app から\rファイルアイコンを取り込みます。"},
    {Localized::kMassage_ImportIcons_Explanation, "この処理は必要に応じて実行されます。"},
    {Localized::kMassage_LaunchNoProgram, "アプリケーションの Info.plist に起動するプログラムがありません。"},
    {Localized::kMassage_LaunchInvalidProgram, "アプリケーションの Info.plist のプログラム名が不正です。"},
    {Localized::kMassage_LaunchProgramMissing, "アプリケーションのプログラムが見つかりません。"},
    {Localized::kMassage_LaunchNotExecutable, "アプリケーションのプログラムを実行できません。"},
    {Localized::kMassage_LaunchFailed, "アプリケーションを起動できませんでした：%1"},
    {Localized::kMassage_LaunchAppMissing, "アプリケーションが見つかりません。"},
    {Localized::kMassage_LaunchNoLauncher, "アプリケーションを起動する手段がありません。"},
    {Localized::kMassage_PrefsNotSaved, "環境設定を「%1」に保存できませんでした。"},
    {Localized::kMassage_PrefsChangesLost, "今回変更した環境設定は失われます。"},
    {Localized::kMassage_PrefsNoPermission, "そこに書き込む権限がありません。"},
    {Localized::kMassage_PrefsReadOnlyDisk, "保存先のディスクは読み出し専用です。"},
    {Localized::kMassage_PrefsDiskFull, "保存先のディスクに空きがありません。"},
    {Localized::kMassage_PrefsNotAFolder, "パスの途中にフォルダでない項目があります。"},
    {Localized::kMassage_PrefsLockInUse, "ロックファイル「%1」がほかのプログラムに使用されています。"},
    {Localized::kMassage_PrefsSystemReason, "システムからの報告：%1。"},
    {Localized::kMassage_PrefsUnknownReason, "原因はわかりません。"},
    {Localized::kMassage_PrefsSavedNotSynced,
     "環境設定を「%1」に保存しましたが、失われるおそれがあります。"},
    {Localized::kMassage_PrefsMayBeUndone,
     "今回変更した環境設定は保存されていますが、停電などで電源が切れると元に戻る可能性があります。"},
    {Localized::kLabel_AboutVersion, "バージョン %1 (%2)"},
    {Localized::kIdleHint, "Illustrator や EPS の書類をここにドロップするか、Vorn Ai "
                           "で開いてください。書類は作成したバージョンの Illustrator で開かれます。"},
    {LocalizedMI::kMassage_ExportFailed, "リストを書き出せませんでした。"},
    {LocalizedMI::kMassage_NotOverDocument, "書類そのものに上書きすることはできません。別の名前を選んでください。"},
    {LocalizedMI::kMassage_Unreadable, "書類を読み込めませんでした。"},
    {LocalizedMenu::kAboutApp, "%1 について"},
    {Localized::kBubble_Defect2531, "このファイルは 2021（%1）で保存されています。\r慎重な取り扱いが必要です。"},
    {Localized::kBubble_Defect2200, "このファイルは CC 2018（%1）で保存されています。\r慎重な取り扱いが必要です。"},
    {Localized::kBubble_Defect2100,
     "このファイルは CC 2017（%1）で保存されています。\r特色名の文字化けに注意が必要です。"},
    {Localized::kBubble_NoMinorVersionMatch, "マイナーバージョンが一致している\rIllustrator.app がありません"},
    {Localized::kBubble_NoMajorVersionMatch, "同じメジャーバージョンの\rIllustrator.app がありません"},
    {Localized::kBubble_OtherVersionRunning, "別バージョンの Illustrator.app が\r起動しています"},
    {Localized::kBubble_NoAccurateVersion, "正確なバージョン情報を\r検出できません"},
    {Localized::kBubble_SavedDown, "バージョンダウン保存\rされています"},
    {Localized::kBubble_NotIllustratorFile, "Illustrator ファイル\rではありません"},
    {Localized::kBubble_NotDetectedWithinReadSize, "読込サイズ制限により\r検出できなかった情報があります"},
    {Localized::kOpenWith, "%1 で開く"},
    {Localized::kQuitApp, "%1 を終了"},
    {Localized::kMassage_NotOpenedIn, "%1 で書類を開けませんでした。"},
    {Localized::kMassage_NoDisplay, "Vorn Ai を表示するディスプレイがありません。\n"
                                    "仮想 X サーバで実行してください（xvfb-run、パッケージ xvfb に含まれます）：\n"
                                    "    %2xvfb-run -a %1 書類\u2026\nウインドウシステムなしで実行することもできます"
                                    "（ウインドウには応答できません）：\n    QT_QPA_PLATFORM=offscreen %1 書類\u2026"},
    {Localized::kMassage_DisplayRefused,
     "ディスプレイ %1 は Vorn Ai の接続を拒否しました。\nX サーバは、自分の鍵を示したプログラムだけを受け入れます。"
     "プログラムはその鍵を XAUTHORITY が指すファイルから、XAUTHORITY が設定されていなければ ~/.Xauthority "
     "から読みます。ここでは「%2」です。su や sudo の後では、それが別のユーザのファイルであったり、存在しなかったり"
     "します。ディスプレイを起動したユーザのファイルで、このユーザが読めるものを指定してください：\n"
     "    XAUTHORITY=/home/USER/.Xauthority %3 書類\u2026"},
    {Localized::kMassage_RuntimeFolderNotUsed,
     "XDG_RUNTIME_DIR が指すランタイムフォルダ「%1」は使用しません：%2。代わりにフォルダ「%3」を使用します。"},
    {Localized::kMassage_RuntimeFolderNoneUsable,
     "XDG_RUNTIME_DIR が指すランタイムフォルダ「%1」は使用しません：%2。代わりのフォルダ「%3」も使用できません：%4。"},
    {Localized::kMassage_RuntimeFolderFallbackUnusable,
     "XDG_RUNTIME_DIR が設定されておらず、代わりのフォルダ「%1」もランタイムフォルダとして使用できません：%2。"},
    {Localized::kMassage_RuntimeFolder_CannotBeMade, "作成できません（%1）"},
    {Localized::kMassage_RuntimeFolder_Link, "シンボリックリンクです"},
    {Localized::kMassage_RuntimeFolder_NotAFolder, "フォルダではありません"},
    {Localized::kMassage_RuntimeFolder_SomeoneElses, "所有者が %2 ではなく %1 です"},
    {Localized::kMassage_RuntimeFolder_NotPrivate, "アクセス権が 0700 ではなく %1 です"},
};

// Texts shown unchanged in every language: the menu's fixed captions, the alerts' button and a
// product's name.
const char* const kAsIs[] = {"Localized.kOK",       "LocalizedMenu.kAbout", "LocalizedMenu.kFileQuit",
                             "LocalizedMenu.kUndo", "LocalizedMenu.kRedo",  "Localized.kLabel_Photoshop"};

// Walks the catalogue's entries and kAccessors side by side, so adding, removing, renaming or
// moving a constant in the catalogue fails either the count or a key comparison.
TEST_F(Language, EveryConstantAnswersItsEnglishText)
{
    // Filled in by entries() through the pointer; it starts at 0 so it holds a defined value
    // before the call.
    int count = 0;
    const LocalizedCatalogue::Entry* entries = LocalizedCatalogue::entries(&count);
    // Every constant of the catalogue is pinned here, in the catalogue's order.
    ASSERT_EQ(count, int(std::size(kAccessors)));
    // The ASSERT above ends the test on a count mismatch, so i always stays within kAccessors
    // here.
    for (int i = 0; i < count; ++i) {
        // EXPECT_STREQ compares the contents of the two C strings, not their addresses, so the
        // table's literals may differ in storage from the catalogue's.
        EXPECT_STREQ(kAccessors[i].key, entries[i].key);
        // The language is given explicitly as "en", so the result does not depend on the current
        // language. The key is streamed into the failure message to name the failing row.
        EXPECT_EQ(kAccessors[i].accessor(QStringLiteral("en")), QString::fromUtf8(kAccessors[i].english))
            << kAccessors[i].key;
    }
}

// First checks the written-out Japanese texts, then scans the Japanese of every accessor for ASCII
// forms the conventions replace, so a new key cannot slip an ASCII label through.
TEST_F(Language, JapaneseTextsFollowTheDesktopConventions)
{
    // Every row of kJapanese must match exactly in Japanese.
    for (const auto& row : kJapanese)
        EXPECT_EQ(row.accessor(QStringLiteral("ja")), QString::fromUtf8(row.japanese));
    // The alert rows go through the same exact comparison, \r breaks and placeholders included.
    for (const auto& row : kJapaneseAlerts)
        EXPECT_EQ(row.accessor(QStringLiteral("ja")), QString::fromUtf8(row.japanese));
    // No Japanese text keeps the plain-text forms the conventions replace.
    for (const auto& row : kAccessors) {
        // Taken for every key, the as-is texts too, so those must also pass the three checks
        // below.
        const QString ja = row.accessor(QStringLiteral("ja"));
        EXPECT_FALSE(ja.contains(QStringLiteral("..."))) << row.key;
        // No ASCII colon may appear anywhere in Japanese. Labels use the full-width colon, and no
        // other Japanese text may contain the ASCII one either, even inside a command line.
        EXPECT_FALSE(ja.contains(u':')) << row.key;
        // English labels such as "File Size: " end in a blank. Their Japanese ends at the
        // full-width colon, and any other text must not end in a blank either.
        EXPECT_FALSE(ja.endsWith(u' ')) << row.key;
    }
}

// Checks that the catalogue's asIs flags match kAsIs both ways. It then checks that every key has
// a non-empty Japanese text that differs from its English unless the key is as-is, and that both
// language accessors answer "ja".
TEST_F(Language, JapaneseHasEveryKeyAndBothTagsReadJa)
{
    int count = 0;
    const LocalizedCatalogue::Entry* entries = LocalizedCatalogue::entries(&count);
    for (int i = 0; i < count; ++i) {
        // Keys are ASCII, so fromLatin1 reads them exactly. std::find then compares this QString
        // with each const char* of kAsIs through QString's operator==.
        const QString key = QString::fromLatin1(entries[i].key);
        const bool asIs = std::find(std::begin(kAsIs), std::end(kAsIs), key) != std::end(kAsIs);
        // A flagged key missing from kAsIs fails here, and so does a listed key without the flag.
        EXPECT_EQ(entries[i].asIs, asIs) << entries[i].key;
    }
    // Compares each key's two languages; kAsIs is searched again because the rows of kAccessors
    // carry only the key text.
    for (const auto& row : kAccessors) {
        const QString ja = row.accessor(QStringLiteral("ja"));
        const QString en = row.accessor(QStringLiteral("en"));
        // An empty Japanese text fails here on its own, before the comparison with English below.
        EXPECT_FALSE(ja.isEmpty()) << row.key;
        if (std::find(std::begin(kAsIs), std::end(kAsIs), QString::fromLatin1(row.key)) != std::end(kAsIs)) {
            // As-is texts must come back identical in both languages. continue skips the
            // inequality check that would otherwise fail them.
            EXPECT_EQ(ja, en) << row.key << " is shown unchanged in every language";
            continue;
        }
        // A text equal to its English one would mean the key is missing from the translation.
        EXPECT_NE(ja, en) << row.key << " has no Japanese text";
    }
    // Called with "ja", the two language accessors answer "ja", while their English rows in
    // kAccessors answer "en".
    EXPECT_EQ(Localized::klang(QStringLiteral("ja")), "ja");
    EXPECT_EQ(LocalizedMenu::kLocal(QStringLiteral("ja")), "ja");
}

// A language with no translation: "fr_FR" is cut to its language part "fr", which currentLanguage
// reports, yet every text, the language accessors included, stays English.
TEST_F(Language, ALanguageWithoutTranslationGivesEnglish)
{
    // Set as the current language, so the accessors below are called without a tag.
    setCurrentLanguage(QStringLiteral("fr_FR"));
    EXPECT_EQ(LocalizedCatalogue::currentLanguage(), "fr");
    EXPECT_EQ(Localized::kOpen(), "Open");
    EXPECT_EQ(Localized::klang(), "en");
    EXPECT_EQ(LocalizedMenu::kLocal(), "en");
    // Being recognised, "fr" is still not Japanese; isJapanese is true only for the Japanese tags
    // tried in the next test.
    EXPECT_FALSE(LocalizedCatalogue::isJapanese());
}

// Three spellings must each select Japanese: the bare tag, one with region and encoding, and one
// in upper case with a hyphen as separator.
TEST_F(Language, JapaneseAsTheCurrentLanguage)
{
    for (const char* tag : {"ja", "ja_JP.UTF-8", "JA-jp"}) {
        // SCOPED_TRACE adds the tag to any failure in this iteration, since every spelling runs
        // the same checks.
        SCOPED_TRACE(tag);
        setCurrentLanguage(QString::fromLatin1(tag));
        // With no argument, each accessor below answers in the current language set just above.
        EXPECT_EQ(Localized::klang(), "ja");
        EXPECT_EQ(LocalizedMenu::kLocal(), "ja");
        EXPECT_TRUE(LocalizedCatalogue::isJapanese());
        // The text for kOpen confirms that plain accessors, not only the language ones, switch to
        // Japanese.
        EXPECT_EQ(Localized::kOpen(), QString::fromUtf8("開く"));
        // An explicit language wins over the current one.
        EXPECT_EQ(Localized::kOpen(QStringLiteral("en")), "Open");
    }
}

// The key kNoSuchText is absent from the catalogue, while kOpen is present in it; both are looked
// up with Japanese as the current language.
TEST_F(Language, AKeyWithoutTranslationFallsBackToEnglish)
{
    setCurrentLanguage(QStringLiteral("ja"));
    // With QString() as the language, lookup answers in the current language, as the second call
    // shows. An unknown key gives back the English text passed in, unchanged.
    EXPECT_EQ(LocalizedCatalogue::lookup("Localized.kNoSuchText", "English only", QString()), "English only");
    // The English passed in is ignored when the key has a Japanese text.
    EXPECT_EQ(LocalizedCatalogue::lookup("Localized.kOpen", "Open", QString()), QString::fromUtf8("開く"));
}

// The POSIX "C" locale counts as English, both in currentLanguage and in klang.
TEST_F(Language, TheCLocaleIsEnglish)
{
    setCurrentLanguage(QStringLiteral("C"));
    EXPECT_EQ(LocalizedCatalogue::currentLanguage(), "en");
    EXPECT_EQ(Localized::klang(), "en");
}

// Pairs of constants with near-equal English: three dots against the ellipsis character, and
// "Save:" against "Saved:". If the two keys of a pair were merged into one, one of these checks
// would fail.
TEST_F(Language, TextsThatLookAlikeStayDistinct)
{
    EXPECT_EQ(Localized::kMenu_Preferences(QStringLiteral("en")), "Preferences...");
    EXPECT_EQ(Localized::kMenuPreferences(QStringLiteral("en")), QString::fromUtf8("Preferences\u2026"));
    EXPECT_EQ(Localized::kLabel_SavedVersion(QStringLiteral("en")), "Save:");
    EXPECT_EQ(LocalizedMI::kLabel_Saved(QStringLiteral("en")), "Saved:");
    // Pinned in full next to kMassage_Quit's look-alike menu constants, kQuitVorn and
    // LocalizedMenu::kQuit, whose texts start the same way.
    EXPECT_EQ(Localized::kMassage_Quit(QStringLiteral("en")),
              "Quit Vorn Ai as this system does not meet the requirements.");
}

// The marker must be recognised in each language, "fr" standing for one without a translation, and
// in upper case as well. An empty string and a version number must not count as the marker.
TEST_F(Language, TheNotDetectedMarkerComparesInEveryLanguage)
{
    for (const char* language : {"en", "ja", "fr"}) {
        SCOPED_TRACE(language);
        setCurrentLanguage(QString::fromLatin1(language));
        // Taken in the current language, so each iteration checks that language's own marker text.
        const QString marker = MyGlobal::kNotDetected();
        EXPECT_TRUE(MyGlobal::isNotDetected(marker));
        // The upper-case form must still match, so isNotDetected compares without regard to case.
        EXPECT_TRUE(MyGlobal::isNotDetected(marker.toUpper()));
        EXPECT_FALSE(MyGlobal::isNotDetected(QString()));
        EXPECT_FALSE(MyGlobal::isNotDetected(QStringLiteral("25.3.1")));
    }
}

// Leaves the toolkit's texts English for the tests that follow.
class ToolkitLanguage : public Language {
protected:
    // English is set before installToolkitTranslations runs, because what that call installs
    // follows the current language. The base TearDown then clears the language as usual.
    void TearDown() override
    {
        setCurrentLanguage(QStringLiteral("en"));
        LocalizedCatalogue::installToolkitTranslations();
        Language::TearDown();
    }
};

// Walks a sequence of languages and checks each time what installToolkitTranslations reports. Qt's
// own texts, the message box captions and a file dialog question, must then follow, while our
// catalogue keeps answering in the same language.
TEST_F(ToolkitLanguage, TheToolkitsOwnTextsFollowTheLanguageOfOurs)
{
    // A toolkit source text; QCoreApplication::translate returns it unchanged when no installed
    // translation covers it.
    const char* const replaceQuestion = "%1 already exists.\nDo you want to replace it?";
    // In this order: a second language replaces the first, and English takes the toolkit's back.
    const struct {
        const char* language;
        // Expected return of installToolkitTranslations for this language: true only for the
        // Japanese tags.
        bool installed;
        // Expected caption of the standard Cancel button.
        const char* cancel;
        // Expected caption of the standard Yes button; the & marks the mnemonic letter, written
        // (&Y) after the Japanese word.
        const char* yes;
    } cases[] = {
        {"ja_JP.UTF-8", true, "キャンセル", "はい(&Y)"},
        {"en", false, "Cancel", "&Yes"},
        {"ja", true, "キャンセル", "はい(&Y)"},
        {"ja", true, "キャンセル", "はい(&Y)"},
        // A language we show no texts in shows English, and so do the toolkit's dialogs.
        {"de_DE", false, "Cancel", "&Yes"},
    };
    // The cases run in order, and each starts from the state the previous one left. The two "ja"
    // rows check that installing the same language again still reports true.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        setCurrentLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(LocalizedCatalogue::installToolkitTranslations(), c.installed);
        // Built anew in each case, so its standard buttons take their captions from the
        // translations installed just before.
        QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Yes | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8(c.cancel));
        EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8(c.yes));
        // Looked up in the "QFileDialog" context. A result that differs from the source text means
        // a toolkit translation is active, which must agree with installed.
        const QString question = QCoreApplication::translate("QFileDialog", replaceQuestion);
        EXPECT_EQ(question != QLatin1String(replaceQuestion), c.installed) << question.toStdString();
        // Our own texts are looked up apart from the toolkit's and keep answering.
        EXPECT_EQ(Localized::kCancel(), c.installed ? QString::fromUtf8("キャンセル") : QStringLiteral("Cancel"));
    }
}

} // namespace
