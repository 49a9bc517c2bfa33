#pragma once

#include <QString>

// The localized text constants, one accessor per text of LocalizedTexts.inc. Each one answers its
// text in the wanted language (the empty language means the current one): the translation when that
// language has one for the key "Module.name", the English text otherwise. Nothing is cached; every
// call looks the text up.

#define VORN_TEXT(module, name, english)                                                                               \
    namespace module {                                                                                                 \
    QString name(const QString& language = QString());                                                                 \
    }
#define VORN_TEXT_AS_IS(module, name, english) VORN_TEXT(module, name, english)
#include "foundation/LocalizedTexts.inc"
#undef VORN_TEXT_AS_IS
#undef VORN_TEXT

namespace LocalizedCatalogue {

struct Entry {
    const char* key;     // "Localized.kOpen"
    const char* english; // UTF-8
    bool asIs;           // shown unchanged in every language: no translation expected
};

// Every constant, in the order of LocalizedTexts.inc.
const Entry* entries(int* count);

// The lookup behind every constant.
QString lookup(const char* key, const char* english, const QString& language);

// The current language ("ja", "en", "fr", ...). Taken from the system locale unless overridden.
QString currentLanguage();
void setCurrentLanguage(const QString& language); // empty: back to the system locale

// True when the current language tag (Localized.klang) is "ja", ignoring case.
bool isJapanese();

// Installs the toolkit's own translations (standard buttons, file dialogs and their questions) for
// the language our texts are shown in, replacing those installed before; English installs none.
// Needs the application object. Answers whether a translation is installed now.
bool installToolkitTranslations();

} // namespace LocalizedCatalogue
