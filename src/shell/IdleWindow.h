#pragma once

#include "foundation/FileRef.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;
class QMenuBar;
class QMimeData;

// The small window that holds the menu bar while the application runs without documents (there is
// no global menu bar here). Documents dropped on it are opened like documents handed to the
// application; closing it quits.
class IdleWindow : public QWidget {
    Q_OBJECT

public:
    using DropHandler = std::function<void(const QList<FileRef>&)>;
    explicit IdleWindow(DropHandler onDrop, QWidget* parent = nullptr);

    QMenuBar* menuBar() const { return bar_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static QList<FileRef> localFiles(const QMimeData* data);

    DropHandler onDrop_;
    QMenuBar* bar_ = nullptr;
};
