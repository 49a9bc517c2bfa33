// Export of the evidence list as a text file next to the document, and the copy to the clipboard.

#include "analysis/Evidence.h"
#include "foundation/AlertRouting.h"
#include "foundation/Localized.h"
#include "platform/ExtendedAttributes.h"
#include "platform/FileSystem.h"
#include "platform/SavePanel.h"
#include "platform/Services.h"
#include "ui/moreinfo/MoreInfoSheet.h"
#include "ui/moreinfo/SettingButton.h"
#include "ui/widgets/myListBox.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSaveFile>
#include <QPointer>

#include <stdexcept>

namespace {

// The encoding mark text editors read: the character set's name and its Core Foundation number.
constexpr char kEncodingAttribute[] = "com.apple.TextEncoding";
constexpr char kEncodingValue[] = "utf-8;134217984";

// Told as every alert is: on the sheet where someone can answer it, on standard error in any case.
void showExportAlert(const QString& message, const QString& explanation, QWidget* sheet)
{
    AlertRouting::Showing showing;
    showing.parent = sheet;
    AlertRouting::tell({message, explanation}, showing);
}

} // namespace

void MoreInfoSheet::SettingButton1_Action(int, int)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("SettingMenu"));
    QAction* exportItem = menu.addAction(LocalizedMI::kExport());
    exportItem->setData(1);
    exportItem->setEnabled(isListuped);
    QAction* copyItem = menu.addAction(LocalizedMI::kCopyToClipboard());
    copyItem->setData(2);
    copyItem->setEnabled(isListuped);

    // The menu's top left sits under the button's bottom edge, 6 points left of it.
    const QPoint at = settingButton1_->mapToGlobal(QPoint(-6, settingButton1_->height()));
    QPointer<MoreInfoSheet> alive(this);
    QAction* chosen = menu.exec(at);
    if (!alive || !chosen)
        return;
    if (chosen->data().toInt() == 1)
        ExportList();
    else if (chosen->data().toInt() == 2)
        ToClipboard();
}

QString MoreInfoSheet::getListText() const
{
    // Built from what the sheet shows, in the analysis's export format.
    const int count = listbox1_->ListCount();
    QList<Evidence::Row> rows;
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows.append(Evidence::Row{listbox1_->cell(row, 0), listbox1_->cell(row, 1)});
    return Evidence::exportText(rows, labelCreated_->text(), labelSaved_->text());
}

QString MoreInfoSheet::ShowSavePanel(const QString& name, const FileRef& folder)
{
    platform::SavePanel* panel = platform::services().savePanel;
    if (!panel)
        throw std::logic_error("no save panel is installed");
    platform::SaveRequest request;
    request.suggestedName = name;
    request.startFolder = (!folder.isNull() && folder.isDirectory()) ? folder.path() : QString();
    request.typeFilters = {LocalizedMI::kSaveFilter_Text() + QStringLiteral(" (*.txt *.TXT)"),
                           LocalizedMI::kSaveFilter_AllFiles() + QStringLiteral(" (*)")};
    request.defaultSuffix = QStringLiteral("txt");
    request.parent = this;
    return panel->chooseSavePath(request);
}

void MoreInfoSheet::ExportList()
{
    const QString text = getListText();
    const QString name = listbox1_->cell(0, 1) + QStringLiteral("_FileInfo.txt");
    const FileRef folder = myItem.parent();
    QPointer<MoreInfoSheet> alive(this);
    const QString chosen = ShowSavePanel(name, folder);
    if (!alive || chosen.isEmpty())
        return;

    const QByteArray target = QFile::encodeName(chosen);
    // The application reads documents, it never changes them.
    if (!myItem.isNull() && platform::FileSystem::sameFile(target, myItem.nativePath())) {
        showExportAlert(LocalizedMI::kMassage_NotOverDocument(), chosen, this);
        return;
    }

    // Written whole or not at all: a failed write leaves no partial file and an older file intact.
    // Only in a folder that takes no new file is a file that may be written replaced in place.
    QSaveFile file(chosen);
    file.setDirectWriteFallback(true);
    const QByteArray bytes = text.toUtf8();
    bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    if (written)
        written = file.commit();
    else
        file.cancelWriting();
    if (!written) {
        showExportAlert(LocalizedMI::kMassage_ExportFailed(), chosen + QStringLiteral("\n") + file.errorString(), this);
        return;
    }

    // Only a hint for editors: a file system without user attributes just goes without it.
    platform::systemAttributes().write(target, kEncodingAttribute, QByteArray(kEncodingValue));
}

void MoreInfoSheet::ToClipboard()
{
    QGuiApplication::clipboard()->setText(getListText(), QClipboard::Clipboard);
}
