#pragma once

#include <QDialog>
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

private:
    AboutPanel(const QString& version, qint64 buildNumber, const QString& longVersion);

    QLabel* version_ = nullptr;
    QLabel* rights_ = nullptr;
};
