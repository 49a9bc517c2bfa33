#include "SheetFixtures.h"
#include "SheetTestSupport.h"

#include "analysis/ScanSession.h"
#include "foundation/MyGlobal.h"
#include "platform/DocumentSource.h"
#include "ui/moreinfo/SmallCheckBox.h"

#include <QFile>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <optional>
#include <ostream>
#include <utility>
#include <stdexcept>
#include <unistd.h>

namespace {

using SheetFixtures::xmp;

// The bytes that hold the evidence of the documents below.
const QByteArray kAiBody = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 17.0\n%%AI8_CreatorVersion: 24.0.0\n"
                           + xmp("Adobe Illustrator 24.0 (Macintosh)");
const QByteArray kForkedBody = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n%%AI8_CreatorVersion: 24.1.0\n"
                               + xmp("Adobe Illustrator 24.1 (Macintosh)");
// A resource fork: " v." then the saved version up to a blank, " v." then the created one up to NUL.
const QByteArray kFork = QByteArray("MOSS\x01") + " v.24.1.0 (c) v.24.0.0" + QByteArray(1, '\0') + "tail";
const QByteArray kEpsTwoCreators = "%!PS-Adobe-3.1 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 11.0\n"
                                   "%%AI8_CreatorVersion: 25.0.0\n"
                                   + xmp("Adobe Illustrator 25.0 (Macintosh)")
                                   + "%%BeginDocument\n%%Creator: Adobe Illustrator(R) 24.0\n%%EndDocument\n";
const QByteArray kEpsCreator8 = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n"
                                "%%AI8_CreatorVersion: 8.0\n"
                                + xmp("Adobe Illustrator 8.0")
                                + "%%BeginDocument\n%%Creator: Adobe Illustrator(R) 9.0\n%%EndDocument\n";
const QByteArray kPhotoshop = "II*\0" + xmp("adobe photoshop 22.0 (Macintosh)");
const QByteArray kNotIllustrator = "Just a note, no evidence at all.\n";
// Beyond the first 100,000,000 bytes: found only without the read-size limit (limit 100 MB).
constexpr qint64 kFarOffset = 100'000'100;
const QByteArray kFarEvidence = "\n%%Creator: Adobe Illustrator(R) 22.0\n%%AI8_CreatorVersion: 22.0.1\n"
                                + xmp("Adobe Illustrator CC 22.0 (Macintosh)");

enum class Colour { Black, Grey, Red };

struct Case {
    const char* what;
    QString name;
    QByteArray bytes;
    bool fork = false;    // give the document kFork
    bool sparse = false;  // bytes go after kFarOffset bytes of zeros
    bool vornMode = true; // "Detect only necessary info" ticked
    qint64 limitMB = 300;
    const char* button = "DetectButton";
    bool vanish = false; // the document is deleted before the detection
    QStringList values;  // rows 1 to 9; row 0 is the name
    QSet<int> timed;     // rows with a time
    QString created;
    Colour createdColour = Colour::Black;
    QString saved;
    Colour savedColour = Colour::Black;
    QSet<int> tinted;
    bool ignoreEnabled = false;
    qint64 modeAtClose = 1;
};

QColor colourOf(Colour c)
{
    switch (c) {
    case Colour::Grey: return QColor(0x6C, 0x6C, 0x6C);
    case Colour::Red: return QColor(0xFF, 0x00, 0x00);
    default: return QColor(0, 0, 0);
    }
}

QStringList nd(int count)
{
    return QStringList(count, MyGlobal::kNotDetected());
}

QList<Case> cases()
{
    const QString ai24 = QStringLiteral("Adobe Illustrator 24.0 (Macintosh)");
    const QString fork24 = QStringLiteral("Adobe Illustrator 24.1 (Macintosh)");
    const QString refer = QStringLiteral("Refer to the List");
    QList<Case> list;
    // clang-format off
    list.append({"Illustrator with a resource fork, short way", "forked.ai", kForkedBody, true, false, true, 300,
                 "DetectButton", false,
                 {"", "", "", "24.0.0", "24.1.0", fork24, "", "", ""},
                 {4, 5, 6},
                 "Illustrator 2020 (24.0.0)", Colour::Black, "Illustrator 2020 (24.1.0)", Colour::Black,
                 {4, 5}, false, 1});
    list.append({"Illustrator with a resource fork, every step", "forked.ai", kForkedBody, true, false, false, 300,
                 "DetectButton", false,
                 {"Ai", "", "", "24.0.0", "24.1.0", fork24, "24.1.0", "Adobe Illustrator(R) 24.0", ""},
                 {1, 4, 5, 6, 7, 8},
                 "Illustrator 2020 (24.0.0)", Colour::Black, "Illustrator 2020 (24.1.0)", Colour::Black,
                 {4, 5}, false, 1});
    list.append({"Ai saved down by 17", "drawing.ai", kAiBody, false, false, true, 300, "DetectButton", false,
                 {"Ai", "", "", "", "", ai24, "24.0.0", "Adobe Illustrator(R) 17.0", ""},
                 {1, 6, 7, 8},
                 "Illustrator 2020 (24.0.0)", Colour::Black, "Illustrator CC (17.0)", Colour::Red,
                 {7, 8}, false, 6});
    list.append({"EPS with a second creator comment", "two.eps", kEpsTwoCreators, false, false, true, 300,
                 "DetectButton", false,
                 {"EPS", "", "", "", "", "Adobe Illustrator 25.0 (Macintosh)", "25.0.0", "Adobe Illustrator(R) 11.0",
                  "Adobe Illustrator(R) 24.0"},
                 {1, 6, 7, 8, 9},
                 "Illustrator 2021 (25.0.0)", Colour::Black, "Illustrator 2020 (24.0)", Colour::Black,
                 {7, 9}, false, 1});
    list.append({"EPS by Illustrator 8: the later creator is not read", "eight.eps", kEpsCreator8, false, false, true,
                 300, "DetectButton", false,
                 {"EPS", "", "", "", "", "Adobe Illustrator 8.0", "8.0", "Adobe Illustrator(R) 8.0", ""},
                 {1, 6, 7, 8},
                 "Illustrator 8 (8.0)", Colour::Black, "Illustrator 8 (8.0)", Colour::Black,
                 {7, 8}, false, 1});
    list.append({"Photoshop named by its lower-case creator tool, any name", "picture.tif", kPhotoshop, false, false,
                 true, 300, "DetectButton", false,
                 {"", "", "", "", "", "adobe photoshop 22.0 (Macintosh)", "", "", ""},
                 {1, 6},
                 "Photoshop", Colour::Black, "", Colour::Black,
                 {}, false, 10});
    list.append({"not an Illustrator document", "notes.txt", kNotIllustrator, false, false, true, 300, "DetectButton",
                 false,
                 {"", "", "", "", "", "", "", "", ""},
                 {1, 6},
                 "", Colour::Black, "", Colour::Black,
                 {}, false, 10});
    list.append({"evidence beyond the limit, detected with the limit", "far.ai", kFarEvidence, false, true, true, 100,
                 "DetectButton", false,
                 QStringList{"Ai", "", "", "", ""} + nd(3) + QStringList{""},
                 {1, 6, 7, 8},
                 refer, Colour::Grey, refer, Colour::Grey,
                 {7, 8}, true, 11});
    list.append({"evidence beyond the limit, detected without it", "far.ai", kFarEvidence, false, true, true, 100,
                 "IgnoreButton", false,
                 // Without the limit the creator tool comes from the XMP toolkit, which finds no packet here.
                 {"Ai", "", "", "", "", "", "22.0.1", "Adobe Illustrator(R) 22.0", ""},
                 {1, 6, 7, 8},
                 "Illustrator CC 2018 (22.0.1)", Colour::Black, "Illustrator CC 2018 (22.0)", Colour::Black,
                 {7, 8}, false, 1});
    list.append({"the document vanished before the detection", "gone.ai", kAiBody, false, false, true, 300,
                 "DetectButton", true,
                 {"", "", "", "", "", "", "", "", ""},
                 {},
                 "", Colour::Black, "", Colour::Black,
                 {}, false, 6});
    // clang-format on
    return list;
}

class RedetectionTest : public SheetTestBase {};

// The colour of a cell's empty left part (the time cells are right-aligned).
QColor cellBackground(myListBox* l, int row)
{
    const QRect r = l->visualRect(l->model()->index(row, 2));
    const QImage image = l->viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int((r.left() + 3) * ratio), int((r.top() + r.height() / 2) * ratio));
}

TEST_F(RedetectionTest, EachDocumentIsDetectedAgainTimedShownAndHandedBack)
{
    const QRegularExpression microseconds(QStringLiteral("^\\d{1,3}(,\\d{3})*$"));
    const QRegularExpression seconds(QStringLiteral("^\\d*\\.\\d{3} seconds$"));
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const FileRef file =
            c.sparse ? SheetFixtures::writeSparseDocument(dir, c.name, "%!PS-Adobe-3.0\n", kFarOffset, c.bytes)
                     : SheetFixtures::writeDocument(dir, c.name, c.bytes);
        ASSERT_FALSE(file.isNull());
        if (c.fork && !SheetFixtures::setResourceFork(file, kFork)) {
            std::cout << "skipped (the file system takes no user attributes): " << c.what << "\n";
            continue;
        }
        forPlefs::pLimitSizeMB = c.limitMB;
        forPlefs::pUseLimitSize = true;

        // The record as the run's analysis made it.
        const FileClassPtr shellRecord = FileInfo::GetInfoMinimum(file, true);
        ASSERT_NE(shellRecord, nullptr);
        MoreInfoSheet* sheet = showSheetFor(shellRecord);
        ASSERT_NE(sheet, nullptr);
        myListBox* l = list(sheet);
        if (!c.vornMode)
            QTest::mouseClick(sheet->CheckBoxVornMode(), Qt::LeftButton, {}, QPoint(6, 10));
        EXPECT_EQ(sheet->pVornMode, c.vornMode);
        if (c.vanish) {
            ASSERT_TRUE(QFile::remove(file.path()));
        }

        ASSERT_TRUE(runDetection(sheet, c.button));

        // The ten values and the times of the steps that ran.
        EXPECT_EQ(l->cell(0, 1), c.vanish ? QString() : c.name);
        for (int row = 1; row < 10; ++row) {
            EXPECT_EQ(l->cell(row, 1), c.values[row - 1]) << "row " << row;
            const QString time = l->cell(row, 2);
            if (c.timed.contains(row)) {
                EXPECT_TRUE(microseconds.match(time).hasMatch())
                    << "row " << row << ": \"" << time.toStdString() << "\"";
            } else {
                EXPECT_TRUE(time.isEmpty()) << "row " << row << ": \"" << time.toStdString() << "\"";
            }
        }
        EXPECT_TRUE(l->cell(0, 2).isEmpty());

        // The version labels, their colours and the total.
        EXPECT_EQ(sheet->LabelCreated()->text(), c.created);
        EXPECT_EQ(sheet->LabelSaved()->text(), c.saved);
        EXPECT_EQ(sheet->LabelCreated()->palette().color(QPalette::WindowText), colourOf(c.createdColour));
        EXPECT_EQ(sheet->LabelSaved()->palette().color(QPalette::WindowText), colourOf(c.savedColour));
        if (c.vanish) {
            EXPECT_TRUE(sheet->Label1()->text().isEmpty());
            EXPECT_TRUE(sheet->LabelFileSize()->text().isEmpty());
            EXPECT_EQ(sheet->fc, shellRecord) << "the sheet keeps the record it had";
        } else {
            EXPECT_TRUE(seconds.match(sheet->Label1()->text()).hasMatch()) << sheet->Label1()->text().toStdString();
            EXPECT_TRUE(sheet->LabelFileSize()->text().startsWith(QStringLiteral("File Size: ")));
            EXPECT_NE(sheet->fc, shellRecord) << "a new record";
            EXPECT_EQ(window->theFileClass, shellRecord) << "the window's record is untouched until Close";
        }
        EXPECT_EQ(button(sheet, "IgnoreButton")->isEnabled(), c.ignoreEnabled);
        EXPECT_FALSE(sheet->ProgressWheel1()->isVisible());
        EXPECT_TRUE(button(sheet, "DetectButton")->isEnabled());
        EXPECT_TRUE(button(sheet, "PushButton1")->isEnabled());

        // The rows the decision used are tinted, no other.
        for (int row = 0; row < 10; ++row) {
            const bool tinted = cellBackground(l, row) == QColor(0xF4, 0xD9, 0xDA);
            EXPECT_EQ(tinted, c.tinted.contains(row)) << "row " << row;
        }

        // Close hands the sheet's record back with its mode decided again.
        const FileClassPtr detected = sheet->fc;
        QTest::mouseClick(button(sheet, "PushButton1"), Qt::LeftButton);
        EXPECT_EQ(currentSheet(), nullptr);
        EXPECT_EQ(window->theFileClass, detected);
        EXPECT_EQ(detected->InfoWindowMode, c.modeAtClose);
        TearDown();
    }
}

// The record of a drawing in dir as the sheet opens on it, with a value left undetected so that the
// Ignore button is enabled. Its detection finds every value.
FileClassPtr recordWithIgnoreEnabled(const QTemporaryDir& dir)
{
    const FileRef file = SheetFixtures::writeDocument(dir, QStringLiteral("drawing.ai"), kAiBody);
    const FileClassPtr r = FileInfo::GetInfoMinimum(file, true);
    if (r)
        r->AI8_CreatorVersion = MyGlobal::kNotDetected();
    return r;
}

TEST_F(RedetectionTest, TheLimitPreferenceChoosesTheTimerAndTheButtonsWaitForTheDetection)
{
    QTemporaryDir dir;
    const FileClassPtr r = recordWithIgnoreEnabled(dir);
    ASSERT_NE(r, nullptr);
    struct Step {
        bool useLimit;
        const char* button;
        const char* timer;
    };
    const Step steps[] = {
        {true, "DetectButton", "Timer1"}, {false, "DetectButton", "Timer2"}, {true, "IgnoreButton", "Timer2"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        MoreInfoSheet* sheet = showSheetFor(r);
        ASSERT_NE(sheet, nullptr);
        // The sheet's own check box stores the preference at once.
        auto* box = sheet->findChild<QCheckBox*>(QStringLiteral("CheckBoxSizeLimit"));
        if (box->isChecked() != s.useLimit)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 10));
        EXPECT_EQ(forPlefs::pUseLimitSize, s.useLimit);
        ASSERT_TRUE(button(sheet, s.button)->isEnabled());

        QTest::mouseClick(button(sheet, s.button), Qt::LeftButton);
        // Reset at once, the analysis waits for its timer.
        EXPECT_TRUE(sheet->findChild<QTimer*>(QLatin1String(s.timer))->isActive());
        EXPECT_TRUE(list(sheet)->cell(0, 1).isEmpty());
        EXPECT_TRUE(sheet->ProgressWheel1()->isVisible());
        EXPECT_TRUE(sheet->isDetecting());
        EXPECT_FALSE(button(sheet, "DetectButton")->isEnabled());
        EXPECT_FALSE(button(sheet, "IgnoreButton")->isEnabled());
        EXPECT_FALSE(button(sheet, "PushButton1")->isEnabled());
        // Neither a second click nor a close gets in.
        sheet->close();
        QTest::keyClick(sheet, Qt::Key_Return);
        EXPECT_TRUE(sheet->isVisible());
        ASSERT_TRUE(waitUntil([sheet] { return !sheet->isDetecting(); }));
        EXPECT_EQ(list(sheet)->cell(0, 1), QStringLiteral("drawing.ai"));
        EXPECT_TRUE(button(sheet, "PushButton1")->isEnabled());
        TearDown();
    }
}

TEST_F(RedetectionTest, ANewSheetStartsWithTheBoxTickedAndTheTimeOfTheLastDetection)
{
    QTemporaryDir dir;
    const FileRef file = SheetFixtures::writeDocument(dir, QStringLiteral("drawing.ai"), kAiBody);
    const FileClassPtr r = FileInfo::GetInfoMinimum(file, true);
    MoreInfoSheet* sheet = showSheetFor(r);
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->CheckBoxVornMode(), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_FALSE(sheet->pVornMode);
    ASSERT_TRUE(runDetection(sheet, "DetectButton"));
    const QString shown = sheet->Label1()->text();
    QTest::mouseClick(button(sheet, "PushButton1"), Qt::LeftButton);
    flushDeletes();

    MoreInfoSheet* next = openSheet();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->pVornMode);
    EXPECT_TRUE(next->CheckBoxVornMode()->isChecked());
    EXPECT_EQ(next->fc, window->theFileClass);
    EXPECT_EQ(next->Label1()->text(), shown) << "the handed-back record carries the time shown";
}

TEST_F(RedetectionTest, ResetEmptiesValuesTimesAndSelectionButKeepsCaptionsAndFileSize)
{
    QTemporaryDir dir;
    const FileRef file = SheetFixtures::writeDocument(dir, QStringLiteral("drawing.ai"), kAiBody);
    MoreInfoSheet* sheet = showSheetFor(FileInfo::GetInfoMinimum(file, true));
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(runDetection(sheet, "DetectButton"));
    myListBox* l = list(sheet);
    l->setRowSelected(1, true);
    l->setRowSelected(7, true);
    const QString size = sheet->LabelFileSize()->text();
    sheet->ResetDisplay();
    for (int row = 0; row < 10; ++row) {
        EXPECT_FALSE(l->cell(row, 0).isEmpty());
        EXPECT_TRUE(l->cell(row, 1).isEmpty());
        EXPECT_TRUE(l->cell(row, 2).isEmpty());
        EXPECT_FALSE(l->isRowSelected(row));
    }
    EXPECT_EQ(sheet->LabelFileSize()->text(), size);
    EXPECT_TRUE(sheet->LabelCreated()->text().isEmpty());
    EXPECT_TRUE(sheet->Label1()->text().isEmpty());
    EXPECT_TRUE(sheet->ProgressWheel1()->isVisible());
    for (int row = 0; row < 10; ++row)
        EXPECT_NE(cellBackground(l, row), QColor(0xF4, 0xD9, 0xDA)) << "no tint on emptied rows, row " << row;

    // A selected row shows no tint; the grid line runs along the bottom of each cell.
    sheet->DisplayInfo(sheet->fc);
    EXPECT_EQ(cellBackground(l, 7), QColor(0xF4, 0xD9, 0xDA));
    const QRect cell = l->visualRect(l->model()->index(7, 2));
    const QImage image = l->viewport()->grab().toImage();
    EXPECT_EQ(image.pixelColor(cell.left() + 3, cell.bottom()), QColor(0xD5, 0xD5, 0xD5));
    l->setRowSelected(7, true);
    EXPECT_NE(cellBackground(l, 7), QColor(0xF4, 0xD9, 0xDA));
}

// Told as every alert is: on standard error, and as a caution on the sheet only where someone can
// answer it; where nobody can (offscreen), nothing waits and the sheet is usable at once.
TEST_F(RedetectionTest, ADocumentThatCannotBeReadIsSaidSoAndTheSheetStaysUsable)
{
    // A regular file whose first bytes cannot be read (the process's own memory at address 0).
    const FileRef unreadable = FileRef::fromPath(QStringLiteral("/proc/self/mem"));
    if (!unreadable.isRegularFile()) {
        std::cout << "skipped: /proc/self/mem is not a regular file here\n";
        return;
    }
    for (const bool answerable : {true, false}) {
        SCOPED_TRACE(answerable ? "answerable" : "nobody to answer");
        services.alerts.alerts.clear();
        services.alerts.answerable = answerable;
        auto r = std::make_shared<FileClass>();
        r->File = unreadable;
        r->InfoWindowMode = 10;
        MoreInfoSheet* sheet = showSheetFor(r);
        ASSERT_NE(sheet, nullptr);
        testing::internal::CaptureStderr();
        const bool ended = runDetection(sheet, "DetectButton");
        QStringList said = QString::fromStdString(testing::internal::GetCapturedStderr()).split(u'\n');
        said.removeIf([](const QString& line) { return !line.startsWith(QStringLiteral("vornai: ")); });
        ASSERT_TRUE(ended);
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said.first().startsWith(QStringLiteral("vornai: The document could not be read. ")))
            << said.first().toStdString();
        EXPECT_TRUE(said.first().contains(QStringLiteral("/proc/self/mem"))) << said.first().toStdString();
        if (answerable) {
            ASSERT_EQ(services.alerts.alerts.size(), 1);
            const platform::AlertRequest& alert = services.alerts.alerts.first();
            EXPECT_EQ(alert.icon, platform::AlertIcon::Caution);
            EXPECT_EQ(alert.message, QStringLiteral("The document could not be read."));
            EXPECT_TRUE(alert.explanation.contains(QStringLiteral("/proc/self/mem")));
            EXPECT_EQ(alert.buttons, QStringList{QStringLiteral("OK")});
            EXPECT_EQ(alert.parent, sheet) << "attached to the sheet";
        } else {
            EXPECT_TRUE(services.alerts.alerts.isEmpty());
        }
        EXPECT_EQ(sheet->fc, r) << "the sheet keeps its record";
        EXPECT_FALSE(sheet->ProgressWheel1()->isVisible());
        for (int row = 0; row < 10; ++row)
            EXPECT_TRUE(list(sheet)->cell(row, 2).isEmpty());
        EXPECT_TRUE(button(sheet, "DetectButton")->isEnabled());
        QTest::mouseClick(button(sheet, "PushButton1"), Qt::LeftButton);
        EXPECT_EQ(currentSheet(), nullptr);
        EXPECT_EQ(window->theFileClass, r);
        TearDown();
    }
}

// What the window really shows: its backing store after the event loop drew it, not a fresh
// rendering of the list.
QImage shownOnScreen(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage();
}

bool shownTinted(MoreInfoSheet* sheet, int row, int column)
{
    auto* l = sheet->findChild<myListBox*>(QStringLiteral("Listbox1"));
    const QRect cell = l->visualRect(l->model()->index(row, column));
    // Clear of the text (the times are right-aligned) and of the grid lines.
    const int x = column == 2 ? cell.left() + 3 : cell.right() - 4;
    const QPoint at = l->viewport()->mapTo(sheet, QPoint(x, cell.top() + cell.height() / 2));
    return shownOnScreen(sheet).pixelColor(at) == QColor(0xF4, 0xD9, 0xDA);
}

TEST_F(RedetectionTest, TheTintMovesOnScreenWithTheDetectedRecord)
{
    // A name without extension: the kind comes from the bytes, so rewriting the document moves the
    // tint from rows 7 and 8 (Ai) to rows 7 and 9 (EPS with a later creator comment).
    QTemporaryDir dir;
    const FileRef file = SheetFixtures::writeDocument(dir, QStringLiteral("drawing"), kAiBody);
    MoreInfoSheet* sheet = showSheetFor(FileInfo::GetInfoMinimum(file, true));
    ASSERT_NE(sheet, nullptr);
    // Painted when the window system gets to it.
    EXPECT_TRUE(waitUntil([&] { return shownTinted(sheet, 8, 0); }));
    for (int column = 0; column < 3; ++column) {
        EXPECT_TRUE(shownTinted(sheet, 8, column)) << "column " << column;
        EXPECT_FALSE(shownTinted(sheet, 9, column)) << "column " << column;
    }

    ASSERT_FALSE(SheetFixtures::writeDocument(dir, QStringLiteral("drawing"), kEpsTwoCreators).isNull());
    ASSERT_TRUE(runDetection(sheet, "DetectButton"));
    ASSERT_EQ(list(sheet)->cell(1, 1), QStringLiteral("EPS"));
    EXPECT_TRUE(waitUntil([&] { return shownTinted(sheet, 9, 0); }));
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(shownTinted(sheet, row, column), row == 7 || row == 9) << "row " << row << ", column " << column;
    }
}

// The reads of every re-detection held back until released, for as long as it takes: the document's
// real bytes, but while held mostly "try again" and one byte now and then, so that the analysis sees
// it neither end nor stall.
struct HeldReads : platform::DocumentSource {
    // A held reader answers one byte after this many "try again": well inside the analysis's stall
    // bound, while a short document takes many seconds to come through.
    static constexpr int kRetriesPerByte = 8;

    std::atomic<bool> released{false};
    std::atomic<int> attempts{0};

    struct Reader : platform::DocumentReader {
        Reader(HeldReads& held, std::unique_ptr<platform::DocumentReader> document)
            : held(held),
              document(std::move(document))
        {
        }
        platform::ReadOutcome read(char* into, qint64 size) override
        {
            ++held.attempts;
            if (held.released)
                return document->read(into, size);
            if (++retriesSinceByte < kRetriesPerByte)
                return {0, EAGAIN};
            retriesSinceByte = 0;
            return document->read(into, 1);
        }
        platform::ReadOutcome length() override { return document->length(); }
        HeldReads& held;
        std::unique_ptr<platform::DocumentReader> document;
        int retriesSinceByte = 0;
    };

    platform::OpenedDocument open(const QByteArray& path) override
    {
        platform::OpenedDocument opened = platform::systemDocuments().open(path);
        if (opened.reader)
            opened.reader = std::make_unique<Reader>(*this, std::move(opened.reader));
        return opened;
    }
    QByteArray documentPath(const QByteArray& path) override { return platform::systemDocuments().documentPath(path); }
};

// Every re-detection started during the life of the object reads through held.
platform::ScopedServices readThrough(HeldReads& held)
{
    return replacedServices([&held](platform::Services& set) { set.documents = &held; });
}

TEST_F(RedetectionTest, TheSheetKeepsAnsweringWhileTheAnalysisWaitsForItsDocument)
{
    QTemporaryDir dir;
    const FileRef file = SheetFixtures::writeDocument(dir, QStringLiteral("forked.ai"), kForkedBody);
    if (!SheetFixtures::setResourceFork(file, kFork))
        GTEST_SKIP() << "the file system takes no user attributes";
    MoreInfoSheet* sheet = showSheetFor(FileInfo::GetInfoMinimum(file, true));
    ASSERT_NE(sheet, nullptr);
    HeldReads held;
    const platform::ScopedServices holding = readThrough(held);
    myListBox* l = list(sheet);

    QTest::mouseClick(button(sheet, "DetectButton"), Qt::LeftButton);
    // The resource fork's two steps end before the first read: their times are shown while the
    // analysis still waits.
    ASSERT_TRUE(waitUntil([&] { return held.attempts > 0 && !l->cell(5, 2).isEmpty(); }));
    EXPECT_FALSE(l->cell(4, 2).isEmpty());
    EXPECT_TRUE(l->cell(6, 2).isEmpty());
    EXPECT_TRUE(sheet->isDetecting());
    EXPECT_EQ(MoreInfoSheet::runningDetections(), 1);
    for (const char* name : {"DetectButton", "IgnoreButton", "PushButton1"})
        EXPECT_FALSE(button(sheet, name)->isEnabled()) << name;
    sheet->close();
    EXPECT_TRUE(sheet->isVisible()) << "no Close while the analysis runs";

    // The wheel turns on screen.
    QWidget* wheel = sheet->ProgressWheel1();
    ASSERT_TRUE(wheel->isVisible());
    const QRect area(wheel->mapTo(sheet, QPoint(0, 0)), wheel->size());
    const QImage first = shownOnScreen(sheet).copy(area);
    EXPECT_TRUE(waitUntil([&] { return shownOnScreen(sheet).copy(area) != first; }));

    held.released = true;
    ASSERT_TRUE(waitUntil([sheet] { return !sheet->isDetecting(); }));
    EXPECT_EQ(l->cell(6, 1), QStringLiteral("Adobe Illustrator 24.1 (Macintosh)"));
    EXPECT_FALSE(l->cell(6, 2).isEmpty());
    EXPECT_EQ(sheet->LabelSaved()->text(), QStringLiteral("Illustrator 2020 (24.1.0)"));
    EXPECT_FALSE(wheel->isVisible());
    EXPECT_TRUE(button(sheet, "PushButton1")->isEnabled());
    EXPECT_EQ(MoreInfoSheet::runningDetections(), 0);
}

// The detection disables its buttons and Close, and Qt moves the focus off them as it does: when it
// ends, the keyboard is back on the button that started it, so that the next Return starts it again
// instead of closing the sheet.
TEST_F(RedetectionTest, TheFocusGoesBackToTheButtonThatStartedTheDetection)
{
    QTemporaryDir dir;
    const FileClassPtr r = recordWithIgnoreEnabled(dir);
    ASSERT_NE(r, nullptr);
    struct Case {
        const char* what;
        const char* button;
        Qt::Key key;
        bool tabMeanwhile; // the user moves the focus on while the detection runs
        const char* focusAfter;
    };
    const Case cases[] = {
        {"Return on Detect Info", "DetectButton", Qt::Key_Return, false, "DetectButton"},
        {"Space on Detect Info", "DetectButton", Qt::Key_Space, false, "DetectButton"},
        // The whole read leaves nothing undetected: Ignore is disabled after it.
        {"Return on the detection without limit", "IgnoreButton", Qt::Key_Return, false, "DetectButton"},
        {"Tab during the detection", "DetectButton", Qt::Key_Return, true, "Slider1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoreInfoSheet* sheet = showSheetFor(r);
        ASSERT_NE(sheet, nullptr);
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        ASSERT_TRUE(button(sheet, c.button)->isEnabled());
        button(sheet, c.button)->setFocus(Qt::TabFocusReason);

        // Keys as the keyboard sends them: to the window, which hands them to its focus widget.
        QTest::keyClick(sheet->windowHandle(), c.key);
        ASSERT_TRUE(sheet->isDetecting());
        if (c.tabMeanwhile)
            QTest::keyClick(sheet->windowHandle(), Qt::Key_Tab);
        ASSERT_TRUE(waitUntil([sheet] { return !sheet->isDetecting(); }));
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string(), c.focusAfter);

        if (!c.tabMeanwhile) {
            QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
            EXPECT_EQ(currentSheet(), sheet) << "Return did not close the sheet";
            EXPECT_TRUE(sheet->isDetecting()) << "Return detected again";
            ASSERT_TRUE(waitUntil([sheet] { return !sheet->isDetecting(); }));
        }
        TearDown();
    }
}

// What the sheet shows a user: the values of the list, whether Ignore answers, the busy indicator and
// the version labels.
struct Shown {
    QStringList values;
    bool ignoreEnabled = false;
    bool busy = false;
    QString created;
    QString saved;
    bool operator==(const Shown&) const = default;
};

Shown shownBy(MoreInfoSheet* sheet)
{
    Shown shown;
    auto* l = sheet->findChild<myListBox*>(QStringLiteral("Listbox1"));
    for (int row = 0; row < MoreInfoSheet::kRowCount; ++row)
        shown.values.append(l->cell(row, 1));
    shown.ignoreEnabled = sheet->findChild<QPushButton*>(QStringLiteral("IgnoreButton"))->isEnabled();
    shown.busy = sheet->ProgressWheel1()->isVisible();
    shown.created = sheet->LabelCreated()->text();
    shown.saved = sheet->LabelSaved()->text();
    return shown;
}

std::ostream& operator<<(std::ostream& out, const Shown& shown)
{
    return out << "values {" << shown.values.join(QStringLiteral(" | ")).toStdString() << "}, Ignore "
               << (shown.ignoreEnabled ? "enabled" : "disabled") << (shown.busy ? ", busy" : "") << ", created \""
               << shown.created.toStdString() << "\", saved \"" << shown.saved.toStdString() << "\"";
}

// Calls back once, the moment the watched control is enabled.
class WhenEnabled : public QObject {
public:
    WhenEnabled(QWidget* control, std::function<void()> then) : control_(control), then_(std::move(then))
    {
        control_->installEventFilter(this);
    }
    ~WhenEnabled() override
    {
        if (control_)
            control_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == control_ && event->type() == QEvent::EnabledChange && control_->isEnabled() && then_)
            std::exchange(then_, nullptr)();
        return false;
    }

private:
    QPointer<QWidget> control_;
    std::function<void()> then_;
};

// The moment the buttons answer again, the sheet already shows what the detection found, Ignore
// included: a Return or a click then acts on the result in view, never on an emptied list. The keyboard
// is back on the button that started the detection, where the result leaves that one enabled.
TEST_F(RedetectionTest, TheButtonsAnswerAgainOnlyOnceTheResultIsShown)
{
    QTemporaryDir dir;
    // Evidence beyond the limit: the detection with it leaves values undetected, the one without it
    // finds them. The last document's own creator tool reads as an undetected value: the list leaves
    // Ignore enabled even after the whole read.
    const QByteArray undetectedLookalike = "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n"
                                           "%%AI8_CreatorVersion: 24.0.0\n"
                                           + xmp(MyGlobal::kNotDetected().toUtf8());
    const FileRef far = SheetFixtures::writeSparseDocument(dir, QStringLiteral("far.ai"), "%!PS-Adobe-3.0\n",
                                                           kFarOffset, kFarEvidence);
    const FileRef lookalike = SheetFixtures::writeDocument(dir, QStringLiteral("lookalike.ai"), undetectedLookalike);
    ASSERT_FALSE(far.isNull());
    ASSERT_FALSE(lookalike.isNull());
    forPlefs::pLimitSizeMB = 100;
    forPlefs::pUseLimitSize = true;
    struct Case {
        const char* what;
        FileRef file;
        const char* button;
        bool ignoreAfter;
        const char* focusAfter;
    };
    const Case cases[] = {
        {"with the limit", far, "DetectButton", true, "DetectButton"},
        {"without the limit", far, "IgnoreButton", false, "DetectButton"},
        {"without the limit, a value that reads as undetected", lookalike, "IgnoreButton", true, "IgnoreButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoreInfoSheet* sheet = showSheetFor(FileInfo::GetInfoMinimum(c.file, true));
        ASSERT_NE(sheet, nullptr);
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        ASSERT_TRUE(button(sheet, c.button)->isEnabled());
        button(sheet, c.button)->setFocus(Qt::TabFocusReason);

        QTest::keyClick(sheet->windowHandle(), Qt::Key_Return);
        ASSERT_TRUE(sheet->isDetecting());
        std::optional<Shown> atEnabling;
        const WhenEnabled watch(button(sheet, "DetectButton"), [&] { atEnabling = shownBy(sheet); });
        ASSERT_TRUE(waitUntil([sheet] { return !sheet->isDetecting(); }));

        const Shown result = shownBy(sheet);
        EXPECT_EQ(result.values.first(), c.file.name());
        EXPECT_EQ(result.ignoreEnabled, c.ignoreAfter);
        ASSERT_TRUE(atEnabling.has_value());
        EXPECT_EQ(*atEnabling, result) << "what the sheet showed as its buttons were enabled again";

        const QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName().toStdString(), c.focusAfter);
        EXPECT_TRUE(focus->isEnabled());
        TearDown();
    }
}

// A window that goes (the application quits) while the analysis waits: the analysis stops at once,
// nothing is handed to the sheet that went.
TEST_F(RedetectionTest, AWindowThatGoesDuringADetectionStopsIt)
{
    QTemporaryDir dir;
    const FileRef file = SheetFixtures::writeDocument(dir, QStringLiteral("drawing.ai"), kAiBody);
    MoreInfoSheet* sheet = showSheetFor(FileInfo::GetInfoMinimum(file, true));
    ASSERT_NE(sheet, nullptr);
    HeldReads held;
    const platform::ScopedServices holding = readThrough(held);
    QTest::mouseClick(button(sheet, "DetectButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return held.attempts > 0; }));
    ASSERT_EQ(MoreInfoSheet::runningDetections(), 1);

    QPointer<MoreInfoSheet> gone(sheet);
    window.reset();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(MoreInfoSheet::runningDetections(), 0) << "the analysis ended with its sheet";
    const int attempts = held.attempts;
    QTest::qWait(50);
    EXPECT_EQ(held.attempts, attempts) << "nothing reads any more";
}

// Without a document source nothing runs: the program is told at once, and the sheet is not left
// waiting for an analysis that never started.
TEST_F(RedetectionTest, WithoutADocumentSourceNoDetectionStarts)
{
    QTemporaryDir dir;
    const FileRef file = SheetFixtures::writeDocument(dir, QStringLiteral("drawing.ai"), kAiBody);
    MoreInfoSheet* sheet = showSheetFor(FileInfo::GetInfoMinimum(file, true));
    ASSERT_NE(sheet, nullptr);
    const platform::ScopedServices none = replacedServices([](platform::Services& set) { set.documents = nullptr; });
    EXPECT_THROW(sheet->GetInfo(file, true), std::logic_error);
    EXPECT_FALSE(sheet->isDetecting());
    EXPECT_EQ(MoreInfoSheet::runningDetections(), 0);
    EXPECT_FALSE(sheet->ProgressWheel1()->isVisible());
    EXPECT_TRUE(button(sheet, "DetectButton")->isEnabled());
    EXPECT_TRUE(button(sheet, "PushButton1")->isEnabled());
}

TEST_F(RedetectionTest, ScreenshotsAfterADetection)
{
    for (const char* language : {"en", "ja"}) {
        LocalizedCatalogue::setCurrentLanguage(QLatin1String(language));
        QTemporaryDir dir;
        const FileRef file = SheetFixtures::writeDocument(dir, QStringLiteral("two.eps"), kEpsTwoCreators);
        MoreInfoSheet* sheet = showSheetFor(FileInfo::GetInfoMinimum(file, true));
        ASSERT_NE(sheet, nullptr);
        QTest::mouseClick(sheet->CheckBoxVornMode(), Qt::LeftButton, {}, QPoint(6, 10));
        ASSERT_TRUE(runDetection(sheet, "DetectButton"));
        EXPECT_TRUE(
            sheet->grab().save(screenshotPath(QStringLiteral("moreinfo_sheet_%1.png").arg(QLatin1String(language)))));
        TearDown();
    }
}

} // namespace
