#include "foundation/Localized.h"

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

constexpr Entry kEntries[] = {
#define VORN_TEXT(module, name, english) {#module "." #name, english, false},
#define VORN_TEXT_AS_IS(module, name, english) {#module "." #name, english, true},
#include "foundation/LocalizedTexts.inc"
#undef VORN_TEXT_AS_IS
#undef VORN_TEXT
};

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

// The accessors: each passes its key and its English text to the one lookup.
#define VORN_TEXT(module, name, english)                                                                               \
    QString module::name(const QString& language)                                                                      \
    {                                                                                                                  \
        return LocalizedCatalogue::lookup(#module "." #name, english, language);                                       \
    }
#define VORN_TEXT_AS_IS(module, name, english) VORN_TEXT(module, name, english)
#include "foundation/LocalizedTexts.inc"
#undef VORN_TEXT_AS_IS
#undef VORN_TEXT
