/*
 * Pixel and behaviour tests for the myListBox widget, each starting from a fixture list of three
 * columns with 25-pixel rows. The drawing tests render only the viewport under a fixed style and
 * sample single pixels, comparing them exactly against the stripe and grid colours. The other
 * tests drive the list through its own calls, synthetic keys and mouse clicks, and count the
 * change and doubleClick signals with QSignalSpy. The last tests cover the natural-order
 * comparison, sorting by a column, and filling the heading and rows from one text.
 */
#include "ui/widgets/myListBox.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MyListBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed style keeps the sampled pixels independent of the desktop theme, and it has to
        // be set before the list is first shown.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        list.setColumnCount(3);
        // Columns 1 and 2 get the fixed widths 64 and 100. The tests read the actual widths back
        // through columnWidth rather than assuming what "*" yields for column 0.
        list.setColumnWidths(QStringLiteral("*,64,100"));
        list.setDefaultRowHeight(25);
        // With no scroll bar and no frame, the viewport is exactly 300 by 125. That holds five
        // 25-pixel rows, so with three rows added, rows 3 and 4 lie below the content.
        list.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list.setFrameShape(QFrame::NoFrame);
        list.resize(300, 5 * 25);
    }

    // Grabs the viewport rather than the whole widget, so pixel row y falls in list row y / 25.
    // For example, y 35 is in row 1.
    QImage picture()
    {
        list.show();
        return list.viewport()->grab().toImage();
    }

    // Rebuilt for every test, so column setup, rows and handlers never carry over between tests.
    myListBox list;
};

const QColor kStripe(0xF1, 0xF2, 0xF2);
const QColor kGrid(0xD5, 0xD5, 0xD5);

TEST_F(MyListBoxTest, StripesOddRowsAndRulesEveryCellAlsoBelowTheLastRow)
{
    for (int r = 0; r < 3; ++r)
        list.addRow({QString(), QString(), QString()});
    const QImage image = picture();
    const QColor base = list.palette().color(QPalette::Base);
    // A column's grid line is expected on its last pixel, which is its width minus one; the second
    // line sits at the sum of both widths minus one.
    const int col0Right = list.columnWidth(0) - 1;
    const int col1Right = list.columnWidth(0) + list.columnWidth(1) - 1;
    // The viewport's last pixel column must carry no vertical line, so no line is drawn along the
    // right edge.
    const int lastRight = image.width() - 1;

    // Row 0 plain, row 1 striped, row 3 (below the last row) striped by its index, row 4 plain.
    EXPECT_EQ(image.pixelColor(10, 10), base);
    EXPECT_EQ(image.pixelColor(10, 25 + 10), kStripe);
    EXPECT_EQ(image.pixelColor(10, 2 * 25 + 10), base);
    EXPECT_EQ(image.pixelColor(10, 3 * 25 + 10), kStripe);
    EXPECT_EQ(image.pixelColor(10, 4 * 25 + 10), base);
    // Rows 3 and 4 have no data but are still ruled. y = r*25+24 is the last pixel row of row r,
    // where its bottom line sits; for r = 4 that is 124, the viewport's last row. y = r*25+10 is
    // mid-row, clear of horizontal lines.
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(image.pixelColor(10, r * 25 + 24), kGrid) << "bottom line";
        EXPECT_EQ(image.pixelColor(col0Right, r * 25 + 10), kGrid) << "column 0 right line";
        EXPECT_EQ(image.pixelColor(col1Right, r * 25 + 10), kGrid) << "column 1 right line";
        EXPECT_NE(image.pixelColor(lastRight, r * 25 + 10), kGrid) << "no line along the right edge";
    }
}

// The fixture's columns are replaced before any row is added, so the single row has one cell
// spanning the width.
TEST_F(MyListBoxTest, OneColumnListHasBottomLinesOnly)
{
    list.setColumnCount(1);
    list.setColumnWidths(QStringLiteral("*"));
    list.addRow(QStringLiteral("a"));
    const QImage image = picture();
    EXPECT_EQ(image.pixelColor(10, 24), kGrid);
    EXPECT_NE(image.pixelColor(image.width() - 1, 10), kGrid);
}

TEST_F(MyListBoxTest, SelectedRowGetsNeitherStripeNorLinesNorTheUsersHandler)
{
    for (int r = 0; r < 3; ++r)
        list.addRow({QString(), QString(), QString()});
    QList<QPair<int, int>> painted;
    QSize seenSize;
    // The handler records every (row, column) it is asked about and keeps the size it saw for row
    // 0, column 1. It claims only row 2, which it fills red; its return value tells the list
    // whether the cell was handled.
    list.setCellBackgroundPaintHandler([&](QPainter& g, const QSize& size, int row, int column) {
        painted.append({row, column});
        if (row == 0 && column == 1)
            seenSize = size;
        if (row == 2)
            g.fillRect(QRect(QPoint(0, 0), size), Qt::red);
        return row == 2;
    });
    // Row 1 is selected before the first paint, so the very first render already skips it.
    list.setListIndex(1);
    const QImage image = picture();

    EXPECT_FALSE(painted.contains(qMakePair(1, 0)));
    EXPECT_TRUE(painted.contains(qMakePair(0, 0)));
    EXPECT_TRUE(painted.contains(qMakePair(3, 2))) << "rows below the last one reach the handler too";
    // 64 is column 1's fixed width from "*,64,100" and 25 is the default row height, so the
    // handler gets a cell-sized area, not a row.
    EXPECT_EQ(seenSize, QSize(64, 25)) << "the handler sees one cell";
    EXPECT_NE(image.pixelColor(10, 25 + 10), kStripe);
    EXPECT_NE(image.pixelColor(10, 25 + 24), kGrid);
    EXPECT_EQ(image.pixelColor(10, 2 * 25 + 10), QColor(Qt::red)) << "the handler paints over the list";

    // Calling the paint event directly on a scratch image checks its return value apart from
    // anything drawn.
    QImage scratch(10, 10, QImage::Format_ARGB32);
    QPainter g(&scratch);
    EXPECT_TRUE(list.Event_CellBackgroundPaint(g, QSize(10, 10), 1, 0)) << "a selected row is handled";
    EXPECT_FALSE(list.Event_CellBackgroundPaint(g, QSize(10, 10), 0, 0)) << "the handler's answer";
    EXPECT_TRUE(list.Event_CellBackgroundPaint(g, QSize(10, 10), 2, 0)) << "the handler's answer";
    // An empty function removes the handler, after which even row 2 reports unhandled.
    list.setCellBackgroundPaintHandler({});
    EXPECT_FALSE(list.Event_CellBackgroundPaint(g, QSize(10, 10), 2, 0)) << "no handler";
}

TEST_F(MyListBoxTest, ArrowWithNothingSelectedSelectsTheFirstOrTheLastRow)
{
    struct Case {
        int rows;
        int selected;
        Qt::Key key;
        int expected;
        bool consumed;
    };
    // With nothing selected (-1), the list handles the arrow itself and reports it consumed. Up
    // picks the last row (3 of 4 rows) and Down picks the first, and an empty list stays at -1.
    // With a row selected, the key is left to Qt.
    const Case cases[] = {
        {4, -1, Qt::Key_Up, 3, true},
        {0, -1, Qt::Key_Up, -1, true},
        {4, 2, Qt::Key_Up, 1, false}, // Qt's own handling moves up
        {4, -1, Qt::Key_Down, 0, true},
        {0, -1, Qt::Key_Down, -1, true},
        {4, 2, Qt::Key_Down, 3, false}, // Qt's own handling moves down
    };
    const auto make = [](myListBox& box, const Case& c) {
        box.setColumnCount(1);
        for (int r = 0; r < c.rows; ++r)
            box.addRow(QString::number(r));
        box.setListIndex(c.selected);
        box.show();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.selected << " selected, "
                                         << (c.key == Qt::Key_Up ? "Up" : "Down"));
        {
            myListBox box;
            make(box, c);
            // The first, throwaway box checks only the return value of Event_KeyDown, with no
            // focus or real key event involved.
            EXPECT_EQ(box.Event_KeyDown(c.key), c.consumed);
        }
        // As a keyboard user meets it: the list got the focus by Tab (or as its window opened), which
        // makes the first row Qt's current one, and then the key arrives.
        myListBox box;
        make(box, c);
        box.activateWindow();
        // Focus is only granted in an active window, so the test waits for activation before
        // setting focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        box.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(box.hasFocus());
        QSignalSpy changes(&box, &myListBox::change);
        QTest::keyClick(&box, c.key);
        EXPECT_EQ(box.listIndex(), c.expected);
        // Exactly one change per key press is expected, even for an empty list where the index
        // stays -1.
        EXPECT_EQ(changes.count(), 1);
    }
}

TEST_F(MyListBoxTest, ChangeIsRaisedForCodeForUsersAndForTheSameRowAgain)
{
    for (int r = 0; r < 3; ++r)
        list.addRow(QString::number(r));
    list.show();
    QSignalSpy changes(&list, &myListBox::change);
    list.setListIndex(1);
    list.setListIndex(1);
    // Selecting the already-selected row again is not filtered out: both calls raise change.
    EXPECT_EQ(changes.count(), 2);

    // The click lands in the centre of row 2's first cell, in viewport coordinates, as a user's
    // click would.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2, 0)).center());
    EXPECT_EQ(list.listIndex(), 2);
    EXPECT_EQ(changes.count(), 3);

    // Clearing the rows raises change only when a row was selected. The second clear finds -1 and
    // stays silent.
    list.deleteAllRows();
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(changes.count(), 4) << "removing the selected rows is a change";
    list.deleteAllRows();
    EXPECT_EQ(changes.count(), 4) << "nothing was selected";

    QSignalSpy doubleClicks(&list, &myListBox::doubleClick);
    list.addRow(QStringLiteral("x"));
    // With a single row, the double-click target is row 0's first cell.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0, 0)).center());
    EXPECT_EQ(doubleClicks.count(), 1);
}

TEST_F(MyListBoxTest, CtrlPressOnTheSelectedRowKeepsItInASingleSelectionList)
{
    struct Case {
        bool several;
        bool stillSelected;
    };
    // The more-info sheet's list (several rows) keeps the usual Ctrl toggle.
    const Case cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.several);
        myListBox box;
        box.setColumnCount(1);
        box.setMultipleSelection(c.several);
        box.resize(200, 100);
        for (const char* name : {"a", "b"})
            box.addRow(QString::fromUtf8(name));
        box.show();
        // Row 1 is selected in code first, so the Ctrl-click hits an already-selected row.
        box.setListIndex(1);
        QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          box.visualItemRect(box.item(1, 0)).center());
        EXPECT_EQ(box.isRowSelected(1), c.stillSelected);
        // Row 0 must stay unselected in both modes, so the Ctrl-click never moves the selection to
        // another row.
        EXPECT_FALSE(box.isRowSelected(0));
    }
}

TEST_F(MyListBoxTest, FinderOrderComparesNumbersByValueAndIgnoresCase)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // FinderCompare returns -1, 0 or 1. Digit runs are compared by value and letters without case.
    // "file9" against "file10" compares 9 with 10 and gives -1, while "Version 2" against "version
    // 1" ignores the V and gives 1 from 2 > 1.
    const Case cases[] = {
        {"file9", "file10", -1},
        {"File10", "file9", 1},
        {"abc", "ABC", 0},
        {"a2b", "a10b", -1},
        {"Adobe Illustrator 2021", "adobe illustrator 2021", 0},
        {"Version 2", "version 1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(myListBox::FinderCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected);
    }

    for (const char* name : {"Illustrator 10", "illustrator 9", "Illustrator 100", "Illustrator 1"})
        list.addRow(QString::fromUtf8(name));
    // Sorting uses the same comparison, so "Illustrator 1" comes before "illustrator 9" and "9"
    // before "10" and "100". Each name keeps the case it was added with.
    list.sortByColumnText(0);
    QStringList sorted;
    for (int r = 0; r < list.ListCount(); ++r)
        sorted << list.cell(r, 0);
    EXPECT_EQ(sorted, (QStringList{"Illustrator 1", "illustrator 9", "Illustrator 10", "Illustrator 100"}));
}

TEST_F(MyListBoxTest, InitialValueFillsHeadingAndRowsFromOneText)
{
    list.setHasHeading(true);
    // Tab separates columns and \r separates lines. With a heading, the first line fills the
    // headings, so the two remaining lines become rows. Empty fields between tabs become empty
    // cells.
    list.setInitialValue(QStringLiteral("Info\tValue\tMicrosecond\rFile Name\t\t\rKind\t\t"));
    EXPECT_EQ(list.heading(0), QStringLiteral("Info"));
    EXPECT_EQ(list.heading(2), QStringLiteral("Microsecond"));
    ASSERT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.cell(1, 0), QStringLiteral("Kind"));
    EXPECT_EQ(list.cell(1, 1), QString());

    // Tags are kept per cell and pictures per row, independent of the text.
    list.setCellTag(1, 1, true);
    list.setRowPicture(0, QIcon(QPixmap(16, 16)));
    EXPECT_TRUE(list.cellTag(1, 1).toBool());
    EXPECT_FALSE(list.rowPicture(0).isNull());
    // Reading outside the rows, including row -1, gives an invalid tag or an empty string rather
    // than failing.
    EXPECT_FALSE(list.cellTag(7, 1).isValid()) << "outside the list";
    EXPECT_EQ(list.cell(-1, 0), QString());
}

} // namespace
