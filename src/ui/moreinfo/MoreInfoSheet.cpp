/*
 * The more-info sheet: a window-modal dialog attached to an info window, whose controls start at
 * fixed positions in a 550 by 433 layout and are held to its edges by locks_ as the width changes.
 * MoreButton_Action opens it: it closes the window's other attached window, creates the sheet with
 * the window's record and file, sizes it from the stored width, clears and fills the evidence
 * list, and shows the analysis time. The read-size slider and the two check boxes write straight
 * to the preferences, and the width is stored as the sheet closes. While detecting_ is set,
 * closing is refused. Otherwise Close re-runs the run decision and hands the record back to the
 * info window before done() returns control to that window.
 */
#include "ui/moreinfo/MoreInfoSheet.h"

#include "analysis/Evidence.h"
#include "catalogue/IllustratorApp.h"
#include "catalogue/RunDecision.h"
#include "foundation/Localized.h"
#include "foundation/MyGlobal.h"
#include "foundation/TextHelpers.h"
#include "foundation/forPlefs.h"
#include "platform/WindowSystem.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/moreinfo/MoreInfoUi.h"
#include "ui/moreinfo/SettingButton.h"
#include "ui/moreinfo/SmallCheckBox.h"
#include "ui/widgets/ModalHandOver.h"
#include "ui/widgets/ProgressWheel.h"
#include "ui/widgets/ReturnKeyButtons.h"
#include "ui/widgets/myListBox.h"
#include "vornai_version.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

namespace {

// Only the width varies: the height stays kHeight, and both Layout and sheetWidthFor keep the
// width between kMinWidth and kMaxWidth.
constexpr int kMinWidth = 550;
constexpr int kHeight = 433;
constexpr int kMaxWidth = 32000;

// A compact push button, 18 points high, in the small font.
QPushButton* compactButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(MoreInfoUi::smallSystemFont());
    // No vertical padding and 4 points at the sides keep the caption inside the 18-point height
    // that the callers give these buttons.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 4px; }"));
    return button;
}

QLabel* plainLabel(QWidget* parent, const QString& name, const QFont& font, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(font);
    // The caller picks only the horizontal alignment; vertical centring is always added.
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(false);
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    // Text starts black whatever the desktop palette; ResetDisplay and DisplayInfo tint the
    // version labels afterwards.
    palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    label->setPalette(palette);
    return label;
}

} // namespace

// The order matters: Layout sets the window flags first, CreateControls builds the widgets, and
// Event_Open then clears and loads those widgets, so it cannot run earlier.
MoreInfoSheet::MoreInfoSheet(QWidget* parent) : QDialog(parent), locks_(this)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MoreInfoSheet"));
    // Activated by the window manager while its save panel or an alert is up: the keyboard goes there.
    new ModalHandOver(this);
    Layout();
    CreateControls();
    Event_Open();
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, [this] { stopDetection(); });
}

MoreInfoSheet::~MoreInfoSheet()
{
    // A window or an application that goes while the analysis runs stops it.
    stopDetection();
}

void MoreInfoSheet::installOpener()
{
    // The info window opens the sheet only through this registered callback, which runs
    // MoreButton_Action on that window.
    InfoWindow::setMoreInfoOpener([](InfoWindow& window) { MoreButton_Action(window); });
}

int MoreInfoSheet::sheetWidthFor(qint64 preferred, const QWidget* window)
{
    // Example: a stored 400 becomes 550, and a stored 3000 on a screen with 1920 available becomes
    // 1920. A screen only 500 wide still gets 550, because the screen limit is never taken below
    // kMinWidth.
    qint64 width = qMax<qint64>(preferred, kMinWidth);
    // A stored width wider than the screen would put the Close button out of reach for good.
    QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        width = qMin<qint64>(width, qMax(kMinWidth, screen->availableGeometry().width()));
    // The final cap of 32000 matches the maximum size Layout sets.
    return int(qMin<qint64>(width, kMaxWidth));
}

MoreInfoSheet* MoreInfoSheet::MoreButton_Action(InfoWindow& window)
{
    // Only one window is attached at a time, so any other sheet or panel goes before this one is
    // created.
    window.closeAttachedWindow();
    window.repaint();

    // The sheet is a child of the info window and deletes itself on close, so the returned pointer
    // is only good while it is shown.
    auto* sheet = new MoreInfoSheet(&window);
    sheet->iw = &window;
    sheet->fc = window.theFileClass;
    sheet->myItem = sheet->fc ? sheet->fc->File : FileRef();

    sheet->labelFileSize_->setText(LocalizedMI::kLabel_FileSize()
                                   + MyGlobal::GetSizeString(double(sheet->myItem.length())));

    // The stored preference itself is raised to the minimum, so a too-small value is corrected for
    // good and not just for this opening.
    if (forPlefs::pMoreInfoSheetWidth < kMinWidth)
        forPlefs::pMoreInfoSheetWidth = kMinWidth;
    // A fixed size means the user cannot resize the sheet; the width changes only through the
    // preference.
    sheet->setFixedSize(sheetWidthFor(forPlefs::pMoreInfoSheetWidth, &window), kHeight);

    // Reset first so the rows and labels start empty. If the window has no record, DisplayInfo
    // also clears the file-size text set just above.
    sheet->ResetDisplay();
    sheet->DisplayInfo(window.theFileClass);
    if (sheet->fc)
        sheet->showTotal(sheet->fc->Time);

    // open() shows the sheet window-modally and returns at once, so the caller gets the sheet
    // while it is still showing.
    sheet->open();
    return sheet;
}

void MoreInfoSheet::Layout()
{
    // Linux shows a title bar on the sheet: without a title it would read "vornai".
    setWindowTitle(QStringLiteral(VORNAI_APP_NAME));
    // A sheet: attached to its window, no title-bar buttons, not resizable by the user.
    setWindowFlags(Qt::Sheet | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    platform::requestTitleBar(this, {});
    setWindowModality(Qt::WindowModal);
    setMinimumSize(kMinWidth, kHeight);
    setMaximumSize(kMaxWidth, kMaxWidth);
    // The starting size is the minimum; MoreButton_Action sets the real width later.
    setFixedSize(kMinWidth, kHeight);
    setSizeGripEnabled(false);
}

void MoreInfoSheet::CreateControls()
{
    using MoreInfoUi::smallSystemFont;
    using MoreInfoUi::systemFont;
    using L = EdgeLocks;
    const QFont small = smallSystemFont();

    pushButton1_ = new QPushButton(LocalizedMI::kClose(), this);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setFont(systemFont());
    pushButton1_->setGeometry(450, 394, 80, 20);
    // Locked to the right and bottom, the Close button stays in the lower right corner as the
    // width grows.
    locks_.add(pushButton1_, L::Right | L::Bottom);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    // With a 1 ms single shot, each timer runs its action once, just after it is started; done()
    // stops both so neither fires after the sheet closes.
    timer1_->setInterval(1);
    timer2_ = new QTimer(this);
    timer2_->setObjectName(QStringLiteral("Timer2"));
    timer2_->setSingleShot(true);
    timer2_->setInterval(1);

    listbox1_ = new myListBox(this);
    listbox1_->setObjectName(QStringLiteral("Listbox1"));
    listbox1_->setFont(small);
    listbox1_->setGeometry(20, 34, 510, 220);
    listbox1_->setColumnCount(3);
    listbox1_->setColumnWidths(QStringLiteral("180,*,82"));
    listbox1_->setHasHeading(true);
    listbox1_->setDefaultRowHeight(19);
    listbox1_->setMultipleSelection(true);
    listbox1_->setFrameShape(QFrame::StyledPanel);
    listbox1_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listbox1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listbox1_->setShowGrid(false);
    listbox1_->setSortingEnabled(false);
    listbox1_->setDragEnabled(false);
    listbox1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listbox1_->horizontalHeader()->setSectionsMovable(false);
    // The rows are addressed by their fixed index: a heading click must not re-order them.
    listbox1_->horizontalHeader()->setSectionsClickable(false);
    listbox1_->horizontalHeader()->setSortIndicatorShown(false);
    {
        // The heading and the ten fixed rows, each a caption and two empty cells.
        const QChar tab = QLatin1Char('\t');
        QString initial = LocalizedMI::kInfo() + tab + LocalizedMI::kValue() + tab + LocalizedMI::kMicrosecond();
        for (int row = 0; row < kRowCount; ++row)
            initial += QLatin1Char('\r') + Evidence::caption(row) + tab + tab;
        listbox1_->setInitialValue(initial);
    }
    // The list is locked to left, top and right, so it widens with the sheet while its height
    // stays 220.
    locks_.add(listbox1_, L::Left | L::Top | L::Right);

    label1_ = plainLabel(this, QStringLiteral("Label1"), small, Qt::AlignRight);
    label1_->setGeometry(417, 254, 109, 20);
    locks_.add(label1_, L::Top | L::Right);

    ignoreButton_ = compactButton(MyGlobal::kDetect_Info_without_Limiting_Read_Size(), this);
    ignoreButton_->setObjectName(QStringLiteral("IgnoreButton"));
    ignoreButton_->setGeometry(101, 261, 220, 18);
    // The button stays disabled until DisplayInfo finds a value that reads as not detected.
    ignoreButton_->setEnabled(false);
    locks_.add(ignoreButton_, L::Left | L::Top);

    separator1_ = new QFrame(this);
    separator1_->setObjectName(QStringLiteral("Separator1"));
    separator1_->setFrameShape(QFrame::HLine);
    separator1_->setFrameShadow(QFrame::Sunken);
    separator1_->setGeometry(20, 349, 510, 4);
    locks_.add(separator1_, L::Left | L::Top | L::Right);

    labelFileSize_ = plainLabel(this, QStringLiteral("LabelFileSize"), small, Qt::AlignLeft);
    labelFileSize_->setGeometry(330, 260, 151, 20);
    locks_.add(labelFileSize_, L::Left | L::Top);

    slider1_ = MoreInfoUi::makeReadSizeSlider(this);
    slider1_->setGeometry(20, 393, 360, 23);
    locks_.add(slider1_, L::Left | L::Top);

    progressWheel1_ = new ProgressWheel(this);
    progressWheel1_->setObjectName(QStringLiteral("ProgressWheel1"));
    progressWheel1_->setGeometry(504, 261, 20, 20);
    // ResetDisplay shows the wheel while a record is awaited, and DisplayInfo hides it again.
    progressWheel1_->hide();
    locks_.add(progressWheel1_, L::Top | L::Right);

    const QFont large = systemFont(16);
    labelCreated_ = plainLabel(this, QStringLiteral("LabelCreated"), large, Qt::AlignLeft);
    labelCreated_->setGeometry(74, 290, 450, 20);
    locks_.add(labelCreated_, L::Left | L::Top);
    labelSaved_ = plainLabel(this, QStringLiteral("LabelSaved"), large, Qt::AlignLeft);
    labelSaved_->setGeometry(74, 317, 450, 20);
    locks_.add(labelSaved_, L::Left | L::Top);

    label5_ = plainLabel(this, QStringLiteral("Label5"), small, Qt::AlignRight);
    label5_->setText(LocalizedMI::kLabel_Created());
    label5_->setGeometry(9, 293, 59, 18);
    locks_.add(label5_, L::Left | L::Top);
    label6_ = plainLabel(this, QStringLiteral("Label6"), small, Qt::AlignRight);
    label6_->setText(LocalizedMI::kLabel_Saved());
    label6_->setGeometry(9, 320, 59, 18);
    locks_.add(label6_, L::Left | L::Top);

    checkBoxSizeLimit_ = new SmallCheckBox(Localized::kLabel_LimitingReadSize(), this);
    checkBoxSizeLimit_->setObjectName(QStringLiteral("CheckBoxSizeLimit"));
    checkBoxSizeLimit_->setGeometry(20, 365, 319, 20);
    // Event_Open replaces this starting state with the stored preference.
    checkBoxSizeLimit_->setChecked(true);
    locks_.add(checkBoxSizeLimit_, L::Left | L::Top);

    checkBoxVornMode_ = new SmallCheckBox(LocalizedMI::kDetectMinimum(), this);
    checkBoxVornMode_->setObjectName(QStringLiteral("CheckBoxVornMode"));
    checkBoxVornMode_->setGeometry(20, 9, 495, 20);
    checkBoxVornMode_->setChecked(true);
    locks_.add(checkBoxVornMode_, L::Left | L::Top);

    detectButton_ = compactButton(MyGlobal::kDetectInfo(), this);
    detectButton_->setObjectName(QStringLiteral("DetectButton"));
    detectButton_->setGeometry(20, 261, 74, 18);
    locks_.add(detectButton_, L::Left | L::Top);

    settingButton1_ = new SettingButton(this);
    settingButton1_->setObjectName(QStringLiteral("SettingButton1"));
    settingButton1_->setGeometry(526, 9, 20, 20);
    locks_.add(settingButton1_, L::Top | L::Right);

    // Keyboard order of the table: Close, list, the detection row, the read-size controls, the box.
    setTabOrder(pushButton1_, listbox1_);
    setTabOrder(listbox1_, ignoreButton_);
    setTabOrder(ignoreButton_, slider1_);
    setTabOrder(slider1_, checkBoxSizeLimit_);
    setTabOrder(checkBoxSizeLimit_, checkBoxVornMode_);
    setTabOrder(checkBoxVornMode_, detectButton_);

    // Return presses the focused button, and Close where the focus is on no button.
    auto* returnKey = new ReturnKeyButtons(this, {pushButton1_, ignoreButton_, detectButton_});
    returnKey->setRulesDefault(pushButton1_);

    // Right-aligns the microsecond column after the initial rows exist.
    Listbox1_Open();

    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(timer1_, &QTimer::timeout, this, [this] { Timer1_Action(); });
    connect(timer2_, &QTimer::timeout, this, [this] { Timer2_Action(); });
    // Each cell's background is painted by Listbox1_CellBackgroundPaint, which tints the rows the
    // version decision used.
    listbox1_->setCellBackgroundPaintHandler([this](QPainter& g, const QSize& size, int row, int column) {
        return Listbox1_CellBackgroundPaint(g, size, row, column);
    });
    connect(ignoreButton_, &QPushButton::clicked, this, [this] { IgnoreButton_Action(); });
    connect(slider1_, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });
    // These handlers write preferences, which is why Event_Open blocks signals while it loads the
    // stored values into these controls.
    connect(checkBoxSizeLimit_, &QCheckBox::toggled, this, [this] { CheckBoxSizeLimit_Action(); });
    connect(checkBoxVornMode_, &QCheckBox::toggled, this, [this] { CheckBoxVornMode_Action(); });
    connect(detectButton_, &QPushButton::clicked, this, [this] { DetectButton_Action(); });
    connect(settingButton1_, &SettingButton::Action, this, [this](int x, int y) { SettingButton1_Action(x, y); });
}

void MoreInfoSheet::Listbox1_Open()
{
    listbox1_->setColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

void MoreInfoSheet::Event_Open()
{
    label1_->clear();
    labelFileSize_->clear();
    labelCreated_->clear();
    labelSaved_->clear();

    {
        // Loading the controls stores nothing.
        const QSignalBlocker blockBox(checkBoxSizeLimit_);
        const QSignalBlocker blockSlider(slider1_);
        checkBoxSizeLimit_->setChecked(forPlefs::pUseLimitSize);
        // setSlider also rewrites the check box caption to match the value.
        setSlider(int(forPlefs::clampedLimitSizeMB()));
    }

    // The Japanese captions are shorter: the two caption labels narrow by 13, the version labels
    // move 18 left, and the ignore button and file-size label give up 24. The locks are recaptured
    // so later resizes start from the moved geometry.
    if (LocalizedCatalogue::isJapanese()) {
        label5_->resize(label5_->width() - 13, label5_->height());
        label6_->resize(label6_->width() - 13, label6_->height());
        labelCreated_->move(labelCreated_->x() - 18, labelCreated_->y());
        labelSaved_->move(labelSaved_->x() - 18, labelSaved_->y());
        ignoreButton_->resize(ignoreButton_->width() - 24, ignoreButton_->height());
        labelFileSize_->move(labelFileSize_->x() - 24, labelFileSize_->y());
        for (QWidget* moved : {static_cast<QWidget*>(label5_), static_cast<QWidget*>(label6_),
                               static_cast<QWidget*>(labelCreated_), static_cast<QWidget*>(labelSaved_),
                               static_cast<QWidget*>(ignoreButton_), static_cast<QWidget*>(labelFileSize_)})
            locks_.recapture(moved);
    }
    MoreInfoUi::fitButtonText(ignoreButton_);
    MoreInfoUi::fitButtonText(detectButton_);
}

QWidget* MoreInfoSheet::ProgressWheel1() const
{
    return progressWheel1_;
}

void MoreInfoSheet::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The base class runs first, then the locks move the controls to the new width.
    locks_.apply();
}

void MoreInfoSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // This runs on every show, so the sheet is placed again against the window's current position.
    placeAsSheet();
    // Part of its window: no task-bar or pager entry of its own. Told before the window is mapped.
    if (!event->spontaneous())
        platform::keepOffTaskBar(this);
}

void MoreInfoSheet::placeAsSheet()
{
    // Where a window manager shows no real sheet, the dialog drops from the top of its window.
    QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QRect frame = window->geometry();
    // Example: a window at x 100 and 900 wide with a 550-wide sheet gives x = 100 + (900 − 550) /
    // 2 = 275, at the window's top.
    move(frame.left() + (frame.width() - width()) / 2, frame.top());
}

void MoreInfoSheet::keyPressEvent(QKeyEvent* event)
{
    // No button is the cancel button: Escape does nothing here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    // Every other key, Return included, keeps the dialog's usual handling.
    QDialog::keyPressEvent(event);
}

void MoreInfoSheet::closeEvent(QCloseEvent* event)
{
    // A running detection finishes first; a request to close meanwhile is refused.
    if (detecting_) {
        event->ignore();
        return;
    }
    // The sheet has no close button; a window manager that offers one all the same gets what the
    // sheet's Close button does, so the record (re-detected or not) goes back to the info window.
    if (event->spontaneous()) {
        event->ignore();
        PushButton1_Action();
        return;
    }
    QDialog::closeEvent(event);
}

void MoreInfoSheet::done(int result)
{
    // Because accept() also ends here, Close does nothing while a detection runs.
    if (detecting_)
        return;
    timer1_->stop();
    timer2_->stop();
    // Event_Close: whatever closes the sheet.
    forPlefs::pMoreInfoSheetWidth = width();
    QDialog::done(result);
    if (iw) {
        iw->runAttachedWindow();
        // As the sheet goes, the window manager may give the keyboard focus to another window of
        // ours, or to none: the info window takes it back.
        if (iw->isVisible())
            iw->activateWindow();
    }
}

void MoreInfoSheet::PushButton1_Action()
{
    if (detecting_)
        return;
    if (fc) {
        // The mode is decided again as the run decides it, queueing nothing.
        RunDecision::decide(fc, true);
        if (iw) {
            // The record goes back to the info window and its view is redrawn, so the window shows
            // the state the sheet leaves.
            iw->theFileClass = fc;
            iw->SetView(true);
        }
    }
    // accept() ends in done(), which stores the width and hands control back to the info window.
    accept();
}

// Both loading and user changes pass through here, so the caption always matches the slider.
void MoreInfoSheet::setSlider(int n)
{
    slider1_->setValue(n);
    checkBoxSizeLimit_->setText(MoreInfoUi::readSizeCaption(n));
}

void MoreInfoSheet::Slider1_ValueChanged()
{
    const int value = slider1_->value();
    // The preference changes at once; the sheet has no cancel that would undo it.
    forPlefs::pLimitSizeMB = value;
    // Setting the value the slider already has emits no valueChanged, so this call does not
    // recurse.
    setSlider(value);
}

void MoreInfoSheet::CheckBoxSizeLimit_Action()
{
    // The preference follows the box as soon as it is toggled.
    forPlefs::pUseLimitSize = checkBoxSizeLimit_->isChecked();
}

void MoreInfoSheet::CheckBoxVornMode_Action()
{
    pVornMode = checkBoxVornMode_->isChecked();
}

void MoreInfoSheet::showTotal(double microseconds)
{
    // Example: 1,500,000 microseconds become secondsText(1.5), a space and the localized word for
    // seconds.
    label1_->setText(MoreInfoUi::secondsText(microseconds / 1e6) + QLatin1Char(' ') + LocalizedMI::kSeconds());
}
