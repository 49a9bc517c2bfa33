#include "foundation/Localized.h"

#include "foundation/LocalizedEnglish.h"
#include "foundation/TextHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QPointer>
#include <QTranslator>

#include <map>
#include <memory>

namespace LocalizedCatalogue {

namespace {

constexpr char kContext[] = "VornAi";

QMutex& mutex()
{
    static QMutex m;
    return m;
}

QString& languageOverride()
{
    static QString language;
    return language;
}

// "ja_JP", "ja-JP" and "JA" all name Japanese.
QString primaryTag(const QString& language)
{
    QString tag = language.trimmed().toLower();
    for (qsizetype i = 0; i < tag.size(); ++i) {
        const QChar c = tag.at(i);
        if (c == u'-' || c == u'_' || c == u'.' || c == u'@') {
            tag.truncate(i);
            break;
        }
    }
    if (tag == u"c" || tag == u"posix")
        return QStringLiteral("en");
    return tag;
}

QString translationFile(const QString& tag)
{
    return QStringLiteral(":/translations/vornai_%1.qm").arg(tag);
}

bool hasTranslation(const QString& tag)
{
    return tag == u"en" || QFile::exists(translationFile(tag));
}

// One translator per language, loaded on first use; null when the language ships none.
// The caller holds the mutex.
const QTranslator* translatorFor(const QString& tag)
{
    static std::map<QString, std::unique_ptr<QTranslator>> loaded;
    auto it = loaded.find(tag);
    if (it == loaded.end()) {
        auto translator = std::make_unique<QTranslator>();
        if (tag.isEmpty() || tag == u"en" || !translator->load(translationFile(tag)))
            translator.reset();
        it = loaded.emplace(tag, std::move(translator)).first;
    }
    return it->second.get();
}

QString systemLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    // The first of the user's languages that we ship; else the first one, which gets English.
    for (const QString& language : languages) {
        const QString tag = primaryTag(language);
        if (hasTranslation(tag))
            return tag;
    }
    return languages.isEmpty() ? QStringLiteral("en") : primaryTag(languages.first());
}

} // namespace

const Entry* entries(int* count)
{
    if (count)
        *count = int(std::size(kEntries));
    return kEntries;
}

QString lookup(const char* key, const char* english, const QString& language)
{
    const QString tag = primaryTag(language.isEmpty() ? currentLanguage() : language);
    if (tag != u"en") {
        QMutexLocker lock(&mutex());
        if (const QTranslator* translator = translatorFor(tag)) {
            const QString text = translator->translate(kContext, key);
            if (!text.isEmpty())
                return text;
        }
    }
    return QString::fromUtf8(english);
}

QString currentLanguage()
{
    {
        QMutexLocker lock(&mutex());
        if (!languageOverride().isEmpty())
            return languageOverride();
    }
    return systemLanguage();
}

void setCurrentLanguage(const QString& language)
{
    QMutexLocker lock(&mutex());
    languageOverride() = language.isEmpty() ? QString() : primaryTag(language);
}

bool isJapanese()
{
    return TextHelpers::sameText(Localized::klang(), QStringLiteral("ja"));
}

bool installToolkitTranslations()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    // Owned by the application object, so it goes with it.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    // The language our own texts are shown in: a language we ship no texts for shows English,
    // and the toolkit's dialogs follow it rather than the locale.
    const QString tag = primaryTag(Localized::klang());
    if (tag.isEmpty() || tag == u"en")
        return false;
    auto* translator = new QTranslator(application);
    if (!translator->load(QStringLiteral("qtbase_") + tag, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace LocalizedCatalogue

// Each constant looks its English text up in the table by its key, so that the text lives in one place.
namespace {

const char* englishFor(const char* key)
{
    for (const auto& entry : LocalizedCatalogue::kEntries) {
        if (qstrcmp(entry.key, key) == 0)
            return entry.english;
    }
    return "";
}

QString text(const char* key, const QString& language)
{
    return LocalizedCatalogue::lookup(key, englishFor(key), language);
}

} // namespace

#define VORN_CONSTANT(module, name) \
    QString module::name(const QString& language) { return text(#module "." #name, language); }

VORN_CONSTANT(Localized, kBooted)
VORN_CONSTANT(Localized, kCancel)
VORN_CONSTANT(Localized, kOpen)
VORN_CONSTANT(Localized, kLabel_CreatedVersion)
VORN_CONSTANT(Localized, klang)
VORN_CONSTANT(Localized, kMoreInfo)
VORN_CONSTANT(Localized, kVornAiPreferences)
VORN_CONSTANT(Localized, kMenu_Preferences)
VORN_CONSTANT(Localized, kLabe_Prefs1)
VORN_CONSTANT(Localized, kLabe_Prefs2)
VORN_CONSTANT(Localized, kLabe_Prefs0)
VORN_CONSTANT(Localized, kInfoCheck0)
VORN_CONSTANT(Localized, kInfoCheck1)
VORN_CONSTANT(Localized, kInfoCheck2)
VORN_CONSTANT(Localized, kLabe_Prefs3)
VORN_CONSTANT(Localized, kLabel_SavedVersion)
VORN_CONSTANT(Localized, kQuitVorn)
VORN_CONSTANT(Localized, kNotBoot)
VORN_CONSTANT(Localized, kCapIgnoreWarning)
VORN_CONSTANT(Localized, kCapMoreInDesignAreBooted)
VORN_CONSTANT(Localized, kCapRecommendNotOpenNow)
VORN_CONSTANT(Localized, kWillBoot)
VORN_CONSTANT(Localized, kCancelBoot)
VORN_CONSTANT(Localized, kLabel_LimitingReadSize)
VORN_CONSTANT(Localized, kMassage_put_VornAi)
VORN_CONSTANT(Localized, kMassage_Unable_to_import_ai_icon)
VORN_CONSTANT(Localized, Refer_to_the_more_info)
VORN_CONSTANT(Localized, kMenuPreferences)
VORN_CONSTANT(Localized, kNotificationWindowTitle)
VORN_CONSTANT(Localized, kMassage_Quit)
VORN_CONSTANT(Localized, kMassage_SystemRequirementMojave)
VORN_CONSTANT(Localized, kMassage_PrefsNotAFile)
VORN_CONSTANT(Localized, kMassage_PrefsTooLarge)
VORN_CONSTANT(Localized, kMassage_PrefsInitialValues)

VORN_CONSTANT(LocalizedMI, kInfo)
VORN_CONSTANT(LocalizedMI, kValue)
VORN_CONSTANT(LocalizedMI, kMicrosecond)
VORN_CONSTANT(LocalizedMI, kFileName)
VORN_CONSTANT(LocalizedMI, kFinderInfo_Creator)
VORN_CONSTANT(LocalizedMI, kFinderInfo_Type)
VORN_CONSTANT(LocalizedMI, kResourceFork_Created)
VORN_CONSTANT(LocalizedMI, kResourceFork_Saved)
VORN_CONSTANT(LocalizedMI, kSeconds)
VORN_CONSTANT(LocalizedMI, kLabel_FileSize)
VORN_CONSTANT(LocalizedMI, kCopyToClipboard)
VORN_CONSTANT(LocalizedMI, kDetectMinimum)
VORN_CONSTANT(LocalizedMI, kLabel_Created)
VORN_CONSTANT(LocalizedMI, kLabel_Saved)
VORN_CONSTANT(LocalizedMI, kLabel_Refer_to_the_List)
VORN_CONSTANT(LocalizedMI, kDecision)
VORN_CONSTANT(LocalizedMI, kClose)
VORN_CONSTANT(LocalizedMI, kExport)
VORN_CONSTANT(LocalizedMI, kSaveFilter_Text)
VORN_CONSTANT(LocalizedMI, kSaveFilter_AllFiles)

VORN_CONSTANT(LocalizedMenu, kDelete)
VORN_CONSTANT(LocalizedMenu, kCut)
VORN_CONSTANT(LocalizedMenu, kFile)
VORN_CONSTANT(LocalizedMenu, kEdit)
VORN_CONSTANT(LocalizedMenu, kCopy)
VORN_CONSTANT(LocalizedMenu, kPaste)
VORN_CONSTANT(LocalizedMenu, kHelp)
VORN_CONSTANT(LocalizedMenu, kSelectAll)
VORN_CONSTANT(LocalizedMenu, kQuit)
VORN_CONSTANT(LocalizedMenu, kFileClose)
VORN_CONSTANT(LocalizedMenu, kWindow)
VORN_CONSTANT(LocalizedMenu, kMinimize)
VORN_CONSTANT(LocalizedMenu, kZoom)
VORN_CONSTANT(LocalizedMenu, kBringAllToFront)
VORN_CONSTANT(LocalizedMenu, kLocal)

VORN_CONSTANT(MyGlobal, kNotDetected)
VORN_CONSTANT(MyGlobal, kDetectInfo)
VORN_CONSTANT(MyGlobal, kDetect_Info_without_Limiting_Read_Size)
