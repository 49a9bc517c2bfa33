#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// The application's own preference domain (the user defaults on macOS, an INI file under the
// XDG config folder on Linux). A missing or unreadable value answers 0, false or the empty text.
class SettingsStore {
public:
    // Why the store was not opened at all, why a save wrote nothing, or why what it wrote may not last.
    enum class Cause {
        None,            // opened; it wrote
        NotARegularFile, // the file, or its lock, is something else
        TooLarge,        // the file is larger than what is read
        LockInUse,       // another program kept the file's lock for longer than a save waits
        NoPermission,
        ReadOnlyDisk,
        DiskFull,
        NotAFolder, // a part of the folder's path is no folder
        Other,      // detail holds the system's own words, if it gave any
        // The new file is in place and is what is read next time, but the system could not make
        // sure it is on the disk (detail: its words): a power failure may still bring back the old one.
        SavedButNotSynced,
    };
    struct Failure {
        Cause cause = Cause::None;
        QString path;   // the file at fault: the store's own file or the lock beside it
        QString detail; // the system's text for Other and SavedButNotSynced
        bool failed() const { return cause != Cause::None; }
    };

    virtual ~SettingsStore() = default;

    // Why the store was not opened (NotARegularFile or TooLarge). Such a store reads nothing, keeps
    // what is written in memory only and leaves its file as it found it.
    virtual Failure refusal() const { return {}; }
    // Where the store keeps its values, as the user would name it (empty when that is no file).
    virtual QString location() const { return QString(); }
    // How the last synchronize() went.
    virtual Failure lastSave() const { return {}; }

    virtual qint64 integerForKey(const QString& key) = 0;
    virtual bool boolForKey(const QString& key) = 0;
    virtual QString stringForKey(const QString& key) = 0;

    virtual void setInteger(const QString& key, qint64 value) = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setString(const QString& key, const QString& value) = 0;

    // Flushes to disk; true when that worked.
    virtual bool synchronize() = 0;
    // Removes every stored key of the domain.
    virtual void removeDomain() = 0;
};

} // namespace platform
