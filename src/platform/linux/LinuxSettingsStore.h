#pragma once

#include "platform/SettingsStore.h"

#include <QHash>
#include <QSet>

namespace platform {

// The preference domain as an INI file: <XDG config folder>/<application identifier>.conf.
// Values are parsed here, not by QVariant, so that a hand-edited "no" reads false and "300x" 300.
//
// The path is looked at before anything opens it: something there that is not a regular file (a
// FIFO would block the start for ever) or a file larger than kMaxFileBytes is not opened, and
// problem() says why. The same holds for the lock that QSettings writes through, <file>.lock: a FIFO
// there blocks its open, a folder or a dangling link makes it retry for ever.
//
// The file is read once, when the store is made, and written only by synchronize(), each time
// through a QSettings of its own, so that nothing writes behind the store's back (QSettings flushes
// from the event loop and from its destructor). Before a write the lock is looked at: one that
// nobody holds and that is older than kLockGraceMs is stale and removed (QSettings would wait until
// it is 30 s old, or for ever when it cannot remove it); one in use is waited for at most lockWaitMs.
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
    static Problem inspect(const QString& filePath);

    Problem problem() const override { return problem_; }
    QString location() const override { return filePath_; }
    QString problemLocation() const override { return problemPath_; }
    SaveResult lastSave() const override { return lastSave_; }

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
    bool lockIsFree();
    bool writeThrough();
    bool readsBack() const;

    QString filePath_;
    QString problemPath_;
    int lockWaitMs_;
    Problem problem_ = Problem::None;
    QHash<QString, QString> values_; // what was read, with what the run set
    QSet<QString> changed_;          // the keys set since the last write
    bool cleared_ = false;           // the stored keys are to be removed at the next write
    SaveResult lastSave_;
};

} // namespace platform
