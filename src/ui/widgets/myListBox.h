#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QVariant>
#include <functional>

class QPainter;

// The list control of the info window and the more-info sheet: rows of text cells with a picture
// per row and a tag per cell, every second row striped, light grid lines under every row and between
// the columns, rows sorted in Finder order, and Up Arrow selecting the last row and Down Arrow the
// first when none is selected. Rows and columns are addressed by index; the selection index is -1 when no row is
// selected. Tab and Shift+Tab leave the list for the window's next or previous control: a list of
// whole rows has no cells to walk, and walking them would change the selection.
class myListBox : public QTableWidget {
    Q_OBJECT

public:
    // The stripe of the odd rows and the grid lines.
    static constexpr QRgb kStripeColour = 0xF1F2F2;
    static constexpr QRgb kGridColour = 0xD5D5D5;

    // Paints over a cell after the list has painted its stripe and lines. The painter's origin is
    // the cell's top-left corner and it is clipped to the cell; size is the cell's size. Not called
    // for a selected row. The answer becomes the list's own answer (true: the row is "handled").
    using CellBackgroundPaintHandler = std::function<bool(QPainter& g, const QSize& size, int row, int column)>;
    // Called before the text of a cell is drawn: may change textColour. True means the handler drew
    // the text itself and the list draws none. x and y are where the text would start in the cell.
    using CellTextPaintHandler =
        std::function<bool(QPainter& g, const QSize& size, int row, int column, int x, int y, QColor& textColour)>;

    explicit myListBox(QWidget* parent = nullptr);
    ~myListBox() override;

    // --- Columns ---
    void setColumnCount(int columns); // hides QTableWidget::setColumnCount: keeps the widths setting
    // Widths as one text, one field per column separated by commas: a number of pixels, or "*" for a
    // column that takes what remains ("*,64,100", "180,*,82").
    void setColumnWidths(const QString& widths);
    QString columnWidths() const { return columnWidths_; }
    void setColumnAlignment(int column, Qt::Alignment alignment);
    Qt::Alignment columnAlignment(int column) const;

    // --- Heading ---
    void setHasHeading(bool shown);
    bool hasHeading() const;
    void setHeading(int column, const QString& text);
    QString heading(int column) const;

    // The heading (when shown) and rows as one text: cells separated by TAB, rows by CR (a LF, or
    // CR LF, also ends a row). With the heading shown the first line is the heading.
    void setInitialValue(const QString& text);

    // --- Rows ---
    void setDefaultRowHeight(int pixels);
    int defaultRowHeight() const;
    int ListCount() const { return rowCount(); }
    // Appends a row; missing cells are empty. Answers the new row's index.
    int addRow(const QStringList& cells);
    int addRow(const QString& firstCell) { return addRow(QStringList{firstCell}); }
    void removeRow(int row);
    // Removes every row. When a row was selected, change() is raised (the selection became -1).
    void deleteAllRows();

    QString cell(int row, int column) const; // empty outside the list
    void setCell(int row, int column, const QString& text);
    QVariant cellTag(int row, int column) const;
    void setCellTag(int row, int column, const QVariant& tag);
    QIcon rowPicture(int row) const;
    void setRowPicture(int row, const QIcon& picture);

    // --- Selection ---
    // The selected row (the lowest one when several are), -1 when none.
    int listIndex() const;
    // Selects exactly that row (-1 or a row outside the list: none) and always raises change(),
    // also when that row was selected already.
    void setListIndex(int row);
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    void setMultipleSelection(bool several);

    // The first visible row; setting scrolls so that row is at the top.
    int scrollPosition() const;
    void setScrollPosition(int row);

    // Redraws a cell; -1 for row or column means all of them.
    void invalidateCell(int row, int column);

    // --- Sorting ---
    // Sorts the rows by the texts of that column in Finder order.
    void sortByColumnText(int column, Qt::SortOrder order = Qt::AscendingOrder);
    // Finder order: letter case ignored, runs of digits compared by value, in the user's locale.
    // -1 when a sorts before b, 0 when alike, 1 when after.
    static int FinderCompare(const QString& a, const QString& b);

    // --- Hooks of the users ---
    void setCellBackgroundPaintHandler(CellBackgroundPaintHandler handler);
    void setCellTextPaintHandler(CellTextPaintHandler handler);

    // What the control does for each cell whose background it paints: nothing for a selected row
    // (answers true), else stripe, lines and the user's handler. Public for tests and for the
    // delegate; painter set up as for CellBackgroundPaintHandler.
    bool Event_CellBackgroundPaint(QPainter& g, const QSize& size, int row, int column);
    // Up Arrow with no row selected selects the last row, Down Arrow the first; answers whether the
    // key was consumed.
    bool Event_KeyDown(int key);

    // The cell's whole text when it is too long for its column (so the list shows it cut), else
    // empty. The list shows it as the cell's tooltip.
    QString cellToolTip(int row, int column) const;

    // For the delegate: the text colour hook's answer for a cell.
    bool runCellTextPaint(QPainter& g, const QSize& size, int row, int column, int x, int y, QColor& textColour);

signals:
    // The selected row changed (by the user or by code), or code assigned the selection again.
    void change();
    // A double click anywhere in the list.
    void doubleClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // With one row at most selected, a Ctrl click on the selected row keeps it selected, so that a
    // Ctrl+double-click acts on that row.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QTableWidgetItem* itemAt(int row, int column, bool create);
    void applyColumnWidths();
    void onSelectionChanged();

    QString columnWidths_;
    QList<Qt::Alignment> alignments_;
    CellBackgroundPaintHandler backgroundHandler_;
    CellTextPaintHandler textHandler_;
    int quietSelection_ = 0; // >0 while code changes the selection itself
};
