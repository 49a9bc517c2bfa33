// The list of the installed versions allowed to open the document, and the Open and Quit buttons
// its selection sets.

#include "analysis/FileInfo.h"
#include "catalogue/IllustratorApp.h"
#include "catalogue/PhotoshopApp.h"
#include "catalogue/VersionChoice.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "ui/infowindow/InfoWindow.h"
#include "ui/infowindow/InfoWindowParts.h"
#include "ui/widgets/ReturnKeyButtons.h"
#include "ui/widgets/WidgetHelpers.h"
#include "ui/widgets/myListBox.h"

#include <QApplication>
#include <QPushButton>

using InfoWindowParts::isPhotoshop;
using WidgetHelpers::pixelFont;

namespace {

// Text colour of a row whose version may not open the document; Listbox1_CellTextPaint uses it
// only for rows that are not selected.
const QColor kNotOpenableGrey(153, 153, 153);

} // namespace

// Column 1 holds the version and column 2 the status, and both are centred; column 0, the
// application's folder name, keeps the list's default alignment.
void InfoWindow::Listbox1_Open()
{
    Listbox1->setColumnAlignment(1, Qt::AlignCenter);
    Listbox1->setColumnAlignment(2, Qt::AlignCenter);
}

// Refills the list after a preference changes which rows may open. The Illustrator test comes
// first, so a record of neither kind leaves the list as it is.
void InfoWindow::refillListForKind()
{
    if (!theFileClass)
        return;
    if (theFileClass->IsIllustratorFile)
        setListAppALLIllustrator(theFileClass->Determine_Created);
    else if (isPhotoshop(*theFileClass))
        setListAppALLPhotoshop();
}

void InfoWindow::setListAppALLIllustrator(const QString& created)
{
    // The rows are cleared before any early return, so a missing record or an empty catalogue
    // leaves an empty list rather than the rows of an earlier fill.
    Listbox1->deleteAllRows();
    if (!theFileClass || !theFileClass->IsIllustratorFile)
        return;
    // The lowest version is read before the catalogue is refreshed. An empty string is passed when
    // there is none.
    const IllustratorApp::AppClassPtr lowest = IllustratorApp::getMinimumVerAppClass();
    IllustratorApp::getAppALLRefresh();
    if (IllustratorApp::AppClassALL.isEmpty())
        return;

    // VersionChoice decides which rows appear, the status text of each, whether each may open and
    // which row to select. The options are read from the preferences at the moment of this call.
    const VersionChoice::Rows<VersionChoice::IllustratorRow> list =
        VersionChoice::illustratorRows(created, theFileClass->Determine_Saved, IllustratorApp::AppClassALL,
                                       lowest ? lowest->version : QString(), VersionChoice::Options::fromPreferences());
    for (const VersionChoice::IllustratorRow& entry : list.rows) {
        const IllustratorApp::AppClassPtr& app = entry.app;
        // Each row has two cell tags. Column 0 holds the application record, read back by Open and
        // Quit. Column 1 says whether the row may open; painting and Listbox1_Change read it.
        const int row = Listbox1->addRow({app->appPackege.parent().name(), app->version, entry.status});
        Listbox1->setRowPicture(row, app->icon);
        Listbox1->setCellTag(row, 0, QVariant::fromValue(app));
        Listbox1->setCellTag(row, 1, entry.openable);
    }
    // The row VersionChoice picked is selected, or -1 for none, and the list scrolls back to the
    // top.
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
        // Every Photoshop row counts as openable; no version rule applies to them.
        Listbox1->setCellTag(row, 1, true);
    }
    Listbox1->setListIndex(list.selected);
    Listbox1->setScrollPosition(0);
}

// Greys a row that may not open, unless it is the selected row. The return value is false in every
// case.
bool InfoWindow::Listbox1_CellTextPaint(int row, QColor& textColour)
{
    if (row != Listbox1->listIndex() && !Listbox1->cellTag(row, 1).toBool())
        textColour = kNotOpenableGrey;
    return false;
}

void InfoWindow::Listbox1_Change()
{
    // The selection stays empty when no row is selected; the buttons then keep the plain state.
    std::optional<VersionChoice::Selection> selection;
    const int row = Listbox1->listIndex();
    if (row != -1) {
        selection = VersionChoice::Selection{};
        selection->openable = Listbox1->cellTag(row, 1).toBool();
        selection->status = Listbox1->cell(row, 2);
        // For an Illustrator record the version name comes from the version text in column 1. For
        // any other record it comes from the Photoshop application record tagged in column 0.
        if (theFileClass && theFileClass->IsIllustratorFile)
            selection->versionName = FileInfo::VersionName(Listbox1->cell(row, 1));
        else
            selection->versionName =
                PhotoshopApp::getAppName(Listbox1->cellTag(row, 0).value<PhotoshopApp::AppClassPtr>());
    }
    const bool ja = LocalizedCatalogue::isJapanese();
    // Applies a font, an enabled state and a caption to each of Open and Quit. A pixel size of 0
    // or less means the application font. For the Return key, Quit wins over Open when both are
    // marked default, and neither marked leaves no default.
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
    // With no row selected, the buttons end in the plain state.
    if (!selection)
        return;
    show(VersionChoice::buttonsFor(selection, ja, forPlefs::pActivateTheQuitButton));
    update();
}
