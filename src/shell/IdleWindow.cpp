/*
 * Builds the window shown while no document is open: the shared menu bar on top, then the
 * application icon beside a wrapped hint. It attaches the menu's actions so their shortcuts reach
 * this window. A drag is accepted only when it carries at least one local file. A drop hands those
 * files, as FileRefs in the file system's encoding, to the handler given at construction. Closing
 * the window quits the application.
 */
#include "shell/IdleWindow.h"

#include "foundation/Globals.h"
#include "shell/MainMenuBar.h"
#include "shell/ShellTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

#include "vornai_version.h"

IdleWindow::IdleWindow(DropHandler onDrop, QWidget* parent) : QWidget(parent, Qt::Window), onDrop_(std::move(onDrop))
{
    setObjectName(QStringLiteral("IdleWindow"));
    setWindowTitle(QStringLiteral(VORNAI_APP_NAME));
    setAcceptDrops(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar is new for this window, but it holds the same shared QMenu objects that every other
    // bar holds.
    bar_ = MainMenuBar::instance()->makeMenuBar(this);
    layout->setMenuBar(bar_);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(20, 20, 20, 20);
    body->setSpacing(16);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    body->addWidget(icon);
    auto* hint = new QLabel(ShellTexts::idleHint(), this);
    hint->setObjectName(QStringLiteral("IdleHint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    body->addWidget(hint, 1);
    layout->addLayout(body);

    // Adds the menu's actions to this window so that their shortcuts work here.
    MainMenuBar::instance()->attachTo(this);
    resize(440, 150);
}

QList<FileRef> IdleWindow::localFiles(const QMimeData* data)
{
    QList<FileRef> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(FileRef(QFile::encodeName(url.toLocalFile())));
    return files;
}

void IdleWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Uses the same test the drop uses, so a drag of only non-local URLs is never offered an
    // accept.
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void IdleWindow::dropEvent(QDropEvent* event)
{
    const QList<FileRef> files = localFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    if (onDrop_)
        onDrop_(files);
}

// With no global menu bar this window is the application: closing it quits.
void IdleWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    Globals::AppQuit();
}
