#pragma once

#include "foundation/FileRef.h"

#include <QString>
#include <memory>

// The record of one analysed document. Shared by reference between the run, the info window and
// the more-info sheet; every analysis starts from a new record.
class FileClass {
public:
    FileRef File;                // the document, after alias resolution
    QString Kind;                // "Ai", "EPS" or empty
    QString FinderInfo_Creator;  // never filled; listed by the more-info sheet
    QString FinderInfo_FileType; // never filled; listed by the more-info sheet
    QString ResourceFork_Created;
    QString ResourceFork_Saved;
    QString XMP_CreatorTool;    // or the not-detected marker
    QString AI8_CreatorVersion; // or the not-detected marker
    QString Creator2;           // or the not-detected marker
    QString Creator1;           // or the not-detected marker
    bool hasCreator2 = true;    // an EPS document's saved version comes from Creator2
    bool IsIllustratorFile = false;
    QString OS; // declared, never used
    QString Determine_Created;
    QString Determine_Saved;
    bool IsSavedLowerVersion = false;
    QString AppName; // "Illustrator", "Photoshop" or empty
    qint64 InfoWindowMode = 0;
    double Time = 0; // analysis time in microseconds
};

using FileClassPtr = std::shared_ptr<FileClass>;
