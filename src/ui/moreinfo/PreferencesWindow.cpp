/*
 * Shows and edits the stored opening rule and read-size limit in a single non-modal, fixed-size
 * window. instance() builds the window on demand and keeps only a guarded pointer, so after a
 * closed window deletes itself the next call makes a fresh one. Construction runs Layout,
 * CreateControls and then Event_Open, which loads the stored values with signals blocked; from
 * then on each change of a radio button, the check box or the slider writes straight into the
 * forPlefs values.
 */
#include "ui/moreinfo/PreferencesWindow.h"

#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/WindowSystem.h"
#include "ui/moreinfo/MoreInfoUi.h"
#include "ui/widgets/WidgetHelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// QPointer clears itself when the window is deleted on close, which is how instance() tells a
// closed window from an open one.
QPointer<PreferencesWindow> theWindow;

constexpr int kWidth = 606;
constexpr int kHeight = 240;

} // namespace

PreferencesWindow::ConditionsRadioButton::ConditionsRadioButton(int index, QWidget* parent)
    : QRadioButton(parent),
      index_(index)
{
}

PreferencesWindow* PreferencesWindow::instance()
{
    if (!theWindow) {
        theWindow = new PreferencesWindow();
        // Visible when made.
        theWindow->show();
    }
    return theWindow;
}

PreferencesWindow::PreferencesWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PreferencesWindow"));
    platform::requestTitleBar(this, platform::TitleButton::Close);
    Layout();
    CreateControls();
    Event_Open();
}

void PreferencesWindow::Layout()
{
    setWindowTitle(Localized::kVornAiPreferences());
    setWindowModality(Qt::NonModal);
    setFixedSize(kWidth, kHeight);
    const QRect area = WidgetHelpers::mainScreenArea();
    // Centred on the main screen: a 1920 by 1080 area at the origin puts the window at 657, 420;
    // with no valid area the window stays where the window system places it.
    if (area.isValid())
        move(area.left() + (area.width() - kWidth) / 2, area.top() + (area.height() - kHeight) / 2);
}

void PreferencesWindow::CreateControls()
{
    const QFont font = MoreInfoUi::systemFont();

    label1_ = new QLabel(Localized::kLabe_Prefs0(), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(26, 20, 566, 20);
    QFont bold = font;
    bold.setBold(true);
    label1_->setFont(bold);
    label1_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label1_->setTextInteractionFlags(Qt::NoTextInteraction);

    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    const QString captions[3] = {Localized::kLabe_Prefs1(), Localized::kLabe_Prefs2(), Localized::kLabe_Prefs3()};
    const QRect places[3] = {{40, 52, 566, 19}, {40, 81, 546, 19}, {40, 110, 546, 19}};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new ConditionsRadioButton(i, this);
        radio->setObjectName(QStringLiteral("ConditionsRadioButton%1").arg(i));
        radio->setText(captions[i]);
        radio->setFont(font);
        radio->setGeometry(places[i]);
        // Only the first rule starts checked; Event_Open then moves the check to the stored rule.
        radio->setChecked(i == 0);
        // The group id equals the index, and exclusivity means checking one button unchecks the
        // one checked before.
        group->addButton(radio, i);
        radio_[i] = radio;
    }

    separator1_ = new QFrame(this);
    separator1_->setObjectName(QStringLiteral("Separator1"));
    separator1_->setFrameShape(QFrame::HLine);
    separator1_->setFrameShadow(QFrame::Sunken);
    separator1_->setGeometry(26, 151, 560, 4);

    checkBoxSizeLimit_ = new QCheckBox(Localized::kLabel_LimitingReadSize(), this);
    checkBoxSizeLimit_->setObjectName(QStringLiteral("CheckBoxSizeLimit"));
    checkBoxSizeLimit_->setFont(font);
    checkBoxSizeLimit_->setGeometry(26, 167, 560, 20);
    checkBoxSizeLimit_->setChecked(true);

    slider1_ = MoreInfoUi::makeReadSizeSlider(this);
    slider1_->setGeometry(26, 197, 360, 23);

    // Bound only now, so the values set above raise no handler.
    for (ConditionsRadioButton* radio : radio_) {
        // toggled fires for the button being unchecked as well as for the one being checked, so
        // only the newly checked button stores its rule.
        connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) {
            if (on)
                ConditionsRadioButton_Action(radio);
        });
    }
    connect(checkBoxSizeLimit_, &QCheckBox::toggled, this, [this] { CheckBoxSizeLimit_Action(); });
    connect(slider1_, &QSlider::valueChanged, this, [this] { Slider1_ValueChanged(); });
}

PreferencesWindow::ConditionsRadioButton* PreferencesWindow::conditionsRadioButton(int index) const
{
    // Any index outside 0 to 2 gives null instead of reading past the array.
    return (index >= 0 && index < 3) ? radio_[index] : nullptr;
}

void PreferencesWindow::Event_Open()
{
    // Loading shows what is in force and stores nothing: a stored rule outside 0 to 2 acts as 0,
    // a limit outside 100 to 950 as its bound.
    const QSignalBlocker b0(radio_[0]), b1(radio_[1]), b2(radio_[2]);
    const QSignalBlocker bc(checkBoxSizeLimit_);
    const QSignalBlocker bs(slider1_);
    radio_[forPlefs::clampedOpeningRule()]->setChecked(true);
    checkBoxSizeLimit_->setChecked(forPlefs::pUseLimitSize);
    setSlider(int(forPlefs::clampedLimitSizeMB()));
}

void PreferencesWindow::setSlider(int n)
{
    slider1_->setValue(n);
    // Keeps the check box caption in step with the slider: 300 gives the limiting caption followed
    // by "300 MB".
    checkBoxSizeLimit_->setText(MoreInfoUi::readSizeCaption(n));
}

void PreferencesWindow::ConditionsRadioButton_Action(ConditionsRadioButton* element)
{
    // The index given at construction is the stored rule value, 0, 1 or 2.
    forPlefs::pConditionsForOpeningAiFile = element->index();
}

void PreferencesWindow::CheckBoxSizeLimit_Action()
{
    forPlefs::pUseLimitSize = checkBoxSizeLimit_->isChecked();
}

void PreferencesWindow::Slider1_ValueChanged()
{
    const int value = slider1_->value();
    // Stored before setSlider; its setValue with the unchanged value raises no further
    // valueChanged, so this does not recurse.
    forPlefs::pLimitSizeMB = value;
    setSlider(value);
}

void PreferencesWindow::Show()
{
    show();
    // raise and activateWindow bring an already visible window in front, which show alone does not
    // do for a window that is already shown.
    raise();
    activateWindow();
}
