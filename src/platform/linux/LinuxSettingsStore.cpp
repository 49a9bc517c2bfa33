#include "platform/linux/LinuxSettingsStore.h"

#include "vornai_version.h"

#include <QFile>
#include <QStandardPaths>

#include <limits>
#include <sys/stat.h>

namespace platform {

LinuxSettingsStore::LinuxSettingsStore() : LinuxSettingsStore(defaultFilePath())
{
}

LinuxSettingsStore::LinuxSettingsStore(const QString& filePath) : filePath_(filePath), problem_(inspect(filePath))
{
    if (problem_ == Problem::None)
        settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

SettingsStore::Problem LinuxSettingsStore::inspect(const QString& filePath)
{
    // stat() opens nothing, so whatever is there cannot block; a link to a regular file is fine.
    struct stat status = {};
    if (::stat(QFile::encodeName(filePath).constData(), &status) != 0)
        return Problem::None; // nothing there yet: made at quit
    if (!S_ISREG(status.st_mode))
        return Problem::NotARegularFile;
    if (status.st_size > kMaxFileBytes)
        return Problem::TooLarge;
    return Problem::None;
}

QString LinuxSettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/")
           + QStringLiteral(VORNAI_BUNDLE_ID) + QStringLiteral(".conf");
}

QString LinuxSettingsStore::filePath() const
{
    return settings_ ? settings_->fileName() : filePath_;
}

QString LinuxSettingsStore::rawText(const QString& key) const
{
    if (!settings_)
        return unsaved_.value(key);
    const QVariant value = settings_->value(key);
    // An unquoted value with commas in a hand-edited file comes back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

qint64 LinuxSettingsStore::parseInteger(const QString& text)
{
    // The leading integer, as the user defaults read one: "300x" is 300, "x" is 0.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    for (; i < t.size() && t.at(i) >= u'0' && t.at(i) <= u'9'; ++i) {
        const int digit = t.at(i).unicode() - u'0';
        if (value > (limit - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : limit; // saturate
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool LinuxSettingsStore::parseBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t.compare(u"yes", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t.compare(u"no", Qt::CaseInsensitive) == 0)
        return false;
    return parseInteger(t) != 0;
}

qint64 LinuxSettingsStore::integerForKey(const QString& key)
{
    return parseInteger(rawText(key));
}

bool LinuxSettingsStore::boolForKey(const QString& key)
{
    return parseBool(rawText(key));
}

QString LinuxSettingsStore::stringForKey(const QString& key)
{
    return rawText(key);
}

void LinuxSettingsStore::setInteger(const QString& key, qint64 value)
{
    setString(key, QString::number(value));
}

void LinuxSettingsStore::setBool(const QString& key, bool value)
{
    setString(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void LinuxSettingsStore::setString(const QString& key, const QString& value)
{
    if (settings_)
        settings_->setValue(key, value);
    else
        unsaved_.insert(key, value);
}

bool LinuxSettingsStore::synchronize()
{
    if (!settings_)
        return false; // nothing is written over a file that was not opened
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

void LinuxSettingsStore::removeDomain()
{
    if (!settings_) {
        unsaved_.clear();
        return;
    }
    settings_->clear();
    settings_->sync();
}

} // namespace platform
