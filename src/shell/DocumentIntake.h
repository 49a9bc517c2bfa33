#pragma once

#include "foundation/FileRef.h"

#include <QString>

// Which of the items handed to the application are documents it takes: a regular file, reached
// through its links. A folder is none (a package is a folder here), nor is anything else that is not
// a regular file, nor a name where nothing is.
namespace DocumentIntake {

struct Taken {
    FileRef document; // the document file, its links resolved; none when the item is no document
    QString refusal;  // why not, for an item that names something: the system's words where it has them
};

Taken take(const FileRef& item);

// A path the system refuses as too long (a name in a folder more than 4 KB deep): it may well name a
// document, but nothing can be read there, nor handed to a version. The run tells it.
bool pathTooLong(const FileRef& item);

} // namespace DocumentIntake
