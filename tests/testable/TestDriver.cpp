/*
 * Lets end-to-end tests watch and drive the application through its standard streams. An
 * application-wide event filter sees each top-level window being shown and, one event-loop turn
 * later, writes it as a line "window {json}" built by describe. Command lines arrive on standard
 * input through a socket notifier; readCommands buffers the bytes into whole lines, and execute
 * acts on each line later from a zero timer. While the driver lives, the installed alert sink is
 * wrapped in AnsweredAlerts. That wrapper forwards every alert but reports that alerts can be
 * answered.
 */
#include "TestDriver.h"

#include "platform/Services.h"
#include "shell/MainMenuBar.h"
#include "ui/infowindow/InfoWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace {

// Flushed after every line, so a test reading the pipe sees each reply at once rather than when
// the buffer fills.
void writeLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Drops every mnemonic ampersand, so a button labelled "&Open" is reported and matched as "Open".
QString plainText(QString text)
{
    text.remove(u'&');
    return text;
}

} // namespace

TestDriver::TestDriver(QObject* parent) : QObject(parent)
{
    installedAlerts_ = platform::services().alerts;
    // With no alert sink installed, nothing is wrapped and alerts_ stays null.
    if (installedAlerts_) {
        alerts_ = std::make_unique<AnsweredAlerts>(installedAlerts_);
        platform::services().alerts = alerts_.get();
    }
    // The filter on qApp sees events for every object in the application, including windows
    // created after the driver.
    qApp->installEventFilter(this);
    notifier_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TestDriver::readCommands);
}

TestDriver::~TestDriver()
{
    // The original sink is put back only if the slot still holds the wrapper; a sink installed
    // since then is left in place.
    if (alerts_ && platform::services().alerts == alerts_.get())
        platform::services().alerts = installedAlerts_;
}

bool TestDriver::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Popups and tooltips are skipped, so menus and hover hints never produce "window" lines.
        if (widget && widget->isWindow() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip) {
            QPointer<QWidget> guarded(widget);
            // The report runs on the next loop turn, after the show has finished; the QPointer
            // drops a window deleted in between, and the visibility test drops one hidden again.
            QTimer::singleShot(0, this, [this, guarded] {
                if (guarded && guarded->isVisible())
                    report(guarded);
            });
        }
    }
    // Returning false means no event is ever consumed; the filter only watches.
    return false;
}

QByteArray TestDriver::describe(QWidget* window)
{
    QJsonObject object;
    object.insert(QStringLiteral("class"), QString::fromLatin1(window->metaObject()->className()));
    object.insert(QStringLiteral("name"), window->objectName());
    object.insert(QStringLiteral("title"), window->windowTitle());
    object.insert(QStringLiteral("modal"), window->isModal() || window->windowModality() != Qt::NonModal);
    object.insert(QStringLiteral("active"), window->isActiveWindow());

    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        object.insert(QStringLiteral("text"), box->text());
        object.insert(QStringLiteral("informativeText"), box->informativeText());
    }
    if (auto* info = qobject_cast<InfoWindow*>(window); info && info->theFileClass) {
        object.insert(QStringLiteral("file"), QString::fromUtf8(info->theFileClass->File.nativePath()));
        object.insert(QStringLiteral("mode"), qint64(info->theFileClass->InfoWindowMode));
        object.insert(QStringLiteral("showAlertIcon"), info->showAlertIcon);
        object.insert(QStringLiteral("created"), info->theFileClass->Determine_Created);
    }

    QJsonArray labels;
    // isVisibleTo judges visibility relative to the window, so labels in a hidden panel are left
    // out.
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisibleTo(window) && !label->text().isEmpty())
            labels.append(label->text());
    object.insert(QStringLiteral("labels"), labels);

    QJsonArray buttons;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window))
            continue;
        QJsonObject b;
        b.insert(QStringLiteral("name"), button->objectName());
        b.insert(QStringLiteral("text"), plainText(button->text()));
        b.insert(QStringLiteral("enabled"), button->isEnabled());
        buttons.append(b);
    }
    object.insert(QStringLiteral("buttons"), buttons);

    QJsonArray lists;
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(window) || !view->model())
            continue;
        QJsonArray rows;
        const QAbstractItemModel* model = view->model();
        // Only the model's top-level rows are listed, with cells joined by " | ": the cells
        // "Folder" and "24" give "Folder | 24".
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells.append(model->index(row, column).data().toString());
            rows.append(cells.join(QStringLiteral(" | ")));
        }
        QJsonObject list;
        list.insert(QStringLiteral("name"), view->objectName());
        list.insert(QStringLiteral("rows"), rows);
        lists.append(list);
    }
    object.insert(QStringLiteral("lists"), lists);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void TestDriver::report(QWidget* window)
{
    writeLine("window " + describe(window));
}

QWidget* TestDriver::frontWindow() const
{
    // The front window is the modal one if any, then the active one, else the last visible
    // top-level window; with none it is null.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    QWidget* last = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            last = window;
    return last;
}

void TestDriver::readCommands()
{
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // read gives 0 at end of input and -1 on error; the notifier is disabled so it stops firing
    // for a stream that will not deliver more.
    if (n <= 0) {
        notifier_->setEnabled(false);
        return;
    }
    // A line split across reads waits in pending_: "click O" followed by "K\n" runs "click OK".
    pending_.append(buffer, n);
    qsizetype end;
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(end).trimmed();
        pending_.remove(0, end + 1);
        if (!line.isEmpty())
            // Acting on a window may run a modal loop: never from inside the notifier.
            QTimer::singleShot(0, this, [this, line] { execute(line); });
    }
}

void TestDriver::execute(const QByteArray& line)
{
    const qsizetype space = line.indexOf(' ');
    const QByteArray verb = space < 0 ? line : line.left(space);
    // The verb runs up to the first space and the argument is the trimmed rest, so "click  OK"
    // gives verb "click" and argument "OK".
    const QString argument = space < 0 ? QString() : QString::fromUtf8(line.mid(space + 1)).trimmed();
    QWidget* window = frontWindow();

    if (verb == "dump") {
        // "shown", not "window": a listing is no window coming up.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                writeLine("shown " + describe(w));
        writeLine("dumped");
        return;
    }
    if (verb == "trigger") {
        QAction* action = MainMenuBar::instance()->item(argument);
        // The reply is written before the action is triggered, so the test gets it even if the
        // action opens a modal loop that holds the call.
        writeLine(action && action->isEnabled() ? "triggered" : "not-triggered");
        if (action && action->isEnabled())
            action->trigger();
        return;
    }
    if (verb == "throw") {
        // An error that escapes an event handler, as a fault in any window would raise it.
        throw std::runtime_error(argument.toStdString());
    }
    if (verb == "grab") {
        // grab NAME PATH: a picture of the visible window of that class or object name.
        const qsizetype split = argument.indexOf(u' ');
        // With no space, split is -1: both left and mid then return the whole argument, which
        // becomes the name and the path alike.
        const QString name = argument.left(split);
        const QString path = argument.mid(split + 1);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || (w->objectName() != name && QLatin1String(w->metaObject()->className()) != name))
                continue;
            // QWidget::grab renders the window into a pixmap, and save picks the image format from
            // the path's suffix.
            writeLine(w->grab().save(path) ? "grabbed" : "error not saved");
            return;
        }
        writeLine("error no window " + name.toUtf8());
        return;
    }
    // The commands above work without a front window; click and select below need one.
    if (!window) {
        writeLine("error no window");
        return;
    }
    if (verb == "click") {
        // The first visible, enabled button in findChildren order whose object name or plain text
        // equals the argument is clicked. The reply again comes first, since a click may open a
        // modal dialog.
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(window) || !button->isEnabled())
                continue;
            if (button->objectName() == argument || plainText(button->text()) == argument) {
                writeLine("clicked " + argument.toUtf8());
                button->click();
                return;
            }
        }
        writeLine("error no button " + argument.toUtf8());
        return;
    }
    if (verb == "select") {
        bool ok = false;
        // An argument that is not a number leaves ok false, so every view is skipped and the error
        // line is written.
        const int row = argument.toInt(&ok);
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
            if (!ok || !view->isVisibleTo(window) || !view->model() || row >= view->model()->rowCount())
                continue;
            view->setCurrentIndex(view->model()->index(row, 0));
            writeLine("selected " + argument.toUtf8());
            return;
        }
        writeLine("error no row " + argument.toUtf8());
        return;
    }
    writeLine("error unknown command " + verb);
}
