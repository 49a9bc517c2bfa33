#pragma once

#include "support/CatalogueFixtures.h"
#include "support/FakeCatalogue.h"
#include "support/Fakes.h"
#include "catalogue/IllustratorApp.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "platform/Services.h"

#include <QDir>
#include <QString>
#include <memory>
#include <ostream>

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// The fakes the sheet and the preferences window reach (keys, alerts, screens, the catalogue's
// services with an empty applications root), with the preferences and the language at their start.
class MoreInfoServices {
public:
    MoreInfoServices()
    {
        forPlefs::resetToInitialValues();
        LocalizedCatalogue::setCurrentLanguage(QStringLiteral("en"));
        IllustratorApp::resetForTests();
        catalogue.paths.root = root.path();
        catalogue.paths.data = QDir::tempPath();
        scoped = std::make_unique<platform::ScopedServices>(catalogue.fill(fakes.services()));
    }
    ~MoreInfoServices()
    {
        scoped.reset();
        IllustratorApp::resetForTests();
        forPlefs::resetToInitialValues();
        LocalizedCatalogue::setCurrentLanguage(QString());
    }

    fakes::ScopedFakes fakes;
    FakeCatalogue catalogue;
    CatalogueFixtures::AppRoot root;
    fakes::FakeKeyState& keys = fakes.keys;
    fakes::FakeAlertSink& alerts = fakes.alerts;

private:
    std::unique_ptr<platform::ScopedServices> scoped;
};

// Where screenshots for review go: the build folder's screenshots/.
inline QString screenshotPath(const QString& name)
{
    QString base = qEnvironmentVariable("VORNAI_TEST_BUILD_DIR");
    if (base.isEmpty())
        base = QDir::tempPath();
    QDir dir(base);
    dir.mkpath(QStringLiteral("screenshots"));
    return dir.filePath(QStringLiteral("screenshots/") + name);
}
