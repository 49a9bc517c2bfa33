// The timed re-detection of the more-info sheet: the analysis run again step by step, each step's
// time in the list's third column.

#include "analysis/FileInfo.h"
#include "foundation/Localized.h"
#include "foundation/MyGlobal.h"
#include "foundation/forPlefs.h"
#include "platform/AlertSink.h"
#include "platform/Services.h"
#include "ui/infowindow/myListBox.h"
#include "ui/moreinfo/MoreInfoSheet.h"
#include "ui/moreinfo/MoreInfoUi.h"
#include "ui/infowindow/ProgressWheel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Writes each step's time into the row that shows the step's value.
class CellTimer : public FileInfo::StepObserver {
public:
    explicit CellTimer(myListBox* list) : list_(list) {}
    void stepTimed(FileInfo::Step step, double microseconds) override
    {
        list_->setCell(int(step), 2, MoreInfoUi::microsecondsText(microseconds));
    }

private:
    myListBox* list_;
};

QString unreadableMessage()
{
    return LocalizedCatalogue::isJapanese() ? QStringLiteral("書類を読み込めませんでした。")
                                            : QStringLiteral("The document could not be read.");
}

} // namespace

void MoreInfoSheet::setDetecting(bool on)
{
    detecting_ = on;
    // Neither a second detection nor a Close may run into the one that runs.
    detectButton_->setEnabled(!on);
    pushButton1_->setEnabled(!on);
    ignoreButton_->setEnabled(!on && isListuped && IgnoreButtonEnabled());
}

void MoreInfoSheet::DetectButton_Action()
{
    if (myItem.isNull() || detecting_)
        return;
    labelFileSize_->setText(LocalizedMI::kLabel_FileSize() + MyGlobal::GetSizeString(double(myItem.length())));
    setDetecting(true);
    ResetDisplay();
    startDetection(forPlefs::pUseLimitSize);
}

void MoreInfoSheet::IgnoreButton_Action()
{
    if (myItem.isNull() || detecting_)
        return;
    labelFileSize_->setText(LocalizedMI::kLabel_FileSize() + MyGlobal::GetSizeString(double(myItem.length())));
    setDetecting(true);
    ResetDisplay();
    startDetection(false);
}

void MoreInfoSheet::startDetection(bool limitReadSize)
{
    // The event loop draws the reset sheet first; the timer then runs the analysis.
    QTimer* start = limitReadSize ? timer1_ : timer2_;
    QTimer* other = limitReadSize ? timer2_ : timer1_;
    other->stop();
    start->start();
}

void MoreInfoSheet::Timer1_Action()
{
    GetInfo(myItem, true);
}

void MoreInfoSheet::Timer2_Action()
{
    GetInfo(myItem, false);
}

void MoreInfoSheet::GetInfo(const FileRef& file, bool limitReadSize)
{
    QElapsedTimer clock;
    clock.start();

    detecting_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        MoreInfoSheet* sheet;
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            sheet->setDetecting(false);
        }
    } restore{this};

    CellTimer cells(listbox1_);
    FileInfo::AnalysisOptions options;
    options.limitReadSize = limitReadSize;
    options.reDetection = true;
    options.minimumOnly = pVornMode;
    options.observer = &cells;

    FileClassPtr record;
    try {
        record = FileInfo::Analyse(file, options);
    } catch (const FileInfo::ReadError& error) {
        // The document went or became unreadable during the analysis: the sheet keeps its record
        // and says why nothing is shown.
        for (int row = 0; row < kRowCount; ++row)
            listbox1_->setCell(row, 2, QString());
        progressWheel1_->hide();
        setDetecting(false);
        platform::AlertRequest request;
        request.icon = platform::AlertIcon::Caution;
        request.message = unreadableMessage();
        request.explanation = QString::fromUtf8(error.what());
        request.parent = this;
        if (platform::AlertSink* alerts = platform::services().alerts)
            alerts->showAlert(request);
        return;
    }

    if (record)
        fc = record;
    setDetecting(false);
    DisplayInfo(record);
    if (record) {
        const double total = double(clock.nsecsElapsed()) / 1000.0;
        showTotal(total);
        // The record carries the time shown, so a later sheet on it shows the same.
        fc->Time = total;
    }
}
