#pragma once

// What the files of the info window share of the document it shows.

#include "analysis/FileClass.h"
#include "foundation/TextHelpers.h"

namespace InfoWindowParts {

inline bool isPhotoshop(const FileClass& record)
{
    return TextHelpers::sameText(record.AppName, QStringLiteral("Photoshop"));
}

} // namespace InfoWindowParts
