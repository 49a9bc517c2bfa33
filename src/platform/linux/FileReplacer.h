#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace platform {

// Puts new contents in a file's place so that the file is at every moment either the old one, whole,
// or the new one, whole. The new file is written beside it under "<file>.saving-" and 16 lower-case
// hexadecimal digits, held locked while it is written, given the old file's owner, group and mode,
// synced, renamed over it, and the folder is synced after the rename. What replacements that were
// killed on the way left beside the file is removed first; the strict name form keeps anything of
// the user's from being taken for one.
//
// Paths are native bytes; file is the file itself (not a link to it). The caller makes sure that no
// other process of ours replaces the same file meanwhile (the preferences' lock).
struct FileReplacement {
    // Why it failed before the new file was in place: the old one is then as it was, and nothing is
    // left beside it; 0 once the new one is in place.
    int error = 0;
    // The new file is in place, but the folder could not be synced after the rename: a power loss
    // may still bring back the old one. The system's error, 0 when the folder was synced (or is on a
    // file system that cannot sync a folder).
    int folderSyncError = 0;
};

// existing: the file as the caller last looked at it (stat), nullptr when there is none. Its owner,
// group and mode are kept where this process may, and the new file never has its size and its
// modification time to the millisecond (QSettings keeps a file it parsed for as long as both stay).
FileReplacement replaceFile(const QByteArray& file, const QByteArray& contents, const struct stat* existing);

} // namespace platform
