#pragma once

#include <QDialog>
#include <QFont>
#include <QString>

class QLabel;

// The About panel: the application's icon, name, version with build number, and its long version
// text as the rights line. One at a time, not modal.
class AboutPanel : public QDialog {
    Q_OBJECT

public:
    // Shows the panel (a new one, or the open one brought to the front) and returns it.
    static AboutPanel* showPanel(const QString& title, const QString& version, qint64 buildNumber,
                                 const QString& longVersion);
    // The panel that is open, null when none is.
    static AboutPanel* current();

    QString versionText() const;
    QString rightsText() const;

    // The face of the panel's heading; window managers draw titles in about this one.
    static QFont titleFont();

private:
    AboutPanel(const QString& version, qint64 buildNumber, const QString& longVersion);
    // Widens the panel to its title.
    void fitTitle();

    QLabel* name_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* rights_ = nullptr;
};
