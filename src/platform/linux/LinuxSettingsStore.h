#pragma once

#include "platform/SettingsStore.h"

#include <QSettings>

#include <memory>

namespace platform {

// The preference domain as an INI file: <XDG config folder>/<application identifier>.conf.
// Values are parsed here, not by QVariant, so that a hand-edited "no" reads false and "300x" 300.
class LinuxSettingsStore : public SettingsStore {
public:
    LinuxSettingsStore();                                 // the user's own file
    explicit LinuxSettingsStore(const QString& filePath);  // any file (tests)

    static QString defaultFilePath();
    QString filePath() const;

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

    std::unique_ptr<QSettings> settings_;
};

} // namespace platform
