#pragma once

#include "analysis/FileClass.h"

#include <QColor>
#include <QDialog>
#include <QString>
#include <functional>

// The modal window that shows one document the application did not open by itself: its versions,
// the notification bubble and the installed versions allowed to open it. The shell makes one per
// document: construct (the layout is built and the opening work runs), set theFileClass and
// showAlertIcon, SetView(false), then ShowModal(), which returns once the window has closed.
class InfoWindow : public QDialog {
    Q_OBJECT

public:
    explicit InfoWindow(QWidget* parent = nullptr);
    ~InfoWindow() override;

    FileClassPtr theFileClass;     // the document shown; the more-info sheet may replace it
    bool showAlertIcon = true;     // whether SetView may badge the document icon
    bool isSmoothShowOption = true;

    // false: first fill, with layout; true: refresh after the more-info sheet handed a record back.
    void SetView(bool refresh);
    // Runs the window modally; returns when it has closed.
    void ShowModal();

    // The notification bubble for the record's mode; closed before the more-info sheet opens and
    // shown again when it closes.
    void runAttachedWindow();
    void closeAttachedWindow();

    void setListAppALLIllustrator(const QString& createdVersion);
    void setListAppALLPhotoshop();
    void showAttachedWindow(const QString& text, const QColor& colour);

    // What the "more info" button does. The more-info sheet installs itself here (the shell does
    // it at start-up); with nothing installed the button does nothing.
    using MoreInfoOpener = std::function<void(InfoWindow& window)>;
    static void setMoreInfoOpener(MoreInfoOpener opener);
};
