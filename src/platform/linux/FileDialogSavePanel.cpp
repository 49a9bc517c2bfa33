#include "platform/linux/FileDialogSavePanel.h"

#include <QFileDialog>

namespace platform {

QString FileDialogSavePanel::chooseSavePath(const SaveRequest& request)
{
    // On the stack without a parent: a window that goes while the panel runs cannot take it along.
    QFileDialog dialog(nullptr);
    dialog.setObjectName(QStringLiteral("SavePanel"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!request.typeFilters.isEmpty())
        dialog.setNameFilters(request.typeFilters);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.startFolder.isEmpty())
        dialog.setDirectory(request.startFolder);
    dialog.selectFile(request.suggestedName);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace platform
