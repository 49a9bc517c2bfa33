// The evidence list of the more-info sheet: clearing it, showing a record, and the tint of the rows
// the version decision used.

#include "analysis/Evidence.h"
#include "foundation/MyGlobal.h"
#include "foundation/TextHelpers.h"
#include "ui/moreinfo/MoreInfoSheet.h"
#include "ui/widgets/ProgressWheel.h"
#include "ui/widgets/WidgetHelpers.h"
#include "ui/widgets/myListBox.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

void setLabelColour(QLabel* label, QRgb colour)
{
    WidgetHelpers::setLabelColour(label, QColor::fromRgb(colour));
}

} // namespace

void MoreInfoSheet::ResetDisplay()
{
    for (int row = 0; row < kRowCount; ++row)
        listbox1_->setCell(row, 1, QString());
    for (int row = 0; row < kRowCount; ++row)
        listbox1_->setCell(row, 2, QString());
    listbox1_->clearSelection();
    label1_->clear();
    labelCreated_->clear();
    labelSaved_->clear();
    setLabelColour(labelCreated_, kLabelColour);
    setLabelColour(labelSaved_, kLabelColour);
    isListuped = false;
    displayed_.reset();
    ignoreButton_->setEnabled(false);
    progressWheel1_->show();
    refreshWhole();
}

void MoreInfoSheet::DisplayInfo(const FileClassPtr& record)
{
    if (!record) {
        labelFileSize_->clear();
    } else {
        // The values and the version labels as the analysis words them.
        const QList<Evidence::Row> rows = Evidence::rows(record.get());
        for (int row = 0; row < kRowCount && row < rows.size(); ++row)
            listbox1_->setCell(row, 1, rows[row].value);

        const Evidence::Decision decision = Evidence::decision(record.get());
        const auto show = [this](QLabel* label, const Evidence::VersionLabel& version) {
            label->setText(version.text);
            if (version.tone == Evidence::Tone::ReferToList)
                setLabelColour(label, kReferColour);
            else if (version.tone == Evidence::Tone::SavedDown)
                setLabelColour(label, kSavedDownColour);
        };
        if (record->IsIllustratorFile || !decision.created.text.isEmpty())
            show(labelCreated_, decision.created);
        if (record->IsIllustratorFile || record->IsSavedLowerVersion)
            show(labelSaved_, decision.saved);
    }
    displayed_ = record;
    isListuped = true;
    ignoreButton_->setEnabled(IgnoreButtonEnabled());
    progressWheel1_->hide();
    refreshWhole();
}

void MoreInfoSheet::refreshWhole()
{
    // The tint depends on the record shown, not on the cells: rows whose text stayed the same must
    // be drawn again too, and a repaint of the sheet does not reach the list's viewport.
    listbox1_->viewport()->update();
    repaint();
}

bool MoreInfoSheet::IgnoreButtonEnabled() const
{
    for (int row = 0; row < listbox1_->ListCount(); ++row)
        if (MyGlobal::isNotDetected(listbox1_->cell(row, 1)))
            return true;
    return false;
}

bool MoreInfoSheet::isDecisionRow(const FileClass* record, int row)
{
    if (!record || !record->IsIllustratorFile)
        return false;
    if (!record->ResourceFork_Created.isEmpty())
        return row == 4 || row == 5;
    if (TextHelpers::sameText(record->Kind, QStringLiteral("Ai")))
        return row == 7 || row == 8;
    if (TextHelpers::sameText(record->Kind, QStringLiteral("EPS"))) {
        if (row == 7)
            return !record->AI8_CreatorVersion.isEmpty();
        return row == (record->hasCreator2 ? 9 : 8);
    }
    return false;
}

bool MoreInfoSheet::Listbox1_CellBackgroundPaint(QPainter& g, const QSize& size, int row, int column)
{
    const int w = size.width();
    const int h = size.height();
    // The tint follows the record the list shows, so rows emptied by a reset carry none.
    if (isDecisionRow(displayed_.get(), row))
        g.fillRect(QRect(0, 0, w, h), QColor::fromRgb(kTintColour));
    g.setPen(QColor::fromRgb(kGridColour));
    g.drawLine(0, h - 1, w, h - 1);
    if (column < listbox1_->columnCount() - 1)
        g.drawLine(w - 1, 0, w - 1, h - 1);
    return false;
}
