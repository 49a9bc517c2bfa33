/*
 * Turns an analysed record into the more-info sheet's evidence. caption gives each row's localized
 * title, rows pairs the ten captions with the record's fields in caption order, and decision
 * builds the created and saved labels through versionLabel. exportText then joins a heading, the
 * rows and the decision block into tab-separated lines, and its record overload takes rows and
 * decision in the same language.
 */
#include "analysis/Evidence.h"

#include "analysis/FileInfo.h"
#include "foundation/Localized.h"
#include "foundation/MyGlobal.h"
#include "foundation/TextHelpers.h"

namespace Evidence {

// Row numbers follow the field order that rows fills, and any number outside 0 to 9 gives the
// empty text.
QString caption(int row, const QString& language)
{
    switch (row) {
    case 0: return LocalizedMI::kFileName(language);
    case 1: return QStringLiteral("Ai / EPS");
    case 2: return LocalizedMI::kFinderInfo_Creator(language);
    case 3: return LocalizedMI::kFinderInfo_Type(language);
    case 4: return LocalizedMI::kResourceFork_Created(language);
    case 5: return LocalizedMI::kResourceFork_Saved(language);
    case 6: return QStringLiteral("XMP: CreatorTool");
    case 7: return QStringLiteral("PostScript: AI8_CreatorVersion");
    case 8: return QStringLiteral("PostScript: Creator (1)");
    case 9: return QStringLiteral("PostScript: Creator (2)");
    default: return QString();
    }
}

QList<Row> rows(const FileClass* record, const QString& language)
{
    QList<Row> list;
    list.reserve(kRowCount);
    for (int row = 0; row < kRowCount; ++row)
        list.append(Row{caption(row, language), QString()});
    // The captions are filled before this check, so a null record still gives ten titled rows with
    // empty values.
    if (!record)
        return list;
    list[0].value = record->File.name();
    list[1].value = record->Kind;
    list[2].value = record->FinderInfo_Creator;
    list[3].value = record->FinderInfo_FileType;
    list[4].value = record->ResourceFork_Created;
    list[5].value = record->ResourceFork_Saved;
    list[6].value = record->XMP_CreatorTool;
    list[7].value = record->AI8_CreatorVersion;
    list[8].value = record->Creator1;
    list[9].value = record->Creator2;
    return list;
}

VersionLabel versionLabel(const FileClass& record, const QString& version, const QString& referText,
                          const QString& language)
{
    if (version.isEmpty() || TextHelpers::sameText(version, MyGlobal::kNotDetected(language)))
        return VersionLabel{referText, Tone::ReferToList};
    // For AppName "Illustrator" and version "22.0.0", the text is "Illustrator ", then VersionName
    // of "22.0.0", then " (22.0.0)".
    return VersionLabel{record.AppName + u' ' + FileInfo::VersionName(version) + QStringLiteral(" (") + version + u')',
                        Tone::Normal};
}

Decision decision(const FileClass* record, const QString& language)
{
    Decision d;
    if (!record)
        return d;
    // A record that is neither an Illustrator file nor Photoshop keeps both labels empty, and
    // Photoshop fills only the created text.
    if (record->IsIllustratorFile) {
        const QString refer = LocalizedMI::kLabel_Refer_to_the_List(language);
        d.created = versionLabel(*record, record->Determine_Created, refer, language);
        d.saved = versionLabel(*record, record->Determine_Saved, refer, language);
    } else if (TextHelpers::sameText(record->AppName, QStringLiteral("Photoshop"))) {
        d.created.text = QStringLiteral("Photoshop");
    }
    // This runs after either branch, so a saved-down record gets the SavedDown tone even when its
    // saved text is empty or the refer label.
    if (record->IsSavedLowerVersion)
        d.saved.tone = Tone::SavedDown;
    return d;
}

QString exportText(const QList<Row>& rows, const QString& createdLabel, const QString& savedLabel,
                   const QString& language)
{
    QString text = LocalizedMI::kInfo(language) + u'\t' + LocalizedMI::kValue(language) + u'\n';
    for (const Row& row : rows)
        text += row.caption + u'\t' + row.value + u'\n';
    // The trim takes the last line end, and the TAB of an empty last value with it.
    text = text.trimmed();
    // One empty line comes before the dashed heading, and the saved line that ends the text gets
    // no line end.
    text += QStringLiteral("\n\n----- ") + LocalizedMI::kDecision(language) + QStringLiteral(" -----\n");
    text += LocalizedMI::kLabel_Created(language) + u'\t' + createdLabel + u'\n';
    text += LocalizedMI::kLabel_Saved(language) + u'\t' + savedLabel;
    return text;
}

QString exportText(const FileClass* record, const QString& language)
{
    const Decision d = decision(record, language);
    return exportText(rows(record, language), d.created.text, d.saved.text, language);
}

} // namespace Evidence
