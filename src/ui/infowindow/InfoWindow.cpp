// The window itself: its controls, the view of the document, its size and place, and its life
// cycle. Its other jobs have files of their own: the options panel (InfoWindowOptions.cpp), the list
// of installed versions (InfoWindowList.cpp), opening and Cancel (InfoWindowOpen.cpp), Quit with its
// wait (InfoWindowQuit.cpp) and the notification bubble (InfoWindowBubble.cpp).

#include "ui/infowindow/InfoWindow.h"

#include "analysis/Evidence.h"
#include "catalogue/DefectVersions.h"
#include "catalogue/IllustratorApp.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "foundation/gui/GetIconImage.h"
#include "foundation/gui/WindowEx.h"
#include "platform/WindowSystem.h"
#include "ui/infowindow/DisclosureTriangle.h"
#include "ui/infowindow/InfoWindowParts.h"
#include "ui/infowindow/NotificationBubble.h"
#include "ui/widgets/ElidingLabel.h"
#include "ui/widgets/ModalHandOver.h"
#include "ui/widgets/ProgressWheel.h"
#include "ui/widgets/ReturnKeyButtons.h"
#include "ui/widgets/WidgetHelpers.h"
#include "ui/widgets/myListBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <stdexcept>

using InfoWindowParts::isPhotoshop;
using WidgetHelpers::mainScreenArea;
using WidgetHelpers::pixelFont;
using WidgetHelpers::setLabelColour;

namespace {

// The sizes of the layout are those of a 72-dpi screen, where a point is a pixel: a font of n points
// there is a font of n pixels here, so that the texts fit the controls as they were laid out.
constexpr int kSmallSystemFontPixels = 11;

// The window's first and smallest size, in layout pixels; SetView never lets the minimum height
// drop below kLayoutHeight and clamps a remembered width to at least kLayoutWidth and at most
// 32000.
constexpr int kLayoutWidth = 450;
constexpr int kLayoutHeight = 273;
// On a Japanese first fill, each caption loses this many pixels of width and each version label
// moves this many pixels left.
constexpr int kJapaneseNarrowing = 20;
// Canvas2 (x 14 to 46, y 32 to 64) overlaps the lower left of Canvas1 (x 17 to 63, y 13 to 59), so
// the badge sits on the icon's corner.
constexpr int kIconSize = 46;
constexpr int kBadgeSize = 32;

const QColor kLabelBlack(0, 0, 0);
const QColor kReferGrey(108, 108, 108);
const QColor kSavedDownRed(255, 0, 0);

// One opener shared by every InfoWindow, built empty on first use; while it stays empty,
// MoreButton_Action calls nothing.
InfoWindow::MoreInfoOpener& moreInfoOpener()
{
    static InfoWindow::MoreInfoOpener opener;
    return opener;
}

// Sets the objectName and hands the control back, so each control is created, named and stored in
// one expression.
template <typename T>
T* named(T* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

// Negative timings become 0. buildControls must run before Event_Open, which clears the labels and
// applies the locks to the controls it built.
InfoWindow::InfoWindow(QWidget* parent, const InfoWindowTiming& timing)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      locks_(this),
      timing_{qMax(0, timing.quitWaitStepMs), qMax(0, timing.optionAnimationMs)}
{
    // Window properties: title, then size, kind and the rest.
    setWindowTitle(Localized::kNotificationWindowTitle());
    // The minimum is the layout size; SetView may raise the minimum height later for a long list
    // of installed versions.
    setModal(true);
    setSizeGripEnabled(false);
    resize(kLayoutWidth, kLayoutHeight);
    setMinimumSize(kLayoutWidth, kLayoutHeight);
    setMaximumSize(32000, 32000);
    buildControls();

    // Activated by the window manager while its sheet or an alert is up: the keyboard goes there.
    new ModalHandOver(this);

    // Single shot, so each timeout runs quitWaitStep once; further steps need the timer started
    // again.
    quitTimer_ = new QTimer(this);
    quitTimer_->setSingleShot(true);
    connect(quitTimer_, &QTimer::timeout, this, &InfoWindow::quitWaitStep);

    Event_Open();
}

// m is a QPointer: once the bubble is gone it is null, and deleting null does nothing.
InfoWindow::~InfoWindow()
{
    delete m.data();
}

// Geometries are in layout pixels for a 450 by 273 window. Separator1 and the three check boxes
// lie below y 273, beyond the closed window's bottom edge. Each control's lock flags name the
// window edges it follows when the window is resized.
void InfoWindow::buildControls()
{
    const QFont systemFont = QApplication::font();
    const QFont smallSystemFont = pixelFont(kSmallSystemFontPixels);
    using L = EdgeLocks;

    Listbox1 = named(new myListBox(this), "Listbox1");
    Listbox1->setGeometry(20, 94, 410, 128);
    Listbox1->setColumnCount(3);
    // The two fixed columns take 64 and 100 pixels, and the first column takes whatever width is
    // left.
    Listbox1->setColumnWidths(QStringLiteral("*,64,100"));
    Listbox1->setHasHeading(false);
    Listbox1->setDefaultRowHeight(25);
    Listbox1->setMultipleSelection(false);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Listbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Of the handler's arguments only the row and the colour reach Listbox1_CellTextPaint; the
    // painter, the cell size and the other numbers are ignored.
    Listbox1->setCellTextPaintHandler([this](QPainter&, const QSize&, int row, int, int, int, QColor& colour) {
        return Listbox1_CellTextPaint(row, colour);
    });
    connect(Listbox1, &myListBox::change, this, &InfoWindow::Listbox1_Change);
    connect(Listbox1, &myListBox::doubleClick, this, &InfoWindow::Listbox1_DoubleClick);
    locks_.add(Listbox1, L::Left | L::Top | L::Right | L::Bottom);
    // Runs once the list has its columns, signals and locks.
    Listbox1_Open();

    OpenButton = named(new QPushButton(Localized::kOpen(), this), "OpenButton");
    OpenButton->setGeometry(290, 233, 140, 20);
    // Starts disabled: nothing in the list is selected yet.
    OpenButton->setEnabled(false);
    connect(OpenButton, &QPushButton::clicked, this, &InfoWindow::OpenButton_Action);
    locks_.add(OpenButton, L::Right | L::Bottom);

    CancelButton = named(new QPushButton(Localized::kCancel(), this), "CancelButton");
    CancelButton->setGeometry(185, 234, 93, 20);
    connect(CancelButton, &QPushButton::clicked, this, &InfoWindow::CancelButton_Action);
    locks_.add(CancelButton, L::Right | L::Bottom);

    Canvas1 = named(new QLabel(this), "Canvas1");
    Canvas1->setGeometry(17, 13, kIconSize, kIconSize);
    Canvas1->setFocusPolicy(Qt::NoFocus);
    Canvas1->setAlignment(Qt::AlignCenter);
    locks_.add(Canvas1, L::Left | L::Top);

    Canvas2 = named(new QLabel(this), "Canvas2");
    Canvas2->setGeometry(14, 32, kBadgeSize, kBadgeSize);
    Canvas2->setFocusPolicy(Qt::NoFocus);
    Canvas2->setAlignment(Qt::AlignCenter);
    locks_.add(Canvas2, L::Left | L::Top);

    LabelFileName = named(new ElidingLabel(this), "LabelFileName");
    LabelFileName->setGeometry(69, 8, 282, 20);
    LabelFileName->setFont(pixelFont(12));
    locks_.add(LabelFileName, L::Left | L::Top | L::Right);

    LabelCreated = named(new ElidingLabel(this), "LabelCreated");
    LabelCreated->setGeometry(123, 38, 316, 20);
    LabelCreated->setFont(pixelFont(17));
    locks_.add(LabelCreated, L::Left | L::Top | L::Right);

    Separator2 = named(new QFrame(this), "Separator2");
    Separator2->setGeometry(67, 26, 288, 6);
    Separator2->setFrameShape(QFrame::HLine);
    Separator2->setFrameShadow(QFrame::Sunken);
    locks_.add(Separator2, L::Left | L::Top | L::Right);

    Label1 = named(new QLabel(Localized::kLabel_CreatedVersion(), this), "Label1");
    Label1->setGeometry(62, 40, 52, 20);
    Label1->setFont(smallSystemFont);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    locks_.add(Label1, L::Left | L::Top);

    MoreButton = named(new QPushButton(Localized::kMoreInfo(), this), "MoreButton");
    MoreButton->setGeometry(360, 12, 70, 20);
    MoreButton->setFont(smallSystemFont);
    connect(MoreButton, &QPushButton::clicked, this, &InfoWindow::MoreButton_Action);
    locks_.add(MoreButton, L::Top | L::Right);

    QuitButton = named(new QPushButton(LocalizedMenu::kQuit(), this), "QuitButton");
    QuitButton->setGeometry(20, 233, 136, 20);
    QuitButton->setEnabled(false);
    connect(QuitButton, &QPushButton::clicked, this, &InfoWindow::QuitButton_Action);
    locks_.add(QuitButton, L::Left | L::Bottom);

    ProgressWheel1 = named(new ProgressWheel(this), "ProgressWheel1");
    ProgressWheel1->setGeometry(161, 237, 16, 16);
    ProgressWheel1->hide();
    locks_.add(ProgressWheel1, L::Left | L::Bottom);

    Separator1 = named(new QFrame(this), "Separator1");
    // At y 275 it sits just below the 273-pixel window, so it first shows when the window grows to
    // open the options panel.
    Separator1->setGeometry(20, 275, 410, 4);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    locks_.add(Separator1, L::Left | L::Right | L::Bottom);

    // On screen the boxes run CheckBox2 (291), CheckBox1 (319), CheckBox3 (347) from the top,
    // while the keyboard order below goes 1, 2, 3.
    CheckBox1 = named(new QCheckBox(Localized::kInfoCheck0(), this), "CheckBox1");
    CheckBox1->setGeometry(20, 319, 410, 20);
    connect(CheckBox1, &QCheckBox::toggled, this, &InfoWindow::CheckBox1_Action);
    locks_.add(CheckBox1, L::Left | L::Right | L::Bottom);

    CheckBox2 = named(new QCheckBox(Localized::kInfoCheck1(), this), "CheckBox2");
    CheckBox2->setGeometry(20, 291, 410, 20);
    connect(CheckBox2, &QCheckBox::toggled, this, &InfoWindow::CheckBox2_Action);
    locks_.add(CheckBox2, L::Left | L::Right | L::Bottom);

    CheckBox3 = named(new QCheckBox(Localized::kInfoCheck2(), this), "CheckBox3");
    CheckBox3->setGeometry(20, 347, 410, 20);
    connect(CheckBox3, &QCheckBox::toggled, this, &InfoWindow::CheckBox3_Action);
    locks_.add(CheckBox3, L::Left | L::Right | L::Bottom);

    SettingTriangle = named(new DisclosureTriangle(this), "SettingTriangle");
    // Locked to the bottom edge, the triangle stays just above the options panel as the window
    // grows.
    SettingTriangle->setGeometry(3, 251, 18, 18);
    SettingTriangle->setChecked(false);
    connect(SettingTriangle, &QToolButton::toggled, this, &InfoWindow::SettingTriangle_Action);
    locks_.add(SettingTriangle, L::Left | L::Bottom);

    Label2 = named(new QLabel(Localized::kLabel_SavedVersion(), this), "Label2");
    Label2->setGeometry(62, 67, 52, 20);
    Label2->setFont(smallSystemFont);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    locks_.add(Label2, L::Left | L::Top);

    LabelSaved = named(new ElidingLabel(this), "LabelSaved");
    LabelSaved->setGeometry(123, 65, 316, 20);
    LabelSaved->setFont(pixelFont(17));
    locks_.add(LabelSaved, L::Left | L::Top | L::Right);

    for (QPushButton* button : {OpenButton, CancelButton, QuitButton})
        button->setFont(systemFont);
    // Return presses the focused button; the list's selection decides the default for the rest.
    returnKey_ = new ReturnKeyButtons(this, {OpenButton, CancelButton, MoreButton, QuitButton});
    // Plain text with no interaction: a file name is shown exactly as it is, never read as markup,
    // and it cannot be selected.
    for (QLabel* label : {LabelFileName, LabelCreated, Label1, Label2, LabelSaved}) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        setLabelColour(label, kLabelBlack);
    }
    // The closed panel lies below the bottom edge; hidden, it cannot take the keyboard focus either.
    for (QWidget* panel : optionPanelControls())
        panel->hide();
    // Keeps the badge above the icon it overlaps.
    Canvas2->raise();

    // Keyboard order: the list, Open, Cancel, "more info", Quit, then the options. Disabled and
    // hidden controls are passed over.
    const QList<QWidget*> tabOrder{Listbox1, OpenButton, CancelButton, MoreButton,
                                   QuitButton, CheckBox1,  CheckBox2,    CheckBox3};
    // Chains neighbours in pairs: eight widgets give seven setTabOrder calls.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
}

// Clears the three texts left over from the layout and centres the window before any record is
// set.
void InfoWindow::Event_Open()
{
    // No close, minimize or zoom button: the flags leave them out, and the title bar asks for none.
    platform::requestTitleBar(this, {});
    LabelFileName->clear();
    LabelCreated->clear();
    LabelSaved->clear();
    // If the frame is not known yet, frameExtra is zero and only the content size is centred.
    centreOnMainScreen();
    WindowEx::AdjustWindow(this);
    locks_.apply();
}

// Runs from done() and from closeEvent(), so the width is stored on either path.
void InfoWindow::Event_Close()
{
    forPlefs::pInfoWindowWidth = width();
}

// The locks are applied and the bubble moved here rather than only in resizeEvent, since a hidden
// window gets its resize event only once it is shown.
void InfoWindow::setContentSize(int width, int height)
{
    resize(width, height);
    locks_.apply();
    placeBubble();
}

// Example: available area x 0, y 25, 1440 by 875, and an outer size of 450 by 295 give x 0 + 990 /
// 2 = 495 and y 25 + 580 / 2 = 315. Without a screen area the window does not move.
void InfoWindow::centreOnMainScreen()
{
    const QRect available = mainScreenArea();
    if (available.isEmpty())
        return;
    const QSize frameExtra = frameGeometry().size() - size();
    const QSize outer = size() + frameExtra;
    move(available.x() + (available.width() - outer.width()) / 2,
         available.y() + (available.height() - outer.height()) / 2);
}

// Both colours go back to black first, so a refresh drops the grey or red set for the record shown
// before.
void InfoWindow::SetView(bool refresh)
{
    setLabelColour(LabelCreated, kLabelBlack);
    setLabelColour(LabelSaved, kLabelBlack);

    // Layout work is for the first fill only; a refresh changes only texts, icons and the list.
    if (!refresh) {
        // Japanese captions are shorter.
        if (LocalizedCatalogue::isJapanese()) {
            for (QLabel* caption : {Label1, Label2}) {
                caption->resize(caption->width() - kJapaneseNarrowing, caption->height());
                locks_.recapture(caption);
            }
            for (QLabel* version : {LabelCreated, LabelSaved}) {
                version->move(version->x() - kJapaneseNarrowing, version->y());
                locks_.recapture(version);
            }
        }
        // More than four installed versions make the list taller.
        const int installed = int(IllustratorApp::AppClassALL.size());
        if (installed > 4) {
            int minimum = minimumHeight() + Listbox1->defaultRowHeight() * (installed - 2) - 2;
            // Never taller than the screen can show: the list scrolls anyway.
            const QRect available = mainScreenArea();
            if (!available.isEmpty()) {
                const int frameExtra = frameGeometry().height() - height();
                minimum = qMax(kLayoutHeight, qMin(minimum, available.height() - frameExtra));
            }
            setMinimumHeight(minimum);
        }
        // Sets the height to the new minimum, whether that is taller or shorter than before.
        setContentSize(width(), minimumHeight());

        // isSmoothShowOption is false only while setChecked runs, because the toggled signal runs
        // SettingTriangle_Action before setChecked returns; the panel then opens at once, without
        // the animation.
        if (forPlefs::pIsShowOption && !SettingTriangle->isChecked()) {
            isSmoothShowOption = false;
            SettingTriangle->setChecked(true); // runs SettingTriangle_Action
            isSmoothShowOption = true;
        }

        // The remembered width, within the screen.
        qint64 wanted = forPlefs::pInfoWindowWidth;
        const QRect available = mainScreenArea();
        if (!available.isEmpty()) {
            const int frameExtra = frameGeometry().width() - width();
            wanted = qMin<qint64>(wanted, available.width() - frameExtra);
        }
        setContentSize(int(qBound(qint64(kLayoutWidth), wanted, qint64(32000))), height());

        {
            // Blocked so that loading the stored choices does not emit toggled and run the
            // CheckBox actions.
            const QSignalBlocker block1(CheckBox1);
            const QSignalBlocker block2(CheckBox2);
            const QSignalBlocker block3(CheckBox3);
            CheckBox1->setChecked(forPlefs::pAllowOpeningInHigherVersion);
            CheckBox2->setChecked(forPlefs::pAllowedToOpenInLowerVersion);
            CheckBox3->setChecked(forPlefs::pActivateTheQuitButton);
        }
        // Centred again, since the height and width may both have changed since Event_Open.
        centreOnMainScreen();
        WindowEx::AdjustWindow(this);
        locks_.apply();
    }

    // A logic error rather than an empty view: nothing below can run without a record.
    if (!theFileClass)
        throw std::logic_error("the info window has no document to show");
    const FileClass& record = *theFileClass;

    LabelFileName->setText(record.File.name());

    // A null icon gives an empty pixmap, which clears Canvas1.
    const QIcon icon = GetIconImage::GetIcon(record.File, kIconSize);
    Canvas1->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));

    // With the badge None, or showAlertIcon false, Canvas2 is left as it was.
    if (showAlertIcon) {
        QIcon badge;
        switch (DefectVersions::badgeFor(record.Determine_Created, record.InfoWindowMode)) {
        case DefectVersions::Badge::Stop: badge = GetIconImage::GetAlertStopIcon(kBadgeSize); break;
        case DefectVersions::Badge::Caution: badge = GetIconImage::GetAlertCautionIcon(kBadgeSize); break;
        case DefectVersions::Badge::None: break;
        }
        if (!badge.isNull())
            Canvas2->setPixmap(badge.pixmap(QSize(kBadgeSize, kBadgeSize), devicePixelRatioF()));
    }

    if (record.IsIllustratorFile) {
        // Evidence chooses the text; with the ReferToList tone the label turns grey.
        const auto show = [&](QLabel* label, const QString& version) {
            const Evidence::VersionLabel shown =
                Evidence::versionLabel(record, version, Localized::Refer_to_the_more_info());
            label->setText(shown.text);
            if (shown.tone == Evidence::Tone::ReferToList)
                setLabelColour(label, kReferGrey);
        };
        show(LabelCreated, record.Determine_Created);
        show(LabelSaved, record.Determine_Saved);
    } else if (isPhotoshop(record)) {
        LabelCreated->setText(Localized::kLabel_Photoshop());
    }

    // Set after the version labels, so a version saved lower shows red even where Evidence chose
    // grey.
    if (record.IsSavedLowerVersion)
        setLabelColour(LabelSaved, kSavedDownRed);

    // A record that is neither an Illustrator nor a Photoshop document leaves the list as it is.
    if (record.IsIllustratorFile)
        setListAppALLIllustrator(record.Determine_Created);
    else if (isPhotoshop(record))
        setListAppALLPhotoshop();

    // Every SetView, first fill or refresh, ends by running the bubble for the record's mode.
    runAttachedWindow();
}

// Binds to the shared opener and calls it only when an opener has been installed.
void InfoWindow::MoreButton_Action()
{
    if (const MoreInfoOpener& opener = moreInfoOpener())
        opener(*this);
}

void InfoWindow::closeWindow(int result)
{
    done(result);
}

void InfoWindow::ShowModal()
{
    exec();
}

// Replaces the opener for every InfoWindow, including windows already built.
void InfoWindow::setMoreInfoOpener(MoreInfoOpener opener)
{
    moreInfoOpener() = std::move(opener);
}

// The width is stored and the bubble closed before QDialog::done hides the window and ends the
// exec loop in ShowModal.
void InfoWindow::done(int result)
{
    Event_Close();
    closeAttachedWindow();
    QDialog::done(result);
}

// Returning without calling QDialog::reject leaves the window open for the rest of the wait.
void InfoWindow::reject()
{
    // Escape, a close by the window manager or the Close menu item: as Cancel, except while a
    // version is being quit.
    if (waiting_)
        return;
    CancelButton_Action();
}

// While waiting, the close is ignored and the width is not stored.
void InfoWindow::closeEvent(QCloseEvent* event)
{
    if (waiting_) {
        event->ignore();
        return;
    }
    Event_Close();
    QDialog::closeEvent(event);
}

// The locks move each control with its window edges, and the bubble follows the window's new size.
void InfoWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    locks_.apply();
    placeBubble();
}

void InfoWindow::moveEvent(QMoveEvent* event)
{
    QDialog::moveEvent(event);
    placeBubble();
}

// The filter is on the native window, whose Expose events tell when the window really is on
// screen; the zero-delay timer places the bubble once more after the window manager has placed the
// window.
void InfoWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    locks_.apply();
    if (QWindow* handle = windowHandle())
        handle->installEventFilter(this); // once only: Qt skips a filter already installed
    showBubbleWhenExposed();
    // The window manager may still shift the window as it shows it, without a move event.
    QTimer::singleShot(0, this, [this] { placeBubble(); });
}

// The event is passed on, never swallowed, so the window still handles its own exposure.
bool InfoWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        showBubbleWhenExposed();
    return QDialog::eventFilter(watched, event);
}

// The bubble is a separate window, so hiding the dialog does not hide it; it is hidden here before
// the dialog.
void InfoWindow::hideEvent(QHideEvent* event)
{
    if (m)
        m->hide();
    QDialog::hideEvent(event);
}
