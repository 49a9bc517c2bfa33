/*
 * Puts the program's module-level state back through public calls: the preferences are restored
 * first, then the catalogues are emptied, the more-info opener is cleared and the language is set.
 */
#include "ProgramState.h"

#include "support/InitialPreferences.h"

#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "foundation/Localized.h"
#include "ui/infowindow/InfoWindow.h"

void resetCatalogues()
{
    IllustratorApp::AppClassALL.clear();
    IllustratorApp::AppVerAllMajorAndMinor.clear();
    IllustratorApp::willBootAppClass.clear();
    IllustratorApp::LogText.clear();
    PhotoshopApp::AppClassALL.clear();
}

void resetProgramState(const QString& language)
{
    InitialPreferences::restore();
    resetCatalogues();
    InfoWindow::setMoreInfoOpener({});
    LocalizedCatalogue::setCurrentLanguage(language);
}
