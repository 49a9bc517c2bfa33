#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace platform {

// Text values as the contents of an INI file that QSettings (QSettings::IniFormat) reads back as the
// same keys and the same texts. A key with "/" in it goes to the section its first part names.
QByteArray iniText(const QMap<QString, QString>& values);

} // namespace platform
