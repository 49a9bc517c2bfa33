#pragma once

#include "support/CatalogueFixtures.h"
#include "support/FakeCatalogue.h"
#include "support/Fakes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Everything an in-process test of the shell stands on: the platform fakes, a fake applications
// root with the catalogue's fakes, a folder for documents, and every module-level state of the
// program back at its initial values (also after the test).
class ShellWorld {
public:
    ShellWorld();
    ~ShellWorld();

    fakes::ScopedFakes fakes;
    CatalogueFixtures::AppRoot root;
    FakeCatalogue catalogue;
    QTemporaryDir folder;

    // ROOT/"Adobe Illustrator <folder>"/Adobe Illustrator.app with that version.
    QByteArray addIllustrator(const QString& folder, const QString& version);

    // A document in the folder whose PostScript comments say which version created it; saved by
    // savedMajor (the created major when 0). Returns its path.
    QByteArray writeDocument(const QString& name, const QString& created, int savedMajor = 0);
    // Any bytes under a name in the folder.
    QByteArray writeFile(const QString& name, const QByteArray& bytes);
    QByteArray path(const QString& name) const;

private:
    std::unique_ptr<platform::ScopedServices> installed_;
};

// The major of a version text ("24.1.0" gives 24).
int majorOf(const QString& version);

// Document bytes that the analysis reads as created by `created` and saved by savedMajor.
QByteArray documentBytes(const QString& created, int savedMajor);

// Calls back while the condition is false, letting events run; false on time-out.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs action on the first modal window that comes up (polling from the event loop).
void onNextModal(const std::function<void(QWidget*)>& action, int timeoutMs = 10000);
