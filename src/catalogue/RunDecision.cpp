/*
 * Decides for each record whether its document is queued or shown. The not-detected check runs
 * first, so mode 11 wins even for an Illustrator file. For a defect version, or an Illustrator
 * file that no version opens, this code writes no mode.
 */
#include "catalogue/RunDecision.h"

#include "catalogue/DefectVersions.h"
#include "catalogue/IllustratorApp.h"
#include "foundation/MyGlobal.h"

namespace RunDecision {

bool isDefectVersion(const QString& createdVersion)
{
    return DefectVersions::find(createdVersion) != nullptr;
}

bool holdsNotDetectedMarker(const FileClass& record)
{
    return MyGlobal::isNotDetected(record.XMP_CreatorTool) || MyGlobal::isNotDetected(record.Creator2)
           || MyGlobal::isNotDetected(record.AI8_CreatorVersion) || MyGlobal::isNotDetected(record.Creator1);
}

Decision decide(const FileClassPtr& record, bool checkOnly)
{
    // The record is dereferenced without a check, so a null pointer is not allowed.
    if (holdsNotDetectedMarker(*record)) {
        record->InfoWindowMode = 11;
        return {true, false};
    }
    if (record->IsIllustratorFile && !record->Determine_Created.isEmpty()) {
        // A defect version is shown without a decision: the mode stays as the analysis left it.
        if (isDefectVersion(record->Determine_Created))
            return {true, true};
        if (IllustratorApp::openWithSameApp(record, checkOnly))
            return {false, true};
        return {true, true};
    }
    // An Illustrator file with no created version gets mode 5, and any other document gets mode
    // 10. Both are shown with the alert badge.
    record->InfoWindowMode = record->IsIllustratorFile ? 5 : 10;
    return {true, true};
}

} // namespace RunDecision
