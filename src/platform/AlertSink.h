#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace platform {

enum class AlertIcon { Caution, Note, Stop };

struct AlertRequest {
    AlertIcon icon = AlertIcon::Caution;
    QString message;     // the bold main text
    QString explanation; // the smaller text below it
    // Buttons from the default (action) button on; the first is the default one.
    QStringList buttons{QStringLiteral("OK")};
    // The button that Escape or closing the dialog stands for.
    int escapeButton = 0;
    // A button for a choice that cannot be taken back, set apart from the others; -1: none.
    int destructiveButton = -1;
    // Shown attached to this window when given, application-modal otherwise.
    QWidget* parent = nullptr;
    // Bring the application to the front before showing it.
    bool bringToFront = true;
};

// Modal message dialogs. Everything the application says in a dialog goes through here, so that
// tests can read and answer it.
class AlertSink {
public:
    virtual ~AlertSink() = default;

    // Blocks until the user answers; returns the index of the button pressed.
    virtual int showAlert(const AlertRequest& request) = 0;
    // A plain message box with one button, without bringing the application to the front
    // (regular-expression and XMP toolkit errors).
    virtual void showMessage(const QString& text) = 0;
    // Whether anyone can answer an alert: without a window system (offscreen) nobody can, and an
    // alert would wait for ever. What must be said anyway then goes to standard error.
    virtual bool canBeAnswered() const { return true; }
};

} // namespace platform
