#pragma once

#include "platform/SettingsStore.h"

#include <QHash>
#include <QSettings>

#include <memory>

namespace platform {

// The preference domain as an INI file: <XDG config folder>/<application identifier>.conf.
// Values are parsed here, not by QVariant, so that a hand-edited "no" reads false and "300x" 300.
//
// The path is looked at before anything opens it: something there that is not a regular file (a
// FIFO would block the start for ever) or a file larger than kMaxFileBytes is not opened, and
// problem() says why.
class LinuxSettingsStore : public SettingsStore {
public:
    // Real preference files are a few hundred bytes.
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    LinuxSettingsStore();                                 // the user's own file
    explicit LinuxSettingsStore(const QString& filePath); // any file (tests)

    static QString defaultFilePath();
    QString filePath() const;
    static Problem inspect(const QString& filePath);

    Problem problem() const override { return problem_; }
    QString location() const override { return filePath_; }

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
    QString rawText(const QString& key) const;

    QString filePath_;
    Problem problem_ = Problem::None;
    std::unique_ptr<QSettings> settings_; // null when the file is not to be opened
    QHash<QString, QString> unsaved_;     // the values of a store whose file is not opened
};

} // namespace platform
