#pragma once

#include <QString>

// The Illustrator versions with known defects, in one table for every place that treats them
// apart: the run leaves a document of one to the user, the start-up warns of an installed copy,
// the info window badges the document, chooses no version in advance for it and says why in its
// bubble. A version matches as a whole text, letter case ignored.
namespace DefectVersions {

// Which of the shell's three start-up warnings an installed copy gets.
enum class StartupWarning {
    SeriousBug2018,         // 22.0.0
    GarbledSpotColours2017, // 21.0.x: names the version
    SeriousBugs2021,        // 25.3.1
};

// The picture over a document's icon in the info window.
enum class Badge { None, Caution, Stop };

struct Entry {
    const char* version;
    Badge badge;
    // The bubble's text in a language (empty: the current one): a catalogue text of two lines
    // joined by a CR, whose "%1" stands for the version. Use bubbleText.
    QString (*bubble)(const QString& language);
    StartupWarning startupWarning;
    // A document it created never has a version selected in advance: the user chooses one.
    bool userChoosesVersion;
};

// The entry of a version; null for every other version.
const Entry* find(const QString& version);

// The bubble's text for a document created by the entry's version, in the language asked for.
QString bubbleText(const Entry& entry, const QString& language = QString());

// The badge of a document shown in the info window: its created version's, else a caution for a
// document the run left to the user for a reason (mode 1 or above), else none.
Badge badgeFor(const QString& createdVersion, qint64 infoWindowMode);

} // namespace DefectVersions
