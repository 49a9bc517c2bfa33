#pragma once

#include <QWidget>

// The preferences window: the opening rule and the read-size limit. One at a time, not modal;
// every change is stored in the preference values at once.
class PreferencesWindow : public QWidget {
    Q_OBJECT

public:
    // The open preferences window, or a new one when none is open (also after the user closed the
    // last one). Never null.
    static PreferencesWindow* instance();

    // Shows the window and brings it in front of the application's other windows; returns at once.
    void Show();

private:
    explicit PreferencesWindow(QWidget* parent = nullptr);
};
