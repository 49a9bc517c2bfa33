#include "catalogue/RunDecision.h"

#include "catalogue/IllustratorApp.h"
#include "foundation/MyGlobal.h"
#include "foundation/TextHelpers.h"

namespace RunDecision {

bool isDefectVersion(const QString& createdVersion)
{
    static const char* const defects[] = {"25.3.1", "22.0.0", "21.0.0", "21.0.1", "21.0.2"};
    for (const char* defect : defects)
        if (TextHelpers::sameText(createdVersion, QLatin1String(defect)))
            return true;
    return false;
}

bool holdsNotDetectedMarker(const FileClass& record)
{
    return MyGlobal::isNotDetected(record.XMP_CreatorTool) || MyGlobal::isNotDetected(record.Creator2)
        || MyGlobal::isNotDetected(record.AI8_CreatorVersion) || MyGlobal::isNotDetected(record.Creator1);
}

Decision decide(const FileClassPtr& record, bool checkOnly)
{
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
    record->InfoWindowMode = record->IsIllustratorFile ? 5 : 10;
    return {true, true};
}

} // namespace RunDecision
