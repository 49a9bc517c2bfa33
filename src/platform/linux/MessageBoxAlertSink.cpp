#include "platform/linux/MessageBoxAlertSink.h"

#include "platform/DisplayText.h"
#include "platform/AppControl.h"
#include "platform/Services.h"
#include "platform/StandardError.h"
#include "platform/WindowSystem.h"

#include "vornai_version.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include <algorithm>

namespace platform {

namespace {

QMessageBox::Icon iconOf(AlertIcon icon)
{
    switch (icon) {
    case AlertIcon::Note: return QMessageBox::Information;
    case AlertIcon::Stop: return QMessageBox::Critical;
    case AlertIcon::Caution: break;
    }
    return QMessageBox::Warning;
}

// Texts are shown as they are: a file name with "<" in it is not markup.
void showPlain(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

constexpr int kApartGap = 32;
// Room left on the screen for the window manager's frame around an alert.
constexpr int kFrameRoom = 32;

// The width the label needs to show each of its lines whole.
int unbrokenWidth(QLabel* label)
{
    const bool wraps = label->wordWrap();
    label->setWordWrap(false);
    const int width = label->sizeHint().width();
    label->setWordWrap(wraps);
    return width;
}

// The widest a message box lets itself be on a screen (the toolkit's own rule): it sizes itself
// again at every layout request, cutting off whatever is wider.
int toolkitLimit(const QScreen& screen)
{
    const int width = screen.availableGeometry().width();
    return width <= 1024 ? width : qMin(width - 480, 1000);
}

// A message box that breaks its texts only where they break: the toolkit sizes it by the widest
// unbreakable piece, and Japanese may break between any two characters, so a two-line explanation
// would come up as four. Each given line fits whole as long as the screen is wide enough; beyond
// that the lines wrap at words.
class AlertBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event); // sizes the box the toolkit's way
        fitGivenLines();
        // Asked again now that the box has its fixed size (it is not mapped yet): no resizing.
        requestTitleBar(this, TitleButton::Close);
    }

private:
    void fitGivenLines()
    {
        QList<QLabel*> labels;
        for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
            if (auto* label = findChild<QLabel*>(QLatin1String(name)); label && !label->text().isEmpty())
                labels.append(label);
        if (labels.isEmpty() || !layout())
            return;
        QList<int> whole;
        for (QLabel* label : labels) {
            whole.append(unbrokenWidth(label));
            label->setMinimumWidth(whole.last());
        }
        layout()->activate();
        int width = qMax(this->width(), layout()->totalMinimumSize().width());
        const QScreen* shown = screen();
        const int limit = shown ? qMin(shown->availableGeometry().width() - kFrameRoom, toolkitLimit(*shown)) : width;
        if (width > limit) {
            // Too wide for the screen: the widest lines give up the excess.
            const int widest = *std::max_element(whole.cbegin(), whole.cend());
            const int allowed = qMax(0, widest - (width - limit));
            for (int i = 0; i < labels.size(); ++i) {
                if (whole.at(i) > allowed) {
                    labels.at(i)->setWordWrap(true);
                    labels.at(i)->setMinimumWidth(allowed);
                }
            }
            layout()->activate();
            width = qMax(limit, layout()->totalMinimumSize().width());
        }
        const int height =
            layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalMinimumSize().height();
        // The box was placed for its old size: it keeps its centre, within the screen.
        const QPoint centre = geometry().center();
        setFixedSize(width, qMax(height, layout()->totalMinimumSize().height()));
        QRect placed(QPoint(0, 0), size());
        placed.moveCenter(centre);
        if (shown) {
            const QRect area = shown->availableGeometry();
            placed.moveLeft(qBound(area.left(), placed.left(), qMax(area.left(), area.right() + 1 - placed.width())));
            placed.moveTop(qBound(area.top(), placed.top(), qMax(area.top(), area.bottom() + 1 - placed.height())));
        }
        move(placed.topLeft());
    }
};

// Every alert names the application, never the binary: an empty title would show "vornai". Its
// title bar offers a close button only, which answers as Escape does.
void titled(QMessageBox& box)
{
    box.setWindowTitle(QStringLiteral(VORNAI_APP_NAME));
    requestTitleBar(&box, TitleButton::Close);
}

} // namespace

int MessageBoxAlertSink::showAlert(const AlertRequest& request)
{
    if (request.bringToFront && services().app)
        services().app->bringToFront();

    const QStringList captions = request.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : request.buttons;
    const int escape = request.escapeButton >= 0 && request.escapeButton < captions.size() ? request.escapeButton : 0;

    AlertBox box(request.parent);
    titled(box);
    box.setIcon(iconOf(request.icon));
    box.setText(forDisplay(request.message));
    box.setInformativeText(forDisplay(request.explanation));
    showPlain(box);

    // One role for all, so that the buttons keep the order they were given in. A destructive
    // choice goes to the far left, apart: every Linux button layout puts the reset role there,
    // before its stretch, and the stretch only counts while the buttons are not centred.
    const int destructive = request.destructiveButton < captions.size() ? request.destructiveButton : -1;
    QList<QPushButton*> buttons;
    for (int i = 0; i < captions.size(); ++i)
        buttons.append(
            box.addButton(captions.at(i), i == destructive ? QMessageBox::ResetRole : QMessageBox::ActionRole));
    if (destructive >= 0) {
        if (auto* row = box.findChild<QDialogButtonBox*>()) {
            row->setCenterButtons(false);
            // A narrow alert leaves the stretch no room: keep a clear gap after the button.
            auto* layout = qobject_cast<QBoxLayout*>(row->layout());
            if (layout && layout->count() > 0 && layout->itemAt(0)->widget() == buttons.at(destructive))
                layout->insertSpacing(1, kApartGap);
        }
    }
    box.setDefaultButton(buttons.first());
    box.setEscapeButton(buttons.at(escape));

    if (request.parent)
        box.setWindowModality(Qt::WindowModal);
    else
        box.setWindowModality(Qt::ApplicationModal);
    box.exec();

    const int pressed = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    // No button at all (the application is quitting): the answer Escape would have given.
    return pressed < 0 ? escape : pressed;
}

bool MessageBoxAlertSink::canBeAnswered() const
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void MessageBoxAlertSink::showMessage(const QString& text)
{
    // Nobody could close the box: the text is said on standard error, on one line, and nothing waits.
    if (!canBeAnswered()) {
        QStringList lines;
        for (const QString& line : forDisplay(text).split(u'\n')) {
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
        }
        sayOnStandardError(lines.join(u' '));
        return;
    }
    AlertBox box;
    titled(box);
    box.setIcon(QMessageBox::NoIcon);
    box.setText(forDisplay(text));
    showPlain(box);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace platform
