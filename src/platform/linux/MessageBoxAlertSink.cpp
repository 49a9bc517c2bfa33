#include "platform/linux/MessageBoxAlertSink.h"

#include "foundation/TextHelpers.h"
#include "platform/AppControl.h"
#include "platform/Services.h"

#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

namespace {

QMessageBox::Icon iconOf(AlertIcon icon)
{
    switch (icon) {
    case AlertIcon::Note:
        return QMessageBox::Information;
    case AlertIcon::Stop:
        return QMessageBox::Critical;
    case AlertIcon::Caution:
        break;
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

} // namespace

int MessageBoxAlertSink::showAlert(const AlertRequest& request)
{
    if (request.bringToFront && services().app)
        services().app->bringToFront();

    const QStringList captions = request.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : request.buttons;
    const int escape = request.escapeButton >= 0 && request.escapeButton < captions.size() ? request.escapeButton : 0;

    QMessageBox box(request.parent);
    box.setIcon(iconOf(request.icon));
    box.setText(TextHelpers::forDisplay(request.message));
    box.setInformativeText(TextHelpers::forDisplay(request.explanation));
    showPlain(box);

    // One role for all, so that the buttons keep the order they were given in.
    QList<QPushButton*> buttons;
    for (const QString& caption : captions)
        buttons.append(box.addButton(caption, QMessageBox::ActionRole));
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

void MessageBoxAlertSink::showMessage(const QString& text)
{
    QMessageBox box;
    box.setIcon(QMessageBox::NoIcon);
    box.setText(TextHelpers::forDisplay(text));
    showPlain(box);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace platform
