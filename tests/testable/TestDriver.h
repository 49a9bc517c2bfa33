#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

// The end-to-end tests' hands and eyes inside vornai-testable (never in the product): every window
// that is shown is described on standard output as one line "window {json}", and lines read from
// standard input act on the front window the way a user would ("click NAME", "select ROW",
// "trigger ITEM", "grab WINDOW FILE", "throw TEXT", "dump").
class TestDriver : public QObject {
    Q_OBJECT

public:
    explicit TestDriver(QObject* parent = nullptr);

    // One window as a line of JSON.
    static QByteArray describe(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readCommands();
    void execute(const QByteArray& line);
    void report(QWidget* window);
    QWidget* frontWindow() const;

    QSocketNotifier* notifier_ = nullptr;
    QByteArray pending_;
};
