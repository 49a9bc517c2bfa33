#include "ui/infowindow/InfoWindow.h"

#include "analysis/Evidence.h"
#include "analysis/FileInfo.h"
#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "catalogue/BubbleMessage.h"
#include "catalogue/DefectVersions.h"
#include "catalogue/QuitWait.h"
#include "catalogue/VersionChoice.h"
#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "foundation/TextHelpers.h"
#include "foundation/forPlefs.h"
#include "foundation/gui/GetIconImage.h"
#include "foundation/gui/WindowEx.h"
#include "foundation/gui/forNSColor.h"
#include "platform/AlertSink.h"
#include "platform/Catalogue.h"
#include "platform/KeyState.h"
#include "platform/Services.h"
#include "platform/WindowSystem.h"
#include "ui/infowindow/DisclosureTriangle.h"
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
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <stdexcept>

using WidgetHelpers::mainScreenArea;
using WidgetHelpers::pixelFont;
using WidgetHelpers::setLabelColour;

namespace {

// The sizes of the layout are those of a 72-dpi screen, where a point is a pixel: a font of n points
// there is a font of n pixels here, so that the texts fit the controls as they were laid out.
constexpr int kSmallSystemFontPixels = 11;

constexpr int kLayoutWidth = 450;
constexpr int kLayoutHeight = 273;
constexpr int kOptionPanelHeight = 114;
constexpr int kJapaneseNarrowing = 20;
constexpr int kIconSize = 46;
constexpr int kBadgeSize = 32;

const QColor kLabelBlack(0, 0, 0);
const QColor kReferGrey(108, 108, 108);
const QColor kSavedDownRed(255, 0, 0);
const QColor kNotOpenableGrey(153, 153, 153);

InfoWindow::MoreInfoOpener& moreInfoOpener()
{
    static InfoWindow::MoreInfoOpener opener;
    return opener;
}

bool isPhotoshop(const FileClass& record)
{
    return TextHelpers::sameText(record.AppName, QStringLiteral("Photoshop"));
}

template <typename T>
T* named(T* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
    return control;
}

} // namespace

InfoWindow::InfoWindow(QWidget* parent, const InfoWindowTiming& timing)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      locks_(this),
      timing_{qMax(0, timing.quitWaitStepMs), qMax(0, timing.optionAnimationMs)}
{
    // Window properties: title, then size, kind and the rest.
    setWindowTitle(Localized::kNotificationWindowTitle());
    setModal(true);
    setSizeGripEnabled(false);
    resize(kLayoutWidth, kLayoutHeight);
    setMinimumSize(kLayoutWidth, kLayoutHeight);
    setMaximumSize(32000, 32000);
    buildControls();

    // Activated by the window manager while its sheet or an alert is up: the keyboard goes there.
    new ModalHandOver(this);

    quitTimer_ = new QTimer(this);
    quitTimer_->setSingleShot(true);
    connect(quitTimer_, &QTimer::timeout, this, &InfoWindow::quitWaitStep);

    Event_Open();
}

InfoWindow::~InfoWindow()
{
    delete m.data();
}

void InfoWindow::buildControls()
{
    const QFont systemFont = QApplication::font();
    const QFont smallSystemFont = pixelFont(kSmallSystemFontPixels);
    using L = EdgeLocks;

    Listbox1 = named(new myListBox(this), "Listbox1");
    Listbox1->setGeometry(20, 94, 410, 128);
    Listbox1->setColumnCount(3);
    Listbox1->setColumnWidths(QStringLiteral("*,64,100"));
    Listbox1->setHasHeading(false);
    Listbox1->setDefaultRowHeight(25);
    Listbox1->setMultipleSelection(false);
    Listbox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Listbox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Listbox1->setCellTextPaintHandler([this](QPainter&, const QSize&, int row, int, int, int, QColor& colour) {
        return Listbox1_CellTextPaint(row, colour);
    });
    connect(Listbox1, &myListBox::change, this, &InfoWindow::Listbox1_Change);
    connect(Listbox1, &myListBox::doubleClick, this, &InfoWindow::Listbox1_DoubleClick);
    locks_.add(Listbox1, L::Left | L::Top | L::Right | L::Bottom);
    Listbox1_Open();

    OpenButton = named(new QPushButton(Localized::kOpen(), this), "OpenButton");
    OpenButton->setGeometry(290, 233, 140, 20);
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
    Separator1->setGeometry(20, 275, 410, 4);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    locks_.add(Separator1, L::Left | L::Right | L::Bottom);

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
    for (QLabel* label : {LabelFileName, LabelCreated, Label1, Label2, LabelSaved}) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        setLabelColour(label, kLabelBlack);
    }
    // The closed panel lies below the bottom edge; hidden, it cannot take the keyboard focus either.
    for (QWidget* panel : optionPanelControls())
        panel->hide();
    Canvas2->raise();

    // Keyboard order: the list, Open, Cancel, "more info", Quit, then the options. Disabled and
    // hidden controls are passed over.
    const QList<QWidget*> tabOrder{Listbox1, OpenButton, CancelButton, MoreButton,
                                   QuitButton, CheckBox1,  CheckBox2,    CheckBox3};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
}

void InfoWindow::Event_Open()
{
    // No close, minimize or zoom button: the flags leave them out, and the title bar asks for none.
    platform::requestTitleBar(this, {});
    LabelFileName->clear();
    LabelCreated->clear();
    LabelSaved->clear();
    centreOnMainScreen();
    WindowEx::AdjustWindow(this);
    locks_.apply();
}

void InfoWindow::Event_Close()
{
    forPlefs::pInfoWindowWidth = width();
}

void InfoWindow::Listbox1_Open()
{
    Listbox1->setColumnAlignment(1, Qt::AlignCenter);
    Listbox1->setColumnAlignment(2, Qt::AlignCenter);
}

void InfoWindow::setContentSize(int width, int height)
{
    resize(width, height);
    locks_.apply();
    placeBubble();
}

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

// --- View of the document ---

void InfoWindow::SetView(bool refresh)
{
    setLabelColour(LabelCreated, kLabelBlack);
    setLabelColour(LabelSaved, kLabelBlack);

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
        setContentSize(width(), minimumHeight());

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
            const QSignalBlocker block1(CheckBox1);
            const QSignalBlocker block2(CheckBox2);
            const QSignalBlocker block3(CheckBox3);
            CheckBox1->setChecked(forPlefs::pAllowOpeningInHigherVersion);
            CheckBox2->setChecked(forPlefs::pAllowedToOpenInLowerVersion);
            CheckBox3->setChecked(forPlefs::pActivateTheQuitButton);
        }
        centreOnMainScreen();
        WindowEx::AdjustWindow(this);
        locks_.apply();
    }

    if (!theFileClass)
        throw std::logic_error("the info window has no document to show");
    const FileClass& record = *theFileClass;

    LabelFileName->setText(record.File.name());

    const QIcon icon = GetIconImage::GetIcon(record.File, kIconSize);
    Canvas1->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(QSize(kIconSize, kIconSize), devicePixelRatioF()));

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

    if (record.IsSavedLowerVersion)
        setLabelColour(LabelSaved, kSavedDownRed);

    if (record.IsIllustratorFile)
        setListAppALLIllustrator(record.Determine_Created);
    else if (isPhotoshop(record))
        setListAppALLPhotoshop();

    runAttachedWindow();
}

QList<QWidget*> InfoWindow::bottomLockedControls() const
{
    return {Listbox1,        QuitButton, ProgressWheel1, CancelButton, OpenButton,
            SettingTriangle, Separator1, CheckBox1,      CheckBox2,    CheckBox3};
}

QList<QWidget*> InfoWindow::optionPanelControls() const
{
    return {Separator1, CheckBox1, CheckBox2, CheckBox3};
}

void InfoWindow::ShowOption(bool show, bool smooth)
{
    const QList<QWidget*> bottomLocked = bottomLockedControls();
    for (QWidget* control : bottomLocked)
        locks_.setLock(control, EdgeLocks::Bottom, false);

    if (QPropertyAnimation* running = optionAnimation_) {
        // A change while one runs: the earlier one ends where it was going first.
        const bool wasShowing = running->property("show").toBool();
        const QSize end = running->endValue().toSize();
        running->stop();
        running->deleteLater();
        optionAnimation_.clear();
        SettingTriangle->setEnabled(true);
        setContentSize(end.width(), end.height());
        finishShowOption(wasShowing);
        for (QWidget* control : bottomLocked)
            locks_.setLock(control, EdgeLocks::Bottom, false);
    }

    const int target = height() + (show ? kOptionPanelHeight : -kOptionPanelHeight);
    if (show) {
        for (QWidget* panel : optionPanelControls())
            panel->show();
    } else {
        // Qt holds a window at its minimum height also for a change made in code.
        setMinimumHeight(minimumHeight() - kOptionPanelHeight);
    }

    if (smooth && timing_.optionAnimationMs > 0 && isVisible()) {
        auto* animation = new QPropertyAnimation(this, "size", this);
        animation->setDuration(timing_.optionAnimationMs);
        animation->setStartValue(size());
        animation->setEndValue(QSize(width(), target));
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        animation->setProperty("show", show);
        optionAnimation_ = animation;
        SettingTriangle->setEnabled(false);
        connect(animation, &QPropertyAnimation::finished, this, [this, show, animation] {
            animation->deleteLater();
            optionAnimation_.clear();
            SettingTriangle->setEnabled(true);
            finishShowOption(show);
        });
        animation->start();
        return;
    }
    setContentSize(width(), target);
    finishShowOption(show);
}

void InfoWindow::finishShowOption(bool show)
{
    if (show) {
        setMinimumHeight(minimumHeight() + kOptionPanelHeight);
    } else {
        for (QWidget* panel : optionPanelControls())
            panel->hide();
    }
    for (QWidget* control : bottomLockedControls())
        locks_.setLock(control, EdgeLocks::Bottom, true);
    locks_.apply();
}

void InfoWindow::refillListForKind()
{
    if (!theFileClass)
        return;
    if (theFileClass->IsIllustratorFile)
        setListAppALLIllustrator(theFileClass->Determine_Created);
    else if (isPhotoshop(*theFileClass))
        setListAppALLPhotoshop();
}

void InfoWindow::CheckBox1_Action()
{
    forPlefs::pAllowOpeningInHigherVersion = CheckBox1->isChecked();
    refillListForKind();
    Listbox1->invalidateCell(-1, -1);
}

void InfoWindow::CheckBox2_Action()
{
    forPlefs::pAllowedToOpenInLowerVersion = CheckBox2->isChecked();
    refillListForKind();
    Listbox1->invalidateCell(-1, -1);
}

void InfoWindow::CheckBox3_Action()
{
    forPlefs::pActivateTheQuitButton = CheckBox3->isChecked();
    Listbox1->setListIndex(Listbox1->listIndex());
}

void InfoWindow::SettingTriangle_Action()
{
    const bool open = SettingTriangle->isChecked();
    forPlefs::pIsShowOption = open;
    ShowOption(open, isSmoothShowOption);
}

// --- The list of installed versions ---

void InfoWindow::setListAppALLIllustrator(const QString& created)
{
    Listbox1->deleteAllRows();
    if (!theFileClass || !theFileClass->IsIllustratorFile)
        return;
    const IllustratorApp::AppClassPtr lowest = IllustratorApp::getMinimumVerAppClass();
    IllustratorApp::getAppALLRefresh();
    if (IllustratorApp::AppClassALL.isEmpty())
        return;

    const VersionChoice::Rows<VersionChoice::IllustratorRow> list =
        VersionChoice::illustratorRows(created, theFileClass->Determine_Saved, IllustratorApp::AppClassALL,
                                       lowest ? lowest->version : QString(), VersionChoice::Options::fromPreferences());
    for (const VersionChoice::IllustratorRow& entry : list.rows) {
        const IllustratorApp::AppClassPtr& app = entry.app;
        const int row = Listbox1->addRow({app->appPackege.parent().name(), app->version, entry.status});
        Listbox1->setRowPicture(row, app->icon);
        Listbox1->setCellTag(row, 0, QVariant::fromValue(app));
        Listbox1->setCellTag(row, 1, entry.openable);
    }
    Listbox1->setListIndex(list.selected);
    Listbox1->setScrollPosition(0);
}

void InfoWindow::setListAppALLPhotoshop()
{
    Listbox1->deleteAllRows();
    PhotoshopApp::getAppALLRefresh();
    if (PhotoshopApp::AppClassALL.isEmpty())
        return;
    const VersionChoice::Rows<VersionChoice::PhotoshopRow> list =
        VersionChoice::photoshopRows(PhotoshopApp::AppClassALL);
    for (const VersionChoice::PhotoshopRow& entry : list.rows) {
        const PhotoshopApp::AppClassPtr& app = entry.app;
        const int row = Listbox1->addRow({app->appPackege.parent().name(), app->version, entry.status});
        Listbox1->setRowPicture(row, app->icon);
        Listbox1->setCellTag(row, 0, QVariant::fromValue(app));
        Listbox1->setCellTag(row, 1, true);
    }
    Listbox1->setListIndex(list.selected);
    Listbox1->setScrollPosition(0);
}

bool InfoWindow::Listbox1_CellTextPaint(int row, QColor& textColour)
{
    if (row != Listbox1->listIndex() && !Listbox1->cellTag(row, 1).toBool())
        textColour = kNotOpenableGrey;
    return false;
}

void InfoWindow::Listbox1_Change()
{
    std::optional<VersionChoice::Selection> selection;
    const int row = Listbox1->listIndex();
    if (row != -1) {
        selection = VersionChoice::Selection{};
        selection->openable = Listbox1->cellTag(row, 1).toBool();
        selection->status = Listbox1->cell(row, 2);
        if (theFileClass && theFileClass->IsIllustratorFile)
            selection->versionName = FileInfo::VersionName(Listbox1->cell(row, 1));
        else
            selection->versionName =
                PhotoshopApp::getAppName(Listbox1->cellTag(row, 0).value<PhotoshopApp::AppClassPtr>());
    }
    const bool ja = LocalizedCatalogue::isJapanese();
    const auto show = [this](const VersionChoice::Buttons& buttons) {
        for (const auto& [button, state] : {std::pair{OpenButton, buttons.open}, std::pair{QuitButton, buttons.quit}}) {
            button->setFont(state.pixelSize > 0 ? pixelFont(state.pixelSize) : QApplication::font());
            button->setEnabled(state.enabled);
            button->setText(state.caption);
        }
        returnKey_->setRulesDefault(buttons.quit.isDefault ? QuitButton
                                    : buttons.open.isDefault ? OpenButton
                                                             : nullptr);
    };
    // The plain state first, then the selected row's.
    show(VersionChoice::buttonsFor(std::nullopt, ja, forPlefs::pActivateTheQuitButton));
    if (!selection)
        return;
    show(VersionChoice::buttonsFor(selection, ja, forPlefs::pActivateTheQuitButton));
    update();
}

// --- Opening, quitting and cancelling ---

void InfoWindow::Listbox1_DoubleClick()
{
    if (waiting_)
        return;
    platform::KeyState* keys = platform::services().keys;
    const bool command = keys && keys->commandDown();
    if (!command && !OpenButton->isEnabled())
        return;
    const int row = Listbox1->listIndex();
    if (row != -1)
        OpenFile(row);
}

void InfoWindow::OpenButton_Action()
{
    const int row = Listbox1->listIndex();
    if (row == -1) {
        closeWindow(QDialog::Rejected);
        return;
    }
    OpenFile(row);
}

void InfoWindow::CancelButton_Action()
{
    Listbox1->setListIndex(-1);
    closeWindow(QDialog::Rejected);
}

void InfoWindow::MoreButton_Action()
{
    if (const MoreInfoOpener& opener = moreInfoOpener())
        opener(*this);
}

void InfoWindow::OpenFile(int row)
{
    if (row == -1) {
        closeWindow(QDialog::Rejected);
        return;
    }
    if (!theFileClass) {
        closeWindow(QDialog::Rejected);
        return;
    }
    FileClass& record = *theFileClass;
    QString application;
    try {
        if (record.IsIllustratorFile) {
            const auto app = Listbox1->cellTag(row, 0).value<IllustratorApp::AppClassPtr>();
            if (!app) {
                closeWindow(QDialog::Rejected);
                return;
            }
            application = app->appPackege.name();
            if (VersionChoice::warnsOfOtherRunningVersion(app)) {
                closeAttachedWindow();
                switch (ShowAlertIMixed()) {
                case MixedAnswer::Stay: return;
                case MixedAnswer::Quit:
                    // The application quits: nothing more is queued or started.
                    closeWindow(QDialog::Rejected);
                    return;
                case MixedAnswer::Ignore: IllustratorApp::willBootAppClass.append(app); break;
                }
            }
            VersionChoice::queueDocument(app, record, QDateTime::currentDateTime());
            closeWindow(QDialog::Accepted);
        } else if (isPhotoshop(record)) {
            const auto app = Listbox1->cellTag(row, 0).value<PhotoshopApp::AppClassPtr>();
            if (!app) {
                closeWindow(QDialog::Rejected);
                return;
            }
            application = app->appPackege.name();
            const platform::LaunchResult result = PhotoshopApp::OpenWith(app->appPackege, {record.File.nativePath()});
            if (!result.ok)
                showOpenFailure(application, result.error);
            closeWindow(result.ok ? QDialog::Accepted : QDialog::Rejected);
        } else {
            closeWindow(QDialog::Rejected);
        }
    } catch (const std::exception& error) {
        showOpenFailure(application, QString::fromLocal8Bit(error.what()));
        closeWindow(QDialog::Rejected);
    }
}

InfoWindow::MixedAnswer InfoWindow::ShowAlertIMixed()
{
    platform::AlertRequest request;
    request.icon = platform::AlertIcon::Caution;
    request.message = Localized::kCapMoreInDesignAreBooted();
    request.explanation = Localized::kCapRecommendNotOpenNow();
    // Action, cancel and alternate button; Escape keeps the window open, as "Not Boot" does.
    request.buttons = QStringList{Localized::kNotBoot(), Localized::kQuitVorn(), Localized::kCapIgnoreWarning()};
    request.escapeButton = 0;
    request.destructiveButton = 1; // quitting is not harmless: it stands apart
    request.parent = this;
    request.bringToFront = true;

    platform::AlertSink* alerts = platform::services().alerts;
    if (!alerts)
        throw std::logic_error("no alert sink is installed");
    const int answer = alerts->showAlert(request);
    runAttachedWindow();
    switch (answer) {
    case 1: try { Globals::AppQuit();
        } catch (...) {
            // A quit that could not be asked for still ends this window without queueing.
        }
        return MixedAnswer::Quit;
    case 2: return MixedAnswer::Ignore;
    default: return MixedAnswer::Stay;
    }
}

void InfoWindow::QuitButton_Action()
{
    if (waiting_ || !theFileClass)
        return;
    if (theFileClass->IsIllustratorFile) {
        const auto app = Listbox1->cellTag(Listbox1->listIndex(), 0).value<IllustratorApp::AppClassPtr>();
        if (TextHelpers::sameText(QuitButton->text(), Localized::kCancelBoot())) {
            if (app)
                IllustratorApp::RemoveWillBootApp(app->appPackege);
            setListAppALLIllustrator(theFileClass->Determine_Created);
        } else {
            QuitAppStartAi();
        }
    } else {
        QuitAppStartPs();
    }
}

void InfoWindow::QuitAppStartAi()
{
    const int row = Listbox1->listIndex();
    if (row == -1)
        return;
    const auto app = Listbox1->cellTag(row, 0).value<IllustratorApp::AppClassPtr>();
    const auto refill = [this] {
        if (theFileClass)
            setListAppALLIllustrator(theFileClass->Determine_Created);
    };
    if (!app || app->appPackege.isNull() || !app->appPackege.exists()) {
        refill();
        return;
    }
    QuitApp(app->appPackege, [refill](bool nothingAsked) {
        if (!nothingAsked)
            refill();
    });
}

void InfoWindow::QuitAppStartPs()
{
    const int row = Listbox1->listIndex();
    if (row == -1)
        return;
    const auto app = Listbox1->cellTag(row, 0).value<PhotoshopApp::AppClassPtr>();
    if (!app || app->appPackege.isNull() || !app->appPackege.exists()) {
        setListAppALLPhotoshop();
        return;
    }
    QuitApp(app->appPackege, [this](bool) { setListAppALLPhotoshop(); });
}

void InfoWindow::QuitApp(const FileRef& bundle, std::function<void(bool)> then)
{
    const bool exists = !bundle.isNull() && bundle.exists();
    bool running = true; // a document of neither kind has no running test
    if (exists && theFileClass && theFileClass->IsIllustratorFile)
        running = IllustratorApp::IsAppBooted(bundle);
    else if (exists && theFileClass && isPhotoshop(*theFileClass))
        running = PhotoshopApp::IsAppBooted(bundle);
    switch (quitWait_.begin(exists, running)) {
    case QuitWait::Phase::NothingToQuit: then(true); return;
    case QuitWait::Phase::NotRunning:
        refillListForKind();
        then(true);
        return;
    default: break;
    }

    setWaiting(true);
    pendingQuit_ = PendingQuit{bundle, std::move(then)};
    platform::BundleQuitter* quitter = platform::services().bundleQuitter;
    const int asked = quitter ? quitter->quitBundle(bundle.nativePath()) : 0;
    if (quitWait_.asked(asked) == QuitWait::Phase::Waiting)
        quitTimer_->start(timing_.quitWaitStepMs);
    else
        finishQuitWait();
}

void InfoWindow::quitWaitStep()
{
    if (quitWait_.step(IllustratorApp::IsAppBooted(pendingQuit_.bundle)) == QuitWait::Phase::Waiting)
        quitTimer_->start(timing_.quitWaitStepMs);
    else
        finishQuitWait();
}

void InfoWindow::finishQuitWait()
{
    quitTimer_->stop();
    setWaiting(false);
    if (theFileClass && theFileClass->IsIllustratorFile) {
        setListAppALLIllustrator(theFileClass->Determine_Created);
        const qint64 mode = modeAfterQuit(theFileClass->InfoWindowMode, theFileClass->Determine_Created);
        if (mode != theFileClass->InfoWindowMode) {
            theFileClass->InfoWindowMode = mode;
            closeAttachedWindow();
        }
    } else if (theFileClass && isPhotoshop(*theFileClass)) {
        setListAppALLPhotoshop();
    }
    if (platform::services().app)
        Globals::SetFrontMyself();
    std::function<void(bool)> then = std::move(pendingQuit_.then);
    pendingQuit_ = PendingQuit{};
    quitWait_.reset();
    if (then)
        then(false);
    // Once the list is refilled and the buttons are set for its selection.
    focusReturn_.giveBack(Listbox1);
}

void InfoWindow::setWaiting(bool waiting)
{
    waiting_ = waiting;
    ProgressWheel1->setVisible(waiting);
    const auto enable = [this, waiting] {
        for (QWidget* control : {static_cast<QWidget*>(Listbox1), static_cast<QWidget*>(CancelButton),
                                 static_cast<QWidget*>(MoreButton), static_cast<QWidget*>(CheckBox1),
                                 static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(CheckBox3)})
            control->setEnabled(!waiting);
        if (waiting) {
            OpenButton->setEnabled(false);
            QuitButton->setEnabled(false);
            returnKey_->setRulesDefault(nullptr);
        } else {
            Listbox1_Change();
        }
    };
    if (waiting)
        focusReturn_.disabling(enable);
    else
        enable();
    repaint();
}

NotificationBubble* InfoWindow::attachedWindow() const
{
    return m.data();
}

bool InfoWindow::isWaitingForQuit() const
{
    return waiting_;
}

bool InfoWindow::isAnimatingOption() const
{
    return !optionAnimation_.isNull();
}

void InfoWindow::showOpenFailure(const QString& application, const QString& reason)
{
    Globals::ShowAlertModalOK(Localized::kMassage_NotOpenedIn().arg(application), reason, this);
}

void InfoWindow::closeWindow(int result)
{
    done(result);
}

// --- The notification bubble ---

void InfoWindow::runAttachedWindow()
{
    if (!theFileClass)
        return;
    const std::optional<BubbleMessage> message =
        bubbleMessageFor(theFileClass->Determine_Created, theFileClass->InfoWindowMode);
    if (!message)
        return;
    showAttachedWindow(message->text, forNSColor::ColorToNSColor(message->rgb));
}

void InfoWindow::showAttachedWindow(const QString& text, const QColor& colour)
{
    closeAttachedWindow();
    // textWidth measures the widest of the two lines.
    const int contentWidth = int(Globals::textWidth(text, NotificationBubble::textFont()) + 20);
    const QPoint anchor(Canvas1->x() + Canvas1->width() / 2, 13);
    m = new NotificationBubble(this, text, colour, contentWidth, anchor);
    showBubbleWhenExposed();
}

void InfoWindow::closeAttachedWindow()
{
    if (!m)
        return;
    NotificationBubble* bubble = m;
    m.clear();
    bubble->hide();
    bubble->deleteLater();
}

void InfoWindow::placeBubble()
{
    if (m)
        m->place();
}

void InfoWindow::showBubbleWhenExposed()
{
    // Without a compositor, a bubble mapped before its window is stacked under the window's frame
    // and placed by a position the window manager has not settled yet; the window's expose brings
    // it here again.
    const QWindow* handle = windowHandle();
    if (!m || !isVisible() || !handle || !handle->isExposed())
        return;
    // Not under a sheet or an alert of the window: when that one closes, the window manager may
    // hand the keyboard focus to a window mapped meanwhile. runAttachedWindow shows it after them.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this)
        return;
    if (m->windowState() & Qt::WindowMinimized) {
        // The window manager iconified the bubble with its window. Mapped again in that state it
        // would be iconic and take the window down with it: a new bubble takes its place.
        showAttachedWindow(m->text(), m->colour());
        return;
    }
    m->place();
    if (!m->isVisible())
        m->show();
    m->raise();
}

// --- Life cycle ---

void InfoWindow::ShowModal()
{
    exec();
}

void InfoWindow::setMoreInfoOpener(MoreInfoOpener opener)
{
    moreInfoOpener() = std::move(opener);
}

void InfoWindow::done(int result)
{
    Event_Close();
    closeAttachedWindow();
    QDialog::done(result);
}

void InfoWindow::reject()
{
    // Escape, a close by the window manager or the Close menu item: as Cancel, except while a
    // version is being quit.
    if (waiting_)
        return;
    CancelButton_Action();
}

void InfoWindow::closeEvent(QCloseEvent* event)
{
    if (waiting_) {
        event->ignore();
        return;
    }
    Event_Close();
    QDialog::closeEvent(event);
}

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

bool InfoWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        showBubbleWhenExposed();
    return QDialog::eventFilter(watched, event);
}

void InfoWindow::hideEvent(QHideEvent* event)
{
    if (m)
        m->hide();
    QDialog::hideEvent(event);
}
