#pragma once

#include "platform/AlertSink.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QSocketNotifier;

// The application's alerts, answered by the test driver: they can be, whatever the platform.
class AnsweredAlerts : public platform::AlertSink {
public:
    explicit AnsweredAlerts(platform::AlertSink* shown) : shown_(shown) {}
    int showAlert(const platform::AlertRequest& request) override { return shown_->showAlert(request); }
    void showMessage(const QString& text) override { shown_->showMessage(text); }
    bool canBeAnswered() const override { return true; }

private:
    platform::AlertSink* shown_;
};

// The end-to-end tests' hands and eyes inside vornai-testable (never in the product): every window
// that is shown is described on standard output as one line "window {json}", and lines read from
// standard input act on the front window the way a user would ("click NAME", "select ROW",
// "trigger ITEM", "grab WINDOW FILE", "throw TEXT"); "dump" lists the windows on screen, one line
// "shown {json}" each, then "dumped".
class TestDriver : public QObject {
    Q_OBJECT

public:
    // Takes the alerts of the installed services over until it goes.
    explicit TestDriver(QObject* parent = nullptr);
    ~TestDriver() override;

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
    platform::AlertSink* installedAlerts_ = nullptr;
    std::unique_ptr<AnsweredAlerts> alerts_;
};
