#include "platform/linux/FileDialogSavePanel.h"

#include <QFileDialog>
#include <QPointer>

namespace platform {

QString FileDialogSavePanel::chooseSavePath(const SaveRequest& request)
{
    // A child of the window it belongs to: the window manager keeps it over that window and hands
    // that window the keyboard when it closes. A window that goes while the panel runs takes the
    // panel along, which ends the panel's loop as a cancel.
    QPointer<QFileDialog> dialog = new QFileDialog(request.parent);
    dialog->setObjectName(QStringLiteral("SavePanel"));
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (!request.typeFilters.isEmpty())
        dialog->setNameFilters(request.typeFilters);
    if (!request.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(request.defaultSuffix);
    if (!request.startFolder.isEmpty())
        dialog->setDirectory(request.startFolder);
    dialog->selectFile(request.suggestedName);
    const QPointer<QWidget> owner = request.parent;
    const int result = dialog->exec();
    if (!dialog)
        return QString();
    const QStringList files = dialog->selectedFiles();
    delete dialog.data();
    // A window manager may hand the focus to no window, or to another one, as the panel goes: the
    // window it belongs to takes it back, and with it its focus widget.
    if (owner && owner->isVisible())
        owner->window()->activateWindow();
    if (result != QDialog::Accepted || files.isEmpty())
        return QString();
    return files.first();
}

} // namespace platform
