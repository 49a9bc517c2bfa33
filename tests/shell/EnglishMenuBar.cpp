// The menu bar takes its captions once, in the language of the moment: the shell tests make it in
// English before the first test, whichever test runs first and whatever language it sets.
#include "foundation/Localized.h"
#include "shell/MainMenuBar.h"

#include <gtest/gtest.h>

namespace {

class EnglishMenuBar : public ::testing::Environment {
public:
    void SetUp() override
    {
        LocalizedCatalogue::setCurrentLanguage(QStringLiteral("en"));
        MainMenuBar::instance();
        LocalizedCatalogue::setCurrentLanguage(QString());
    }
};

[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new EnglishMenuBar);

} // namespace
