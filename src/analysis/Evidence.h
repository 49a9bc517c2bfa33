#pragma once

#include "analysis/FileClass.h"

#include <QList>
#include <QString>

// The evidence list of a record as the more-info sheet shows and exports it: ten rows of caption
// and value, and the created and saved versions that the decision gives. Texts are looked up in
// the given language (empty: the current one).
namespace Evidence {

constexpr int kRowCount = 10;

struct Row {
    QString caption;
    QString value;
};

// The caption of row 0 to 9.
QString caption(int row, const QString& language = QString());
// The ten rows; without a record every value is empty.
QList<Row> rows(const FileClass* record, const QString& language = QString());

enum class Tone {
    Normal,      // the label keeps its colour
    ReferToList, // "Refer to the List": only the list can explain the version (grey)
    SavedDown,   // the saved version of a document that was saved down (red)
};

struct VersionLabel {
    QString text;
    Tone tone = Tone::Normal;
};

// The label of one of the record's versions, for the more-info sheet and the info window alike:
// "Illustrator CC 2018 (22.0.0)", or referText in the ReferToList tone when the version is empty or
// the not-detected marker.
VersionLabel versionLabel(const FileClass& record, const QString& version, const QString& referText,
                          const QString& language = QString());

struct Decision {
    VersionLabel created;
    VersionLabel saved;
};

// The created and saved labels: "Illustrator CC 2018 (22.0.0)", "Refer to the List", "Photoshop"
// or empty.
Decision decision(const FileClass* record, const QString& language = QString());

// The export text, byte for byte what the sheet writes and copies: the heading, one line per row,
// an empty line and the decision block; LF line ends, no final line end.
QString exportText(const QList<Row>& rows, const QString& createdLabel, const QString& savedLabel,
                   const QString& language = QString());
QString exportText(const FileClass* record, const QString& language = QString());

} // namespace Evidence
