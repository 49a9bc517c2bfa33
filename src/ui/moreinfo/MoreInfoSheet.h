#pragma once

#include "analysis/Evidence.h"
#include "analysis/FileClass.h"
#include "foundation/FileRef.h"
#include "ui/widgets/EdgeLocks.h"
#include "ui/widgets/FocusReturn.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <exception>
#include <memory>
#include <thread>

class InfoWindow;
class myListBox;
class ProgressWheel;
class QFrame;
class QLabel;
class QPainter;
class QPushButton;
class QSlider;
class QTimer;
class SettingButton;
class SmallCheckBox;

// The sheet that the info window's "more info" button opens on it: the ten pieces of version
// evidence of the window's document, a timed re-detection with or without the read-size limit,
// export and copy of the list, and the read-size controls. Its Close button decides the record's
// InfoWindowMode afresh and hands the record back to the info window.
// One sheet per press; it deletes itself when it closes.
class MoreInfoSheet : public QDialog {
    Q_OBJECT

public:
    explicit MoreInfoSheet(QWidget* parent = nullptr);
    ~MoreInfoSheet() override;

    // Installs the opener (MoreButton_Action) on the info window class; the shell calls it once at
    // start-up.
    static void installOpener();
    // What the info window's "more info" button does: closes the window's bubble, makes a sheet for
    // the window's record, fills it and shows it attached to the window; returns at once.
    static MoreInfoSheet* MoreButton_Action(InfoWindow& window);

    // The width a sheet opens at: the stored width, at least the minimum and at most what the
    // screen of the window has room for.
    static int sheetWidthFor(qint64 preferred, const QWidget* window);

    QPointer<InfoWindow> iw; // the info window that opened the sheet
    FileClassPtr fc;         // the record on display; a re-detection replaces it
    FileRef myItem;          // the document
    bool pVornMode = true;   // "Detect only necessary info": stop after a complete resource fork

    // Empties the values, times and version labels and shows the busy indicator.
    void ResetDisplay();
    // Shows a record (none: a re-detection that found no usable file).
    void DisplayInfo(const FileClassPtr& record);
    // Starts the analysis of file off the GUI thread, read through the installed document source;
    // each step's time goes into the list's third column as the step ends, and the record is shown
    // when the analysis ends. Throws std::logic_error when no document source is installed.
    void GetInfo(const FileRef& file, bool limitReadSize);

    // The rows of the evidence list, by their fixed index.
    static constexpr int kRowCount = Evidence::kRowCount;
    // Whether the tint of the decided-from rows covers row, for this record (none: no row).
    static bool isDecisionRow(const FileClass* record, int row);

    // The colours the sheet paints with.
    static constexpr QRgb kTintColour = 0xF4D9DA;
    static constexpr QRgb kGridColour = 0xD5D5D5;
    static constexpr QRgb kReferColour = 0x6C6C6C;
    static constexpr QRgb kSavedDownColour = 0xFF0000;
    static constexpr QRgb kLabelColour = 0x000000;

    // The controls the opener and the tests reach.
    QPushButton* PushButton1() const { return pushButton1_; }
    QTimer* Timer1() const { return timer1_; }
    QTimer* Timer2() const { return timer2_; }
    QLabel* Label1() const { return label1_; }
    QFrame* Separator1() const { return separator1_; }
    QLabel* LabelFileSize() const { return labelFileSize_; }
    QSlider* Slider1() const { return slider1_; }
    QWidget* ProgressWheel1() const;
    QLabel* LabelCreated() const { return labelCreated_; }
    QLabel* LabelSaved() const { return labelSaved_; }
    QLabel* Label5() const { return label5_; }
    QLabel* Label6() const { return label6_; }
    SmallCheckBox* CheckBoxVornMode() const { return checkBoxVornMode_; }
    SettingButton* SettingButton1() const { return settingButton1_; }

    // True from a detect click until the re-detection has been displayed.
    bool isDetecting() const { return detecting_; }

    // Analyses of re-detections whose thread has not ended yet, over all sheets.
    static int runningDetections();

    // The text of the export and of the copy (also for tests).
    QString listText() const { return getListText(); }

public slots:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void Listbox1_Open();

    void PushButton1_Action();
    void Timer1_Action();
    void Timer2_Action();
    bool Listbox1_CellBackgroundPaint(QPainter& g, const QSize& size, int row, int column);
    void IgnoreButton_Action();
    void Slider1_ValueChanged();
    void CheckBoxSizeLimit_Action();
    void CheckBoxVornMode_Action();
    void DetectButton_Action();
    void SettingButton1_Action(int x, int y);

    struct Detection;
    struct Outcome;

    void startDetection(bool limitReadSize);
    void setDetecting(bool on);
    void detectionEnded(const Outcome& outcome);
    // Stops a running analysis (its sheet is going): it ends at its next read.
    void stopDetection();
    void ExportList();
    QString getListText() const;
    bool IgnoreButtonEnabled() const;
    void setSlider(int n);
    QString ShowSavePanel(const QString& name, const FileRef& folder);
    void ToClipboard();
    void showTotal(double microseconds);
    void placeAsSheet();
    void refreshWhole();

    myListBox* Listbox1() const { return listbox1_; }
    QPushButton* IgnoreButton() const { return ignoreButton_; }
    SmallCheckBox* CheckBoxSizeLimit() const { return checkBoxSizeLimit_; }
    QPushButton* DetectButton() const { return detectButton_; }

    bool isListuped = false;
    FileClassPtr displayed_; // the record the list shows; the tint follows it
    bool detecting_ = false;
    std::shared_ptr<Detection> detection_; // the analysis under way
    std::thread worker_;                   // its thread
    QElapsedTimer detectionClock_;         // since GetInfo started it
    FocusReturn focusReturn_{this};        // where the keyboard was as it started
    EdgeLocks locks_;

    QPushButton* pushButton1_ = nullptr;
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    myListBox* listbox1_ = nullptr;
    QLabel* label1_ = nullptr;
    QPushButton* ignoreButton_ = nullptr;
    QFrame* separator1_ = nullptr;
    QLabel* labelFileSize_ = nullptr;
    QSlider* slider1_ = nullptr;
    ProgressWheel* progressWheel1_ = nullptr;
    QLabel* labelCreated_ = nullptr;
    QLabel* labelSaved_ = nullptr;
    QLabel* label5_ = nullptr;
    QLabel* label6_ = nullptr;
    SmallCheckBox* checkBoxSizeLimit_ = nullptr;
    SmallCheckBox* checkBoxVornMode_ = nullptr;
    QPushButton* detectButton_ = nullptr;
    SettingButton* settingButton1_ = nullptr;
};
