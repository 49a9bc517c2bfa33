/*
 * Builds the striped list control on QTableWidget. Every cell is a myListBoxItem, so sorting by
 * any column goes through FinderCompare. A delegate paints each cell in layers: the list's stripe
 * and grid through Event_CellBackgroundPaint, then the user's text hook through runCellTextPaint,
 * then the style's icon and text. Methods that change the selection in code raise quietSelection_
 * so that onSelectionChanged stays silent, and each of them decides itself whether to emit
 * change(). paintEvent carries the stripes on below the last row, and viewportEvent shows a
 * tooltip only for cells whose text the style cuts.
 */
#include "ui/widgets/myListBox.h"

#include <QApplication>
#include <QCollator>
#include <QHelpEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <optional>

namespace {

// Tags sit under a role past Qt::UserRole on each item, apart from the text, icon and alignment
// roles.
constexpr int kTagRole = Qt::UserRole + 1;

// Every cell is one of these, so that a sort by any column uses Finder order.
class myListBoxItem : public QTableWidgetItem {
public:
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override
    {
        // Only the displayed text is compared: icons and tags never affect the order, and the same
        // test serves ascending and descending sorts.
        return myListBox::FinderCompare(text(), other.text()) < 0;
    }
    // Copies made from the item prototype stay myListBoxItem and so keep Finder ordering.
    QTableWidgetItem* clone() const override { return new myListBoxItem(*this); }
};

// Paints the stripe and the lines under each cell, lets the users paint over them, then draws the
// picture and the text as the style would.
class myListBoxDelegate : public QStyledItemDelegate {
public:
    explicit myListBoxDelegate(myListBox* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        opt.state &= ~QStyle::State_HasFocus; // no focus ring
        const int row = index.row();
        const int column = index.column();
        const QSize size = opt.rect.size();
        const bool selected = opt.state.testFlag(QStyle::State_Selected);

        // Selected rows skip the stripe and grid, and the style's highlight fills them instead.
        if (!selected) {
            painter->save();
            // Translating and clipping give the handlers the cell-local coordinates
            // CellBackgroundPaintHandler promises; save/restore keeps that setup out of the
            // style's drawing below.
            painter->translate(opt.rect.topLeft());
            painter->setClipRect(QRect(QPoint(0, 0), size));
            list_->Event_CellBackgroundPaint(*painter, size, row, column);
            painter->restore();
        }

        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        // Without a style nothing more can be drawn, and the background painted above stays as it
        // is.
        if (!style)
            return;
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        QColor textColour = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->translate(opt.rect.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), size));
        // The hook receives the text origin relative to the cell and may change textColour. That
        // colour is then written into both Text and HighlightedText, so it also holds on selected
        // rows.
        const bool drawn = list_->runCellTextPaint(*painter, size, row, column, textRect.x() - opt.rect.x(),
                                                   textRect.y() - opt.rect.y(), textColour);
        painter->restore();
        opt.palette.setColor(QPalette::Text, textColour);
        opt.palette.setColor(QPalette::HighlightedText, textColour);
        // When the hook drew the text itself, clearing it makes the style draw only the panel and
        // icon, not a second copy of the text.
        if (drawn)
            opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    // Whether the style cuts the cell's text, measured as the style draws it.
    bool cutsText(const QStyleOptionViewItem& base, const QModelIndex& index) const
    {
        QStyleOptionViewItem opt = base;
        initStyleOption(&opt, index);
        // Empty cells have nothing to cut, so they never get a tooltip.
        if (opt.text.isEmpty())
            return false;
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // Text counts as cut when it is wider than the text rectangle minus a margin on each side.
        // Example: a focus-frame margin of 2 gives 3 per side, so a 100-pixel rectangle holds at
        // most 94 pixels of text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        return opt.fontMetrics.horizontalAdvance(opt.text) > textRect.width() - 2 * margin;
    }

private:
    myListBox* list_;
};

} // namespace

myListBox::myListBox(QWidget* parent) : QTableWidget(parent)
{
    // Items that Qt creates itself are cloned from this prototype, so they sort in Finder order
    // too.
    setItemPrototype(new myListBoxItem);
    setItemDelegate(new myListBoxDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The list never scrolls sideways, because applyColumnWidths fixes some columns and lets
    // stretch columns take what remains.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSortingEnabled(false);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideRight);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // A minimum of zero lets setDefaultRowHeight choose rows lower than the style's own minimum.
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    // With a zero minimum, a width of 0 in setColumnWidths really gives a column no width.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->hide();
    // Every selection change, whether made by the user or by code, passes through
    // onSelectionChanged, which emits change() only while quietSelection_ is zero.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &myListBox::onSelectionChanged);
}

myListBox::~myListBox() = default;

// --- Columns ---

void myListBox::setColumnCount(int columns)
{
    QTableWidget::setColumnCount(columns);
    // New columns default to left, vertically centred. alignments_ never shrinks, so a column that
    // comes back keeps the alignment it had before.
    while (alignments_.size() < columns)
        alignments_.append(Qt::AlignLeft | Qt::AlignVCenter);
    // Widths are applied again because each new column takes its resize mode from the stored
    // widths text.
    applyColumnWidths();
}

void myListBox::setColumnWidths(const QString& widths)
{
    columnWidths_ = widths;
    applyColumnWidths();
}

void myListBox::applyColumnWidths()
{
    QHeaderView* header = horizontalHeader();
    // Example: "180,*,82" fixes column 0 at 180, stretches column 1 (toInt fails on "*") and fixes
    // column 2 at 82. Columns beyond the last field also stretch, as do negative or non-numeric
    // fields.
    const QStringList fields = columnWidths_.split(QLatin1Char(','));
    for (int c = 0; c < columnCount(); ++c) {
        bool ok = false;
        const int pixels = c < fields.size() ? fields.at(c).trimmed().toInt(&ok) : 0;
        if (ok && pixels >= 0) {
            header->setSectionResizeMode(c, QHeaderView::Fixed);
            header->resizeSection(c, pixels);
        } else {
            header->setSectionResizeMode(c, QHeaderView::Stretch);
        }
    }
}

void myListBox::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 0)
        return;
    // An alignment may be given for a column that does not exist yet; the list grows so that later
    // addRow and itemAt calls apply it.
    while (alignments_.size() <= column)
        alignments_.append(Qt::AlignLeft | Qt::AlignVCenter);
    alignments_[column] = alignment;
    // Existing cells are realigned here, while empty slots get the alignment when itemAt creates
    // their item.
    for (int r = 0; r < rowCount(); ++r) {
        if (QTableWidgetItem* it = item(r, column))
            it->setTextAlignment(alignment);
    }
}

Qt::Alignment myListBox::columnAlignment(int column) const
{
    return column >= 0 && column < alignments_.size() ? alignments_.at(column) : (Qt::AlignLeft | Qt::AlignVCenter);
}

// --- Heading ---

void myListBox::setHasHeading(bool shown)
{
    horizontalHeader()->setVisible(shown);
}

bool myListBox::hasHeading() const
{
    // isHidden rather than isVisible: the heading counts as shown even while the list itself is
    // off screen.
    return !horizontalHeader()->isHidden();
}

void myListBox::setHeading(int column, const QString& text)
{
    if (column < 0 || column >= columnCount())
        return;
    // A header item is created the first time its column gets a title.
    QTableWidgetItem* header = horizontalHeaderItem(column);
    if (!header) {
        header = new QTableWidgetItem;
        setHorizontalHeaderItem(column, header);
    }
    header->setText(text);
    header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QString myListBox::heading(int column) const
{
    const QTableWidgetItem* header = horizontalHeaderItem(column);
    return header ? header->text() : QString();
}

void myListBox::setInitialValue(const QString& text)
{
    // The list is emptied first. An empty text therefore leaves no rows, and deleteAllRows has
    // already emitted change() if a row was selected.
    deleteAllRows();
    QString normalised = text;
    // CR LF is folded before lone LF, so "a\r\nb\nc" splits into three rows rather than four with
    // an empty one.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    normalised.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    if (normalised.isEmpty())
        return;
    const QStringList lines = normalised.split(QLatin1Char('\r'));
    int first = 0;
    // With the heading shown, the first line only sets titles, and no row is added for it. Cells
    // beyond columnCount() are dropped. lines is non-empty here because an empty text returned
    // above.
    if (hasHeading()) {
        const QStringList cells = lines.first().split(QLatin1Char('\t'));
        for (int c = 0; c < cells.size() && c < columnCount(); ++c)
            setHeading(c, cells.at(c));
        first = 1;
    }
    // A trailing CR leaves a final empty line, which becomes a row of empty cells.
    for (int i = first; i < lines.size(); ++i)
        addRow(lines.at(i).split(QLatin1Char('\t')));
}

// --- Rows ---

void myListBox::setDefaultRowHeight(int pixels)
{
    verticalHeader()->setDefaultSectionSize(pixels);
    // Each existing row is also sized explicitly, so all rows share the new height whatever they
    // had before.
    for (int r = 0; r < rowCount(); ++r)
        setRowHeight(r, pixels);
}

int myListBox::defaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

int myListBox::addRow(const QStringList& cells)
{
    const int row = rowCount();
    // The counter silences any selection signal that insertRow triggers, so adding a row never
    // emits change().
    ++quietSelection_;
    insertRow(row);
    --quietSelection_;
    for (int c = 0; c < columnCount(); ++c) {
        // Every column gets an item, even past the given cells, so each slot is selectable and
        // aligned. Cells beyond columnCount() are ignored.
        auto* it = new myListBoxItem(c < cells.size() ? cells.at(c) : QString());
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        it->setTextAlignment(columnAlignment(c));
        setItem(row, c, it);
    }
    return row;
}

void myListBox::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The selection state is read before the row goes. change() is emitted once afterwards, and
    // only when the removed row was selected.
    const bool wasSelected = isRowSelected(row);
    ++quietSelection_;
    QTableWidget::removeRow(row);
    --quietSelection_;
    if (wasSelected)
        emit change();
}

void myListBox::deleteAllRows()
{
    // This is read before clearing, because afterwards listIndex() is always -1.
    const bool hadSelection = listIndex() != -1;
    ++quietSelection_;
    clearSelection();
    setRowCount(0);
    // NoUpdate resets only the current index, which keyboard navigation starts from, and leaves
    // the now-empty selection as it is.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    --quietSelection_;
    if (hadSelection)
        emit change();
}

QTableWidgetItem* myListBox::itemAt(int row, int column, bool create)
{
    // Cells outside the list answer null even when create is true, so setCell, setCellTag and
    // setRowPicture do nothing for them.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    QTableWidgetItem* it = item(row, column);
    // Slots can be empty, for example after setColumnCount adds columns to existing rows. The item
    // created here gets the same flags and alignment that addRow gives.
    if (!it && create) {
        it = new myListBoxItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        it->setTextAlignment(columnAlignment(column));
        setItem(row, column, it);
    }
    return it;
}

QString myListBox::cell(int row, int column) const
{
    const QTableWidgetItem* it =
        row >= 0 && row < rowCount() && column >= 0 && column < columnCount() ? item(row, column) : nullptr;
    return it ? it->text() : QString();
}

void myListBox::setCell(int row, int column, const QString& text)
{
    if (QTableWidgetItem* it = itemAt(row, column, true))
        it->setText(text);
}

QVariant myListBox::cellTag(int row, int column) const
{
    const QTableWidgetItem* it =
        row >= 0 && row < rowCount() && column >= 0 && column < columnCount() ? item(row, column) : nullptr;
    return it ? it->data(kTagRole) : QVariant();
}

void myListBox::setCellTag(int row, int column, const QVariant& tag)
{
    if (QTableWidgetItem* it = itemAt(row, column, true))
        it->setData(kTagRole, tag);
}

QIcon myListBox::rowPicture(int row) const
{
    // The picture lives on column 0's item, so a list without columns has none.
    const QTableWidgetItem* it = row >= 0 && row < rowCount() && columnCount() > 0 ? item(row, 0) : nullptr;
    return it ? it->icon() : QIcon();
}

void myListBox::setRowPicture(int row, const QIcon& picture)
{
    if (QTableWidgetItem* it = itemAt(row, 0, true))
        it->setIcon(picture);
}

// --- Selection ---

int myListBox::listIndex() const
{
    // selectedRows counts rows whose every column is selected, which SelectRows ensures. The
    // lowest row is answered; for example, rows 5 and 2 selected gives 2.
    const QModelIndexList rows = selectionModel()->selectedRows();
    int lowest = -1;
    for (const QModelIndex& index : rows) {
        if (lowest == -1 || index.row() < lowest)
            lowest = index.row();
    }
    return lowest;
}

void myListBox::setListIndex(int row)
{
    ++quietSelection_;
    // ClearAndSelect with Rows replaces any selection with this whole row and moves the current
    // index there, so arrow keys continue from it.
    if (row >= 0 && row < rowCount()) {
        selectionModel()->setCurrentIndex(model()->index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    --quietSelection_;
    // The repaint and change() happen unconditionally here because the selection signals were
    // silenced above.
    viewport()->update();
    emit change();
}

bool myListBox::isRowSelected(int row) const
{
    if (row < 0 || row >= rowCount())
        return false;
    return selectionModel()->isRowSelected(row, QModelIndex());
}

void myListBox::setRowSelected(int row, bool selected)
{
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex index = model()->index(row, 0);
    // No quietSelection_ here, so onSelectionChanged emits change() whenever this really alters
    // the selection. Other selected rows are left as they are.
    selectionModel()->select(index, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                        | QItemSelectionModel::Rows);
}

void myListBox::setMultipleSelection(bool several)
{
    setSelectionMode(several ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int myListBox::scrollPosition() const
{
    // With ScrollPerItem the scroll bar counts rows, so its value is the index of the first
    // visible row.
    return verticalScrollBar()->value();
}

void myListBox::setScrollPosition(int row)
{
    // Negative rows clamp to 0, and values past the end are held within the scroll bar's own
    // range.
    verticalScrollBar()->setValue(std::max(0, row));
}

void myListBox::invalidateCell(int row, int column)
{
    // Any negative index, not only -1, repaints the whole viewport.
    if (row < 0 || column < 0) {
        viewport()->update();
        return;
    }
    // visualRect of an invalid index is empty, so a cell outside the list repaints nothing.
    viewport()->update(visualRect(model()->index(row, column)));
}

void myListBox::onSelectionChanged()
{
    if (quietSelection_ == 0)
        emit change();
}

// --- Sorting ---

void myListBox::sortByColumnText(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    // sortItems orders through myListBoxItem::operator<, so rows follow FinderCompare.
    sortItems(column, order);
}

int myListBox::FinderCompare(const QString& a, const QString& b)
{
    // The collator persists across calls and is rebuilt only when the default locale differs from
    // the one it was built for.
    static std::optional<QCollator> collator;
    static QLocale collatorLocale;
    // The C locale compares code points only, without numbers or case: take English rules then.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    if (!collator || collatorLocale != locale) {
        collator.emplace(locale);
        // Numeric mode sorts "file2" before "file10", and ignoring case puts "apple" and "Apple"
        // together.
        collator->setNumericMode(true);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        collatorLocale = locale;
    }
    const int result = collator->compare(a, b);
    // QCollator's result carries only a sign, so it is reduced to -1, 0 or 1.
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// --- Painting and keys ---

void myListBox::setCellBackgroundPaintHandler(CellBackgroundPaintHandler handler)
{
    backgroundHandler_ = std::move(handler);
    viewport()->update();
}

void myListBox::setCellTextPaintHandler(CellTextPaintHandler handler)
{
    textHandler_ = std::move(handler);
    viewport()->update();
}

bool myListBox::Event_CellBackgroundPaint(QPainter& g, const QSize& size, int row, int column)
{
    // A selected row answers true without painting, so neither the stripe nor the handler touches
    // it.
    if (isRowSelected(row))
        return true;
    const int width = size.width();
    const int height = size.height();
    // Antialiasing is turned off so that one-pixel grid lines stay crisp on whole pixel positions.
    g.setRenderHint(QPainter::Antialiasing, false);
    // Odd rows (1, 3, 5 and so on) are striped, so the first row is plain.
    if (row % 2 == 1)
        g.fillRect(QRect(0, 0, width, height), QColor(kStripeColour));
    // A pen of width 0 is cosmetic and draws one pixel. The bottom line sits at height-1 so it
    // stays inside the cell's clip.
    g.setPen(QPen(QColor(kGridColour), 0));
    g.drawLine(0, height - 1, width, height - 1);
    // The last column gets no right-hand line, so there is no rule along the list's right edge.
    if (column < columnCount() - 1)
        g.drawLine(width - 1, 0, width - 1, height - 1);
    // The handler's answer becomes this method's. Without a handler, an unselected cell answers
    // false.
    return backgroundHandler_ ? backgroundHandler_(g, size, row, column) : false;
}

QString myListBox::cellToolTip(int row, int column) const
{
    const QModelIndex index = model()->index(row, column);
    // dynamic_cast is used because setItemDelegate can install another delegate, and then no cell
    // gets a tooltip.
    const auto* delegate = dynamic_cast<const myListBoxDelegate*>(itemDelegate());
    if (!index.isValid() || !delegate)
        return QString();
    QStyleOptionViewItem option;
    // The option is built as the view builds it for painting, with the cell's rectangle, so
    // cutsText measures with the geometry the delegate drew with.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return delegate->cutsText(option, index) ? cell(row, column) : QString();
}

bool myListBox::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString tip = index.isValid() ? cellToolTip(index.row(), index.column()) : QString();
        // Without a tip, any tooltip on show is hidden and the event ignored. True is still
        // returned, so the table's own item tooltips never appear.
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Passing the cell's rectangle keeps the tooltip up only while the mouse stays over
            // that cell.
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
        }
        return true;
    }
    return QTableWidget::viewportEvent(event);
}

bool myListBox::runCellTextPaint(QPainter& g, const QSize& size, int row, int column, int x, int y, QColor& textColour)
{
    // Without a handler, the delegate draws the text itself in the colour it already had.
    return textHandler_ ? textHandler_(g, size, row, column, x, y, textColour) : false;
}

bool myListBox::Event_KeyDown(int key)
{
    // Qt would move from its current row, which it puts on the first row as the list takes the
    // focus: Down would skip that row.
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && listIndex() == -1) {
        // On an empty list both keys end up at setListIndex(-1 or 0), which selects nothing but
        // still emits change() and consumes the key.
        setListIndex(key == Qt::Key_Up ? rowCount() - 1 : 0);
        return true;
    }
    return false;
}

void myListBox::keyPressEvent(QKeyEvent* event)
{
    // Only unmodified keys (keypad keys count as unmodified) reach Event_KeyDown, so Shift+Down
    // still extends the selection the way Qt does.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (Event_KeyDown(event->key())) {
            event->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

QItemSelectionModel::SelectionFlags myListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const QItemSelectionModel::SelectionFlags command = QTableWidget::selectionCommand(index, event);
    // Qt's single selection turns a Ctrl click on the selected row into a deselection (at the
    // release); the press that starts a Ctrl+double-click would then leave the double-click without
    // a row. Mouse clicks there leave the selected row as it is.
    if (selectionMode() == QAbstractItemView::SingleSelection && event
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick)
        && command.testFlag(QItemSelectionModel::Deselect))
        return QItemSelectionModel::NoUpdate;
    return command;
}

void myListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler runs first, so the clicked row is selected before doubleClick() is emitted.
    // The signal fires even on empty space below the rows.
    QTableWidget::mouseDoubleClickEvent(event);
    emit doubleClick();
}

void myListBox::paintEvent(QPaintEvent* event)
{
    QTableWidget::paintEvent(event);
    // Rows below the last one are striped and ruled by their index too.
    const int height = defaultRowHeight();
    // Without a row height or any columns there is nothing to stripe or rule.
    if (height <= 0 || columnCount() == 0)
        return;
    int row = rowCount();
    int y = 0;
    // Filler starts at the bottom of the last row, or at the top of an empty list. row keeps
    // counting past rowCount() so the stripes keep alternating.
    if (row > 0) {
        y = rowViewportPosition(row - 1) + rowHeight(row - 1);
        if (y < 0)
            return;
    }
    QPainter painter(viewport());
    for (; y < viewport()->height(); y += height, ++row) {
        for (int c = 0; c < columnCount(); ++c) {
            const int x = columnViewportPosition(c);
            const int width = columnWidth(c);
            painter.save();
            painter.translate(x, y);
            painter.setClipRect(QRect(0, 0, width, height));
            // Filler rows are never selected, so the stripe, the lines and the user's handler all
            // run for them, with row indexes at or past rowCount().
            Event_CellBackgroundPaint(painter, QSize(width, height), row, c);
            painter.restore();
        }
    }
}
