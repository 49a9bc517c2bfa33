// The timed re-detection of the more-info sheet: the analysis run again step by step on a thread of
// its own, each step's time in the list's third column as soon as the step ends.

#include "analysis/FileInfo.h"
#include "analysis/ScanSession.h"
#include "foundation/AlertRouting.h"
#include "foundation/Localized.h"
#include "foundation/MyGlobal.h"
#include "foundation/forPlefs.h"
#include "platform/DocumentSource.h"
#include "platform/Services.h"
#include "ui/moreinfo/MoreInfoSheet.h"
#include "ui/moreinfo/MoreInfoUi.h"
#include "ui/widgets/ProgressWheel.h"
#include "ui/widgets/myListBox.h"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace {

std::atomic<int> gRunning{0};

// How long a sheet that goes away waits for its analysis to notice the cancel. The reader looks at
// the flag between reads, and the XMP reader process is ended as soon as it is set; only a read the
// system never answers takes longer, and then the thread is left to end on its own.
constexpr std::chrono::seconds kStopGrace(1);

} // namespace

// What the analysis thread and the sheet share. The thread hands its results back through queued
// calls on the sheet, only while the sheet is there: the sheet clears `sheet` under the lock before
// it goes, and queued calls to a deleted object are dropped.
struct MoreInfoSheet::Detection {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    MoreInfoSheet* sheet = nullptr;

    void post(std::function<void(MoreInfoSheet*)> call)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (MoreInfoSheet* target = sheet)
            QMetaObject::invokeMethod(
                target, [target, call] { call(target); }, Qt::QueuedConnection);
    }
};

struct MoreInfoSheet::Outcome {
    FileClassPtr record;
    bool unreadable = false;
    QString reason;             // why the document could not be read
    std::exception_ptr failure; // anything else the analysis threw, raised again on the GUI thread
};

namespace {

// Hands each step's time to the sheet as the step ends.
class StepPoster : public FileInfo::StepObserver {
public:
    explicit StepPoster(const std::function<void(FileInfo::Step, double)>& post) : post_(post) {}
    void stepTimed(FileInfo::Step step, double microseconds) override { post_(step, microseconds); }

private:
    std::function<void(FileInfo::Step, double)> post_;
};

} // namespace

int MoreInfoSheet::runningDetections()
{
    return gRunning.load();
}

void MoreInfoSheet::setDetecting(bool on)
{
    const bool was = detecting_;
    detecting_ = on;
    // Neither a second detection nor a Close may run into the one that runs.
    const auto enable = [this, on] {
        detectButton_->setEnabled(!on);
        pushButton1_->setEnabled(!on);
        ignoreButton_->setEnabled(!on && isListuped && IgnoreButtonEnabled());
    };
    if (on && !was) {
        focusReturn_.disabling(enable);
        return;
    }
    enable();
    // Return then starts a detection again rather than closing the sheet.
    if (!on && was)
        focusReturn_.giveBack(detectButton_);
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
    // The event loop draws the reset sheet first; the timer then starts the analysis.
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
    if (detection_)
        return;
    platform::DocumentSource* documents = platform::services().documents;
    if (!documents) {
        progressWheel1_->hide();
        setDetecting(false);
        throw std::logic_error("no document source is installed");
    }
    detectionClock_.start();
    setDetecting(true);

    // Everything the analysis reads of the services, the preferences and the sheet is taken here, on
    // the GUI thread: the worker never looks at a global that may be swapped meanwhile.
    FileInfo::ScanConfig config = FileInfo::ScanConfig::standard();
    config.limitSizeMB = forPlefs::clampedLimitSizeMB();
    // Not owned: whoever installed the source keeps it alive.
    config.documents = std::shared_ptr<platform::DocumentSource>(std::shared_ptr<void>(), documents);
    FileInfo::AnalysisOptions options;
    options.limitReadSize = limitReadSize;
    options.reDetection = true;
    options.minimumOnly = pVornMode;

    auto job = std::make_shared<Detection>();
    job->sheet = this;
    detection_ = job;
    ++gRunning;
    worker_ = std::thread([job, file, options, config]() mutable {
        // The analysis's own messages are shown by the GUI thread.
        FileInfo::MessageRoute route([job](const FileInfo::AnalysisMessage& message) {
            job->post([message](MoreInfoSheet*) { FileInfo::deliverAnalysisMessage(message); });
        });
        StepPoster steps([job](FileInfo::Step step, double microseconds) {
            job->post([step, microseconds](MoreInfoSheet* sheet) {
                sheet->listbox1_->setCell(int(step), 2, MoreInfoUi::microsecondsText(microseconds));
            });
        });
        options.config = &config;
        options.observer = &steps;
        options.cancelled = &job->cancelled;

        Outcome outcome;
        bool cancelled = false;
        try {
            outcome.record = FileInfo::Analyse(file, options);
        } catch (const FileInfo::Cancelled&) {
            cancelled = true;
        } catch (const FileInfo::ReadError& error) {
            outcome.unreadable = true;
            outcome.reason = QString::fromUtf8(error.what());
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(job->mutex);
            if (job->sheet && !cancelled) {
                MoreInfoSheet* sheet = job->sheet;
                QMetaObject::invokeMethod(
                    sheet, [sheet, outcome] { sheet->detectionEnded(outcome); }, Qt::QueuedConnection);
            }
            job->finished = true;
        }
        job->ended.notify_all();
        --gRunning;
    });
}

void MoreInfoSheet::detectionEnded(const Outcome& outcome)
{
    if (worker_.joinable())
        worker_.join(); // it has handed this back as its last act
    detection_.reset();

    if (outcome.failure) {
        // As if the analysis had thrown in the GUI thread: the sheet stays reset and usable.
        progressWheel1_->hide();
        setDetecting(false);
        std::rethrow_exception(outcome.failure);
    }
    if (outcome.unreadable) {
        // The document went or became unreadable during the analysis: the sheet keeps its record
        // and says why nothing is shown.
        for (int row = 0; row < kRowCount; ++row)
            listbox1_->setCell(row, 2, QString());
        progressWheel1_->hide();
        setDetecting(false);
        AlertRouting::Showing showing;
        showing.parent = this;
        AlertRouting::tell({LocalizedMI::kMassage_Unreadable(), outcome.reason}, showing);
        return;
    }

    const FileClassPtr& record = outcome.record;
    if (record)
        fc = record;
    // Displayed first: the keyboard goes back to the Ignore button only where the list leaves it
    // enabled.
    DisplayInfo(record);
    setDetecting(false);
    if (record) {
        const double total = double(detectionClock_.nsecsElapsed()) / 1000.0;
        showTotal(total);
        // The record carries the time shown, so a later sheet on it shows the same.
        fc->Time = total;
    }
}

void MoreInfoSheet::stopDetection()
{
    if (!detection_)
        return;
    const std::shared_ptr<Detection> job = std::move(detection_);
    std::unique_lock<std::mutex> lock(job->mutex);
    job->sheet = nullptr;
    job->cancelled = true;
    const bool ended = job->ended.wait_for(lock, kStopGrace, [&job] { return job->finished; });
    lock.unlock();
    if (ended)
        worker_.join();
    else
        worker_.detach();
}
