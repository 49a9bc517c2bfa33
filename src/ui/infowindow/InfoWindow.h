#pragma once

#include "analysis/FileClass.h"
#include "catalogue/QuitWait.h"
#include "foundation/FileRef.h"
#include "ui/widgets/EdgeLocks.h"
#include "ui/widgets/FocusReturn.h"

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPropertyAnimation;
class QPushButton;
class QTimer;
class QToolButton;
class myListBox;
class NotificationBubble;
class ProgressWheel;
class ReturnKeyButtons;

// How fast the window's own timed steps run. The defaults are the application's; a caller that has
// no user to show them to (a test) may make them shorter.
struct InfoWindowTiming {
    int quitWaitStepMs = QuitWait::kStepMs; // between two looks at a version asked to quit
    int optionAnimationMs = 200;            // opening or closing the options panel; 0 resizes at once
};

// The modal window that shows one document the application did not open by itself: its versions,
// the notification bubble and the installed versions allowed to open it. The shell makes one per
// document: construct (the layout is built and the opening work runs), set theFileClass and
// showAlertIcon, SetView(false), then ShowModal(), which returns once the window has closed.
//
// Every control carries its name as objectName: Listbox1, OpenButton, CancelButton, Canvas1,
// Canvas2, LabelFileName, LabelCreated, Separator2, Label1, MoreButton, QuitButton, ProgressWheel1,
// Separator1, CheckBox1, CheckBox2, CheckBox3, SettingTriangle, Label2, LabelSaved. The bubble is a
// top-level tool window named "InfoBubble".
class InfoWindow : public QDialog {
    Q_OBJECT

public:
    explicit InfoWindow(QWidget* parent = nullptr, const InfoWindowTiming& timing = {});
    ~InfoWindow() override;

    FileClassPtr theFileClass; // the document shown; the more-info sheet may replace it
    bool showAlertIcon = true; // whether SetView may badge the document icon
    bool isSmoothShowOption = true;

    // false: first fill, with layout; true: refresh after the more-info sheet handed a record back.
    // Throws std::logic_error without a record.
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

    // The bubble while one is shown, else null.
    NotificationBubble* attachedWindow() const;
    // True while the window waits for a version it asked to quit; its controls are disabled then.
    bool isWaitingForQuit() const;
    // True while the options panel opens or closes with an animation.
    bool isAnimatingOption() const;

    // However the window closes, its width is stored and its bubble goes. reject() is Cancel (Escape,
    // a close by the window manager), held off while a version is being quit.
    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class MixedAnswer { Stay, Ignore, Quit };

    void buildControls();
    void Event_Open();
    void Event_Close();
    void Listbox1_Open();
    void setContentSize(int width, int height);
    void centreOnMainScreen();
    void placeBubble();
    // Shows the bubble once the window is on screen (mapped by the window manager), above it.
    void showBubbleWhenExposed();

    // Part of the view and the options panel.
    void ShowOption(bool show, bool smooth);
    QList<QWidget*> bottomLockedControls() const;
    QList<QWidget*> optionPanelControls() const;
    void finishShowOption(bool show);
    void CheckBox1_Action();
    void CheckBox2_Action();
    void CheckBox3_Action();
    void SettingTriangle_Action();
    void refillListForKind();

    // The list.
    bool Listbox1_CellTextPaint(int row, QColor& textColour);
    void Listbox1_Change();

    // Opening, quitting and cancelling.
    void Listbox1_DoubleClick();
    void OpenButton_Action();
    void CancelButton_Action();
    void QuitButton_Action();
    void MoreButton_Action();
    void OpenFile(int row);
    MixedAnswer ShowAlertIMixed();
    void QuitAppStartAi();
    void QuitAppStartPs();
    // Quits the bundle's application and waits for it. then(true): nothing was asked to quit;
    // then(false): a quit was asked, the wait is over and the list refilled.
    void QuitApp(const FileRef& bundle, std::function<void(bool)> then);
    void quitWaitStep();
    void finishQuitWait();
    void setWaiting(bool waiting);
    void showOpenFailure(const QString& application, const QString& reason);
    void closeWindow(int result);

    // Controls, in creation order.
    myListBox* Listbox1 = nullptr;
    QPushButton* OpenButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* Canvas1 = nullptr;
    QLabel* Canvas2 = nullptr;
    QLabel* LabelFileName = nullptr;
    QLabel* LabelCreated = nullptr;
    QFrame* Separator2 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* MoreButton = nullptr;
    QPushButton* QuitButton = nullptr;
    ProgressWheel* ProgressWheel1 = nullptr;
    QFrame* Separator1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QToolButton* SettingTriangle = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* LabelSaved = nullptr;

    EdgeLocks locks_;
    ReturnKeyButtons* returnKey_ = nullptr;
    QPointer<NotificationBubble> m;
    QPointer<QPropertyAnimation> optionAnimation_;

    // The quit of a version and the wait for it, stepped by quitTimer_.
    struct PendingQuit {
        FileRef bundle;
        std::function<void(bool)> then;
    };
    QTimer* quitTimer_ = nullptr;
    InfoWindowTiming timing_;
    QuitWait quitWait_;
    PendingQuit pendingQuit_;
    bool waiting_ = false;
    FocusReturn focusReturn_{this}; // where the keyboard was as the wait began
};
