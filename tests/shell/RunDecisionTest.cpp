/*
 * Checks RunDecision::decide against a table of documents, each met in a fresh TestWorld with
 * Illustrator 24.0.0 and 25.2.0 installed unless the row says none. Per row the test sets the
 * installations, an optionally running 25.2.0, the opening rule and the Ctrl key, then calls
 * IllustratorApp::getAppALL before building the record, so decide sees that state. It then checks
 * whether a window is shown, the alert flag, the InfoWindowMode left on the record, and which
 * entry of AppClassALL has the document's path queued.
 */
#include "support/world/TestWorld.h"

#include "catalogue/IllustratorApp.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "catalogue/RunDecision.h"

#include <gtest/gtest.h>

namespace {

// Which of the four creator fields of the record receives the not-detected marker; Plain leaves
// every field as the row gives it.
enum Evidence { Plain, MarkerXmp, MarkerCreator2, MarkerAi8, MarkerCreator1 };

struct Row {
    const char* name;
    bool illustrator;
    const char* created;
    Evidence evidence = Plain;
    bool savedDown = false;
    // Written to forPlefs::pConditionsForOpeningAiFile before the decision.
    int rule = 0;
    bool ctrl = false;
    bool noneInstalled = false;
    bool otherMajorRunning = false; // 25.2.0 runs
    // Expected:
    bool window = true;
    // The InfoWindowMode expected on the record after decide.
    qint64 mode = 0;
    // Checked only in rows that expect a window.
    bool showAlert = true;
    // Compared with each catalogue entry's version; the empty default matches neither 24.0.0 nor
    // 25.2.0, so no entry may hold the path.
    const char* queuedOn = ""; // version the document is queued on
};

FileClassPtr recordFor(const Row& row, const QByteArray& path)
{
    auto record = std::make_shared<FileClass>();
    record->File = FileRef(path);
    record->IsIllustratorFile = row.illustrator;
    record->Determine_Created = QString::fromLatin1(row.created);
    // Starts equal to the created version, so the AI8 field agrees with Determine_Created unless
    // MarkerAi8 overwrites it below.
    record->AI8_CreatorVersion = record->Determine_Created;
    record->IsSavedLowerVersion = row.savedDown;
    const QString marker = MyGlobal::kNotDetected();
    switch (row.evidence) {
    case MarkerXmp: record->XMP_CreatorTool = marker; break;
    case MarkerCreator2: record->Creator2 = marker; break;
    case MarkerAi8: record->AI8_CreatorVersion = marker; break;
    case MarkerCreator1: record->Creator1 = marker; break;
    case Plain: break;
    }
    return record;
}

} // namespace

// Installed: 24.0.0 and 25.2.0, none running, unless the row says otherwise.
TEST(RunDecision, EveryDocumentMeetsTheFirstRuleThatApplies)
{
    // Fields in declaration order, ending with window, mode, showAlert, queuedOn. Example: "rule 1
    // lowest of the major" has 24.1.0 with rule 1 and expects no window, mode 0, and the path
    // queued on the installed 24.0.0. Every marker row expects mode 11 without alert, even over a
    // defect version or a non-Illustrator document.
    const Row rows[] = {
        {"marker in XMP_CreatorTool", true, "24.0.0", MarkerXmp, false, 0, false, false, false, true, 11, false},
        {"marker in Creator2", true, "24.0.0", MarkerCreator2, false, 0, false, false, false, true, 11, false},
        {"marker in AI8_CreatorVersion", true, "24.0.0", MarkerAi8, false, 0, false, false, false, true, 11, false},
        {"marker in Creator1", true, "24.0.0", MarkerCreator1, false, 0, false, false, false, true, 11, false},
        {"marker beats a defect version", true, "22.0.0", MarkerCreator1, false, 0, false, false, false, true, 11,
         false},
        {"marker beats not-Illustrator", false, "", MarkerXmp, false, 0, false, false, false, true, 11, false},
        {"defect 22.0.0", true, "22.0.0", Plain, false, 0, false, false, false, true, 0, true},
        {"defect 25.3.1 even when installed", true, "25.3.1", Plain, false, 1, false, false, false, true, 0, true},
        {"defect 21.0.2", true, "21.0.2", Plain, false, 0, false, false, false, true, 0, true},
        {"22.0 is no defect version", true, "22.0", Plain, false, 0, false, false, false, true, 3, true},
        {"22.0.0.1 is no defect version", true, "22.0.0.1", Plain, false, 0, false, false, false, true, 3, true},
        {"rule 0 matching version", true, "24.0.0", Plain, false, 0, false, false, false, false, 0, true, "24.0.0"},
        {"rule 0 only the major installed", true, "24.1.0", Plain, false, 0, false, false, false, true, 2, true},
        {"rule 1 lowest of the major", true, "24.1.0", Plain, false, 1, false, false, false, false, 0, true, "24.0.0"},
        {"rule 2 never directly", true, "24.0.0", Plain, false, 2, false, false, false, true, 0, true},
        {"Ctrl held", true, "24.0.0", Plain, false, 0, true, false, false, true, 0, true},
        {"major not installed", true, "23.0.0", Plain, false, 0, false, false, false, true, 3, true},
        {"saved down", true, "24.0.0", Plain, true, 0, false, false, false, true, 6, true},
        {"no Illustrator installed", true, "24.0.0", Plain, false, 0, false, true, false, true, 1, true},
        {"another major runs", true, "24.0.0", Plain, false, 0, false, false, true, true, 4, true},
        {"Illustrator document without created version", true, "", Plain, false, 0, false, false, false, true, 5, true},
        {"not an Illustrator document", false, "", Plain, false, 0, false, false, false, true, 10, true},
        {"not Illustrator though a created version", false, "24.0.0", Plain, false, 0, false, false, false, true, 10,
         true},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestWorld world;
        QByteArray v24, v25;
        if (!row.noneInstalled) {
            v24 = world.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
            v25 = world.addIllustrator(QStringLiteral("2021"), QStringLiteral("25.2.0"));
        }
        if (row.otherMajorRunning)
            world.catalogue.processes.run(v25, "Adobe Illustrator");
        // Called after the installations and the running process are set up, so the catalogue it
        // fills reflects this row.
        IllustratorApp::getAppALL();
        // A global that outlives the row, so each row sets it again.
        forPlefs::pConditionsForOpeningAiFile = row.rule;
        world.fakes.keys.command = row.ctrl;

        const QByteArray path = world.writeDocument(QStringLiteral("doc.ai"), QString::fromLatin1(row.created));
        const FileClassPtr record = recordFor(row, path);
        const RunDecision::Decision decision = RunDecision::decide(record);

        EXPECT_EQ(decision.showWindow, row.window);
        if (row.window) {
            EXPECT_EQ(decision.showAlert, row.showAlert);
        }
        EXPECT_EQ(record->InfoWindowMode, row.mode);
        // Every entry is checked, so a path queued on a second version, or on the wrong one, also
        // fails.
        for (const IllustratorApp::AppClassPtr& entry : IllustratorApp::AppClassALL) {
            const QList<QByteArray> expected =
                entry->version == QLatin1String(row.queuedOn) ? QList<QByteArray>{path} : QList<QByteArray>{};
            EXPECT_EQ(entry->OpenFilePaths, expected) << qPrintable(entry->version);
        }
    }
}
