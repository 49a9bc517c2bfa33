#pragma once

#include <QString>

namespace platform {

// Why a folder is not taken as this user's runtime folder. The toolkit takes a folder only where it
// can make it, or where it is a real folder (not a link) of this user with the access mode 0700.
struct RuntimeFolderRefusal {
    enum class Why { NotRefused, CannotBeMade, Link, NotAFolder, SomeoneElses, NotPrivate };
    Why why = Why::NotRefused;
    QString systemReason; // CannotBeMade: the system's words
    QString owner;        // SomeoneElses: the owner's name (its number where it has none)
    QString user;         // SomeoneElses: this user's name (its number where it has none)
    unsigned mode = 0;    // NotPrivate: the folder's access mode (0755)

    bool refused() const { return why != Why::NotRefused; }
};

// How the runtime folder is found, as the toolkit finds it: the folder XDG_RUNTIME_DIR names, and
// where that is not set or is refused, "runtime-<user>" in the temporary folder, under the same
// checks. A folder that is missing is made for this user alone.
struct RuntimeFolderChoice {
    QString named; // XDG_RUNTIME_DIR; empty when it is not set
    RuntimeFolderRefusal namedRefusal;
    QString fallback; // where the named one is not set or refused; else empty
    RuntimeFolderRefusal fallbackRefusal;
    QString folder; // the one taken; empty when there is none
};
RuntimeFolderChoice chooseRuntimeFolder();

// This user's private runtime folder (the instance lock and its socket lie there): the one the
// toolkit's runtime location names, found without the warnings the toolkit gives on every call where
// XDG_RUNTIME_DIR is not set or names a folder it refuses. Never a folder that others can write to;
// empty when there is none.
QString runtimeFolder();

} // namespace platform
