#pragma once

#include "analysis/FileClass.h"

#include <QString>

// What the run does with one analysed document: queue it on the installed Illustrator that opens
// it, or show it in the info window (and whether the window may badge its icon). The more-info
// sheet decides its record's mode again the same way, queueing nothing.
namespace RunDecision {

// The created versions with known defects (DefectVersions), matched as whole texts, letter case ignored.
bool isDefectVersion(const QString& createdVersion);

// True when XMP_CreatorTool, Creator2, AI8_CreatorVersion or Creator1 holds the not-detected marker.
bool holdsNotDetectedMarker(const FileClass& record);

struct Decision {
    bool showWindow = false; // false: the document was queued on a version
    bool showAlert = true;   // the window's showAlertIcon
};

// Sets the record's InfoWindowMode for the window, or, unless checkOnly, queues the document's path
// on the matching installed version (IllustratorApp::openWithSameApp). The record must not be null.
Decision decide(const FileClassPtr& record, bool checkOnly = false);

} // namespace RunDecision
