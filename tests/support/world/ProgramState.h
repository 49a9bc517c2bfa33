#pragma once

// The program's module-level state put back between tests through the modules' public API.
#include <QString>

// Preferences as at program start, both catalogues empty, no more-info opener, and the language
// (empty: the system's, as at program start).
void resetProgramState(const QString& language = QString());
// Empties both catalogues, the will-boot list and the queueing log.
void resetCatalogues();
