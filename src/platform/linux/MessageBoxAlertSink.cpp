#include "platform/linux/MessageBoxAlertSink.h"

#include "platform/DisplayText.h"
#include "platform/AppControl.h"
#include "platform/Services.h"

#include "vornai_version.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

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

// Every alert names the application, never the binary: an empty title would show "vornai".
void titled(QMessageBox& box)
{
    box.setWindowTitle(QStringLiteral(VORNAI_APP_NAME));
}

} // namespace

int MessageBoxAlertSink::showAlert(const AlertRequest& request)
{
    if (request.bringToFront && services().app)
        services().app->bringToFront();

    const QStringList captions = request.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : request.buttons;
    const int escape = request.escapeButton >= 0 && request.escapeButton < captions.size() ? request.escapeButton : 0;

    QMessageBox box(request.parent);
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
    if (answeredFromOutside)
        return true;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void MessageBoxAlertSink::showMessage(const QString& text)
{
    QMessageBox box;
    titled(box);
    box.setIcon(QMessageBox::NoIcon);
    box.setText(forDisplay(text));
    showPlain(box);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace platform
