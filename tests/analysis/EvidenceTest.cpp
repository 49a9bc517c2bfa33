/*
 * Tests the Evidence functions that turn a FileClass record into table rows, into created and
 * saved labels with tones, and into the tab-separated export text. One filled-in record is the
 * base, and each case copies it and changes the fields it needs. English texts come from the
 * AnalysisTest base. One test passes "ja" to exportText and checks the Japanese captions and
 * labels.
 */
#include "analysis/Evidence.h"
#include "AnalysisTestSupport.h"

using namespace Evidence;

namespace {

class EvidenceTest : public AnalysisTest {
protected:
    // Created 22.0.0 differs from saved 17.0, and the Creator (1) line differs from the XMP
    // CreatorTool, so each row and label shows which field it came from.
    static FileClass illustratorRecord()
    {
        FileClass r;
        r.File = FileRef("/tmp/poster.ai");
        r.Kind = QStringLiteral("Ai");
        r.XMP_CreatorTool = QStringLiteral("Adobe Illustrator 24.0 (Macintosh)");
        r.AI8_CreatorVersion = QStringLiteral("22.0.0");
        r.Creator1 = QStringLiteral("Adobe Illustrator(R) 17.0");
        r.hasCreator2 = false;
        r.IsIllustratorFile = true;
        r.Determine_Created = QStringLiteral("22.0.0");
        r.Determine_Saved = QStringLiteral("17.0");
        r.AppName = QStringLiteral("Illustrator");
        return r;
    }
};

} // namespace

TEST_F(EvidenceTest, RowsInTheirOrder)
{
    const FileClass r = illustratorRecord();
    const QList<Row> list = rows(&r);
    // The captions and values below match the rows index by index. The empty values are the Finder
    // and fork fields the record leaves unset.
    ASSERT_EQ(list.size(), kRowCount);
    const QStringList captions{"File Name",
                               "Ai / EPS",
                               "Finder Info: Creator",
                               "Finder Info: File Type",
                               "Resource Fork: Created",
                               "Resource Fork: Saved",
                               "XMP: CreatorTool",
                               "PostScript: AI8_CreatorVersion",
                               "PostScript: Creator (1)",
                               "PostScript: Creator (2)"};
    const QStringList values{
        "poster.ai", "Ai", "", "", "", "", "Adobe Illustrator 24.0 (Macintosh)", "22.0.0", "Adobe Illustrator(R) 17.0",
        ""};
    for (int i = 0; i < kRowCount; ++i) {
        EXPECT_EQ(list[i].caption, captions[i]);
        EXPECT_EQ(list[i].value, values[i]);
    }
    // A null record still gives every row, each with an empty value.
    for (const Row& row : rows(nullptr))
        EXPECT_TRUE(row.value.isEmpty());
}

TEST_F(EvidenceTest, VersionLabels)
{
    FileClass r = illustratorRecord();
    Decision d = decision(&r);
    EXPECT_EQ(d.created.text, QStringLiteral("Illustrator CC 2018 (22.0.0)"));
    EXPECT_EQ(d.created.tone, Tone::Normal);
    EXPECT_EQ(d.saved.text, QStringLiteral("Illustrator CC (17.0)"));

    // Missing and not-detected versions refer to the list; the marker in any letter case.
    r.Determine_Created = marker().toUpper();
    r.Determine_Saved.clear();
    d = decision(&r);
    EXPECT_EQ(d.created.text, QStringLiteral("Refer to the List"));
    EXPECT_EQ(d.created.tone, Tone::ReferToList);
    EXPECT_EQ(d.saved.text, QStringLiteral("Refer to the List"));
    EXPECT_EQ(d.saved.tone, Tone::ReferToList);

    // A version without marketing name gives two blanks in a row.
    r.Determine_Created = QStringLiteral("0.5");
    // With no name for 0.5, the blank after the app name and the blank before the parenthesis end
    // up side by side.
    EXPECT_EQ(decision(&r).created.text, QStringLiteral("Illustrator  (0.5)"));

    // Saved down: the saved label turns red, the created one keeps its colour.
    r = illustratorRecord();
    r.IsSavedLowerVersion = true;
    d = decision(&r);
    EXPECT_EQ(d.saved.tone, Tone::SavedDown);
    EXPECT_EQ(d.created.tone, Tone::Normal);

    // Photoshop and other documents.
    FileClass photoshop;
    // The lower-case app name still gives the capitalised label, with an empty saved label.
    photoshop.AppName = QStringLiteral("photoshop");
    d = decision(&photoshop);
    EXPECT_EQ(d.created.text, QStringLiteral("Photoshop"));
    EXPECT_TRUE(d.saved.text.isEmpty());
    FileClass other;
    d = decision(&other);
    EXPECT_TRUE(d.created.text.isEmpty() && d.saved.text.isEmpty());
}

TEST_F(EvidenceTest, ExportTextByteForByte)
{
    const FileClass r = illustratorRecord();
    const QString expected = QStringLiteral("Info\tValue\n"
                                            "File Name\tposter.ai\n"
                                            "Ai / EPS\tAi\n"
                                            "Finder Info: Creator\t\n"
                                            "Finder Info: File Type\t\n"
                                            "Resource Fork: Created\t\n"
                                            "Resource Fork: Saved\t\n"
                                            "XMP: CreatorTool\tAdobe Illustrator 24.0 (Macintosh)\n"
                                            "PostScript: AI8_CreatorVersion\t22.0.0\n"
                                            "PostScript: Creator (1)\tAdobe Illustrator(R) 17.0\n"
                                            "PostScript: Creator (2)\n"
                                            "\n"
                                            "----- Decision -----\n"
                                            "Created:\tIllustrator CC 2018 (22.0.0)\n"
                                            "Saved:\tIllustrator CC (17.0)");
    EXPECT_EQ(exportText(&r), expected);
    // Fourteen line breaks: one after the header line, ten after the rows, one blank line, one
    // after the divider and one after Created; Saved ends without one.
    EXPECT_EQ(exportText(&r).count(u'\n'), 14);

    // A value in the last row keeps its TAB and value; an empty saved label ends the text in a TAB.
    FileClass eps = r;
    // The trailing blank of this value does not reach the text. Clearing IsIllustratorFile and
    // AppName empties both labels, even though Determine_Created is still set.
    eps.Creator2 = QStringLiteral("Adobe Illustrator(R) 16.0 ");
    eps.Determine_Saved.clear();
    eps.IsIllustratorFile = false;
    eps.AppName.clear();
    const QString text = exportText(&eps);
    EXPECT_TRUE(text.contains(QStringLiteral("\nPostScript: Creator (2)\tAdobe Illustrator(R) 16.0\n\n----- ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nCreated:\t\nSaved:\t")));

    // Without a record: every value empty.
    EXPECT_TRUE(exportText(nullptr).startsWith(QStringLiteral("Info\tValue\nFile Name\t\nAi / EPS\t\n")));
    EXPECT_TRUE(exportText(nullptr).endsWith(QStringLiteral("PostScript: Creator (2)\n\n----- Decision -----\n"
                                                            "Created:\t\nSaved:\t")));
}

TEST_F(EvidenceTest, ExportTextInJapanese)
{
    const FileClass r = illustratorRecord();
    // Captions and labels are translated, while values and the "Ai / EPS" caption stay as they
    // are.
    const QString text = exportText(&r, QStringLiteral("ja"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("項目\t"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("----- 判定 -----\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nAi / EPS\tAi\n")));
    FileClass missing = r;
    missing.Determine_Saved.clear();
    // A cleared saved version puts the Japanese refer-to-list label at the very end of the text.
    EXPECT_TRUE(exportText(&missing, QStringLiteral("ja")).endsWith(QStringLiteral("\tリストを参照")));
}
