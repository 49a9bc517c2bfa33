#pragma once

#include "platform/SettingsStore.h"
#include "platform/linux/SettingsLock.h"

#include <QHash>
#include <QSet>

namespace platform {

// The preference domain as an INI file: <XDG config folder>/<application identifier>.conf.
// Values are parsed here, not by QVariant, so that a hand-edited "no" reads false and "300x" 300.
//
// The path is looked at before anything opens it: something there that is not a regular file (a
// FIFO would block the start for ever) or a file larger than kMaxFileBytes is not opened, and
// refusal() says why. The same holds for the lock beside it, <file>.lock (the one QSettings and
// QLockFile use): a FIFO there would block its open, a folder or a dangling link a retry for ever.
//
// The file is read once, when the store is made, and written only by synchronize(). A save makes
// the folder, takes the lock (settling a stale one first, and waiting at most lockWaitMs for one in
// use), reads the file again to keep what others stored meanwhile, removes what saves that were
// killed left beside it, and writes the whole file anew beside it, with the old one's owner, group
// and mode, renames it into place and syncs the folder.
// Each step is done here, so that a save that fails says the cause the system gave for the step
// that failed. A folder that cannot be synced after the rename fails the save too, as the flush is
// not complete, but with the new file in place: lastSave() says SavedButNotSynced.
class LinuxSettingsStore : public SettingsStore {
public:
    // Real preference files are a few hundred bytes.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;
    // QLockFile makes its file, then locks it, then writes its owner: a younger lock that nobody
    // holds may be one being made.
    static constexpr int kLockGraceMs = 2000;
    // A save waits this long for a lock in use; a lock left by a crash is stale by then.
    static constexpr int kLockWaitMs = 3000;

    LinuxSettingsStore(); // the user's own file
    // Any file (tests).
    explicit LinuxSettingsStore(const QString& filePath, int lockWaitMs = kLockWaitMs);

    static QString defaultFilePath();
    QString filePath() const;
    static QString lockPath(const QString& filePath);
    // NotARegularFile, TooLarge or None for whatever is at the path now.
    static Cause inspect(const QString& filePath);

    Failure refusal() const override { return refusal_; }
    QString location() const override { return filePath_; }
    Failure lastSave() const override { return lastSave_; }

    qint64 integerForKey(const QString& key) override;
    bool boolForKey(const QString& key) override;
    QString stringForKey(const QString& key) override;
    void setInteger(const QString& key, qint64 value) override;
    void setBool(const QString& key, bool value) override;
    void setString(const QString& key, const QString& value) override;
    bool synchronize() override;
    void removeDomain() override;

    // How stored texts read as values (public for tests).
    static qint64 parseInteger(const QString& text);
    static bool parseBool(const QString& text);

private:
    bool takeLock(SettingsLock& lock);
    bool writeThrough();
    bool writeFile();

    QString filePath_;
    int lockWaitMs_;
    Failure refusal_;
    QHash<QString, QString> values_; // what was read, with what the run set
    QSet<QString> changed_;          // the keys set since the last write
    bool cleared_ = false;           // the stored keys are to be removed at the next write
    Failure lastSave_;
};

} // namespace platform
