/*
 * Derives a record's created and saved versions, compares them and names them. Created is the
 * resource fork's value, else the AI8 creator version. Saved is the resource fork's value, else
 * the trailing number of a Creator field chosen by Kind. Determine_Version fills both, so Kind and
 * the Creator fields must be set first, then sets IsSavedLowerVersion from their major numbers.
 */
#include "analysis/FileInfo.h"

#include "foundation/TextHelpers.h"

#include <QStringList>

#include <limits>

namespace FileInfo {

qint64 MajorNumber(const QString& version)
{
    return TextHelpers::truncatedNumber(TextHelpers::versionMajor(version));
}

QString TrailingNumber(const QString& creatorValue)
{
    // The run of dots and digits that ends the value: "Tool 24.0" gives "24.0", while "Tool 8.0)"
    // gives an empty string.
    return RegExMatchStr(creatorValue, QStringLiteral("[.\\d]+$"));
}

void SetDetermine_Created(FileClass& record)
{
    record.Determine_Created =
        record.ResourceFork_Created.isEmpty() ? record.AI8_CreatorVersion : record.ResourceFork_Created;
}

void SetDetermine_Saved(FileClass& record)
{
    if (!record.ResourceFork_Saved.isEmpty()) {
        record.Determine_Saved = record.ResourceFork_Saved;
    } else if (TextHelpers::sameText(record.Kind, QStringLiteral("Ai"))) {
        record.Determine_Saved = TrailingNumber(record.Creator1);
    } else if (TextHelpers::sameText(record.Kind, QStringLiteral("EPS"))) {
        // A Kind that is neither Ai nor EPS leaves Determine_Saved as it was.
        record.Determine_Saved = TrailingNumber(record.hasCreator2 ? record.Creator2 : record.Creator1);
    }
}

void Determine_Version(FileClass& record)
{
    SetDetermine_Created(record);
    SetDetermine_Saved(record);

    const qint64 created = MajorNumber(record.Determine_Created);
    // When either major is below 1, IsSavedLowerVersion is left untouched. Otherwise any
    // difference sets it: created 16 and saved 15 give true. Created 20 and saved 17, or created
    // 25 and saved 24, give false.
    const qint64 saved = MajorNumber(record.Determine_Saved);
    // A save from 17 is read by every version up to 23, a save from 24 by every later one.
    if (created >= 17 && created <= 23 && saved == 17)
        record.IsSavedLowerVersion = false;
    else if (created >= 24 && saved == 24)
        record.IsSavedLowerVersion = false;
    else if (created >= 1 && saved >= 1)
        record.IsSavedLowerVersion = created != saved;
}

// Missing fields are empty strings. "15.1" gives "CS5.1", "15" gives "CS5", and a major of 0 or
// less gives an empty name.
QString VersionName(const QString& version)
{
    const QStringList fields = version.split(u'.');
    const QString first = fields.value(0);
    const QString second = fields.value(1);
    const qint64 major = TextHelpers::truncatedNumber(first);
    const qint64 minor = TextHelpers::truncatedNumber(second);

    if (major <= 0)
        return QString();
    if (major <= 4)
        return first;
    // Only majors 5 and 15 keep a positive minor: "5.5" stays "5.5", while "5.0" becomes "5".
    if (major == 5)
        return minor <= 0 ? QStringLiteral("5") : first + u'.' + second;
    if (major <= 10)
        return first;
    switch (major) {
    case 11: return QStringLiteral("CS");
    case 12: return QStringLiteral("CS2");
    case 13: return QStringLiteral("CS3");
    case 14: return QStringLiteral("CS4");
    case 15: return minor <= 0 ? QStringLiteral("CS5") : QStringLiteral("CS5.") + second;
    case 16: return QStringLiteral("CS6");
    case 17: return QStringLiteral("CC");
    case 18: return QStringLiteral("CC 2014");
    case 19: return QStringLiteral("CC 2015");
    case 20: return QStringLiteral("CC 2015.3");
    case 21: return QStringLiteral("CC 2017");
    case 22: return QStringLiteral("CC 2018");
    case 23: return QStringLiteral("CC 2019");
    default: break;
    }
    // From 24 on the name is the year. A major of absurd length stays a number, without overflow.
    constexpr qint64 kYearOffset = 1996;
    if (major > std::numeric_limits<qint64>::max() - kYearOffset)
        return QString::number(quint64(major) + quint64(kYearOffset));
    // 24 gives "2020", 28 gives "2024".
    return QString::number(major + kYearOffset);
}

} // namespace FileInfo
