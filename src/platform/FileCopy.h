#pragma once

#include <QByteArray>
#include <QString>

// The file operations of a copy that replaces files only once every new one is complete: a copy into
// a new hidden file beside the destination, then a rename over it. Paths are native bytes.
namespace platform {

struct CopyResult {
    enum class Failure {
        None,
        CannotRead,   // the source could not be opened
        CannotCreate, // no new file could be made in the folder
        CannotCopy,   // reading, writing or closing failed part way
    };
    Failure failure = Failure::None;
    QByteArray copy;     // the new file when it worked
    QString systemError; // the system's own words otherwise
};

class FileCopy {
public:
    // Copies source into a new file ".<baseName>.XXXXXX" in folder, readable by all (0644). A
    // failed copy leaves no new file behind.
    static CopyResult copyToNewFile(const QByteArray& source, const QByteArray& folder, const QByteArray& baseName);
    // Renames from over to in one step; empty when it worked, else the system's words.
    static QString replace(const QByteArray& from, const QByteArray& to);
    // The system's words for "is a folder", for a destination that cannot be replaced by a file.
    static QString isFolderError();
};

} // namespace platform
