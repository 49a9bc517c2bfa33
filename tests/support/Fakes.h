#pragma once

#include "platform/AlertSink.h"
#include "platform/AppControl.h"
#include "platform/KeyState.h"
#include "platform/ProcessRunner.h"
#include "platform/Screens.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/WindowBackdrop.h"
#include "platform/WindowSystem.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// In-memory stand-ins for the operating-system services, for tests.
namespace fakes {

// Keys and values in memory. Values are kept as the text a hand-edited store would hold, so that a
// test can plant anything with setRaw; they read back the way the real store reads them.
class FakeSettingsStore : public platform::SettingsStore {
public:
    qint64 integerForKey(const QString& key) override;
    bool boolForKey(const QString& key) override;
    QString stringForKey(const QString& key) override;
    void setInteger(const QString& key, qint64 value) override;
    void setBool(const QString& key, bool value) override;
    void setString(const QString& key, const QString& value) override;
    bool synchronize() override;
    void removeDomain() override;
    Failure refusal() const override { return {refused, refused == Cause::None ? QString() : location(), QString()}; }
    QString location() const override { return QStringLiteral("/config/app.vornai.VornAi.conf"); }
    Failure lastSave() const override { return synchronizeResult ? Failure() : failedSave; }

    void setRaw(const QString& key, const QString& text) { values[key] = text; }
    bool contains(const QString& key) const { return values.contains(key); }

    QHash<QString, QString> values;
    int synchronizeCount = 0;
    int removeCount = 0;
    // A store refused at start (it then still keeps values in memory, as the real one does).
    Cause refused = Cause::None;
    bool synchronizeResult = true;
    // What lastSave() answers after a synchronize() that fails.
    Failure failedSave{Cause::NoPermission, QString(), QString()};
    // Every read or write of this key throws std::runtime_error (a failing store).
    QString throwOnKey;
    // Every call throws std::runtime_error.
    bool throwAlways = false;

private:
    void maybeThrow(const QString& key) const;
};

// Records every alert and message; answers with scripted button indexes (0, the default button,
// once the script is used up).
class FakeAlertSink : public platform::AlertSink {
public:
    int showAlert(const platform::AlertRequest& request) override;
    void showMessage(const QString& text) override;
    bool canBeAnswered() const override { return answerable; }

    QList<platform::AlertRequest> alerts;
    QStringList messages;
    QList<int> answers;
    // False: as where no window can be seen (offscreen).
    bool answerable = true;
    // Called while an alert is "shown", before it answers (to act as if the user did something).
    std::function<void(const platform::AlertRequest&)> onAlert;
    // When set, "alert" and "message" are appended here, to check the order against FakeAppControl.
    QStringList* events = nullptr;
};

class FakeKeyState : public platform::KeyState {
public:
    bool commandDown() override { return command; }
    bool optionDown() override { return option; }
    bool command = false;
    bool option = false;
};

// Scripted results, handed out in order (a default ProcessResult with started=false once used up);
// records every call.
class FakeProcessRunner : public platform::ProcessRunner {
public:
    struct Call {
        QString program;
        QStringList arguments;
        int timeoutMs = 0;
    };
    platform::ProcessResult run(const QString& program, const QStringList& arguments, int timeoutMs) override;

    QList<platform::ProcessResult> results;
    QList<Call> calls;
};

// Records quit requests and bring-to-front calls; the first throwFirst quit requests throw.
class FakeAppControl : public platform::AppControl {
public:
    void requestQuit(int exitCode) override;
    void bringToFront() override;

    QList<int> quitRequests; // every request, the failing ones too
    int throwFirst = 0;
    int bringToFrontCount = 0;
    // When set, "quit" and "front" are appended here (see FakeAlertSink::events).
    QStringList* events = nullptr;
};

class FakeScreens : public platform::Screens {
public:
    QList<platform::ScreenInfo> screens() override { return list; }
    int screenOf(const QWidget* window) override;

    QList<platform::ScreenInfo> list{{QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)}};
    // The screen each window is on; windows not listed are on defaultScreen (-1: none).
    QHash<const QWidget*, int> windowScreens;
    int defaultScreen = 0;
};

// Records every picture handed over, with whether its window was already on screen (mapped) then.
class FakeWindowBackdrop : public platform::WindowBackdrop {
public:
    struct Call {
        const QWidget* window = nullptr;
        QImage picture;
        bool windowWasShown = false;
    };
    void setBackdrop(QWidget* window, const QImage& picture) override;

    QList<Call> calls;
};

// Records the windows kept off the task bar; places a window's contents where the window manager
// would have put them.
// Holds each window's skip states as a window manager does: taken from a window as it is mapped,
// forgotten when it is withdrawn (hidden).
class FakeWindowSystem : public QObject, public platform::WindowSystem {
public:
    struct KeptOff {
        const QWidget* window = nullptr;
        bool windowWasShown = false;
    };
    void keepOffTaskBar(QWidget* window) override;
    // Whether the window, as it is now, has no task-bar or pager entry of its own: it was told so
    // while it was not mapped and has not been hidden since.
    bool keptOffTaskBar(const QWidget* window) const;
    // The toolkit's own position moved by frameOffset; none while frameOffset is none (the window
    // manager and the toolkit agree).
    std::optional<QPoint> contentOrigin(const QWidget* window) override;
    // Records the title-bar buttons each window asked for (the last request of each).
    void requestTitleBar(QWidget* window, platform::TitleButtons buttons) override { titleBars[window] = buttons; }

    QList<KeptOff> keptOff;
    std::optional<QPoint> frameOffset;
    QHash<const QWidget*, platform::TitleButtons> titleBars;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> skipStates_;
};

// A full set of fakes, installed for the lifetime of the object (the previous set comes back after).
class ScopedFakes {
public:
    ScopedFakes();
    ~ScopedFakes();
    ScopedFakes(const ScopedFakes&) = delete;
    ScopedFakes& operator=(const ScopedFakes&) = delete;

    FakeSettingsStore settings;
    FakeAlertSink alerts;
    FakeKeyState keys;
    FakeProcessRunner processes;
    FakeAppControl app;
    FakeScreens screens;
    FakeWindowBackdrop backdrops;
    FakeWindowSystem windows;

    // The set as installed, for tests that add more services of their own (then reinstall with
    // platform::ScopedServices).
    platform::Services services() const;

private:
    std::unique_ptr<platform::ScopedServices> installed_;
};

} // namespace fakes
