#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// The application's own preference domain (the user defaults on macOS, an INI file under the
// XDG config folder on Linux). A missing or unreadable value answers 0, false or the empty text.
class SettingsStore {
public:
    // Why a store was not opened at all. Such a store reads nothing, keeps what is written in
    // memory only and leaves its file as it found it.
    enum class Problem { None, NotARegularFile, TooLarge };

    // Why the last synchronize() wrote nothing.
    enum class SaveFailure {
        None,            // it wrote
        NotARegularFile, // the file, or its lock, is something else now
        TooLarge,        // the file has grown past what is read
        LockInUse,       // another program kept the file's lock for longer than a save waits
        NoPermission,
        ReadOnlyDisk,
        DiskFull,
        NotAFolder, // a part of the folder's path is no folder
        Other,      // detail holds the system's own words, if it gave any
    };
    struct SaveResult {
        SaveFailure failure = SaveFailure::None;
        QString path;   // the file at fault: the store's own file or its lock
        QString detail; // the system's text for Other
    };

    virtual ~SettingsStore() = default;

    virtual Problem problem() const { return Problem::None; }
    // Where the store keeps its values, as the user would name it (empty when that is no file).
    virtual QString location() const { return QString(); }
    // The file that problem() is about: the store's own file or the lock beside it.
    virtual QString problemLocation() const { return location(); }
    // How the last synchronize() went.
    virtual SaveResult lastSave() const { return {}; }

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
