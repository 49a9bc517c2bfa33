/*
 * Implements the in-memory fakes: each records what it was asked, answers from scripted lists or
 * fields, and may append to a shared event list so a test can check the order across fakes.
 * ScopedFakes installs its own members as the platform services for as long as it lives.
 */
#include "Fakes.h"

#include "platform/linux/LinuxSettingsStore.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <stdexcept>

namespace fakes {

void FakeSettingsStore::maybeThrow(const QString& key) const
{
    // An empty throwOnKey matches no key, so synchronize and removeDomain, which pass an empty
    // key, throw only with throwAlways.
    if (throwAlways || (!throwOnKey.isEmpty() && key == throwOnKey))
        throw std::runtime_error("settings store failure");
}

qint64 FakeSettingsStore::integerForKey(const QString& key)
{
    maybeThrow(key);
    // Stored text goes through the real store's parser, so text planted with setRaw reads back as
    // the real store would read it; a missing key hands the parser a null QString.
    return platform::LinuxSettingsStore::parseInteger(values.value(key));
}

bool FakeSettingsStore::boolForKey(const QString& key)
{
    maybeThrow(key);
    return platform::LinuxSettingsStore::parseBool(values.value(key));
}

QString FakeSettingsStore::stringForKey(const QString& key)
{
    maybeThrow(key);
    return values.value(key);
}

void FakeSettingsStore::setInteger(const QString& key, qint64 value)
{
    maybeThrow(key);
    values[key] = QString::number(value);
}

void FakeSettingsStore::setBool(const QString& key, bool value)
{
    maybeThrow(key);
    // Kept as the text the real store writes, so boolForKey parses it back through the same path
    // as planted text.
    values[key] = value ? QStringLiteral("true") : QStringLiteral("false");
}

void FakeSettingsStore::setString(const QString& key, const QString& value)
{
    maybeThrow(key);
    values[key] = value;
}

bool FakeSettingsStore::synchronize()
{
    maybeThrow(QString());
    ++synchronizeCount;
    return synchronizeResult;
}

void FakeSettingsStore::removeDomain()
{
    maybeThrow(QString());
    ++removeCount;
    values.clear();
}

int FakeAlertSink::showAlert(const platform::AlertRequest& request)
{
    alerts.append(request);
    if (events)
        events->append(QStringLiteral("alert"));
    if (onAlert)
        onAlert(request);
    // takeFirst consumes the scripted answer, so each alert gets the next one in turn.
    return answers.isEmpty() ? 0 : answers.takeFirst();
}

void FakeAlertSink::showMessage(const QString& text)
{
    messages.append(text);
    if (events)
        events->append(QStringLiteral("message"));
}

platform::ProcessResult FakeProcessRunner::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    calls.append(Call{program, arguments, timeoutMs});
    return results.isEmpty() ? platform::ProcessResult{} : results.takeFirst();
}

void FakeAppControl::requestQuit(int exitCode)
{
    quitRequests.append(exitCode);
    if (events)
        events->append(QStringLiteral("quit"));
    // The request is recorded and announced before throwing, so failing requests also show in
    // quitRequests and events; with throwFirst 2 the first two calls throw and the third returns
    // normally.
    if (quitRequests.size() <= throwFirst)
        throw std::runtime_error("quit request failed");
}

void FakeAppControl::bringToFront()
{
    ++bringToFrontCount;
    if (events)
        events->append(QStringLiteral("front"));
}

int FakeScreens::screenOf(const QWidget* window)
{
    return windowScreens.value(window, defaultScreen);
}

void FakeWindowBackdrop::setBackdrop(QWidget* window, const QImage& picture)
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    // Visibility is read from the native handle; a widget that was never shown has no handle and
    // counts as not shown.
    calls.append({window, picture, handle && handle->isVisible()});
}

void FakeWindowSystem::keepOffTaskBar(QWidget* window)
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    const bool mapped = handle && handle->isVisible();
    // Every call is recorded, including a null window, a mapped one or a repeat.
    keptOff.append({window, mapped});
    // A window already mapped keeps what it was mapped with.
    if (!window || mapped || keptOffTaskBar(window))
        return;
    skipStates_.append(window);
    // The filter watches for the program hiding the window, which drops its skip state again.
    window->installEventFilter(this);
}

bool FakeWindowSystem::keptOffTaskBar(const QWidget* window) const
{
    // The list holds QPointer<QWidget>, hence the cast to compare; a destroyed window's entry
    // turns null and no longer matches.
    return window && skipStates_.contains(const_cast<QWidget*>(window));
}

bool FakeWindowSystem::eventFilter(QObject* watched, QEvent* event)
{
    // Hidden by the program, the window is withdrawn; one iconified by the window manager is not.
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        // Dropping the filter with the state lets a later keepOffTaskBar on the hidden window
        // register it anew.
        skipStates_.removeAll(qobject_cast<QWidget*>(watched));
        watched->removeEventFilter(this);
    }
    // The event is never swallowed; the window still hides normally.
    return QObject::eventFilter(watched, event);
}

std::optional<QPoint> FakeWindowSystem::contentOrigin(const QWidget* window)
{
    if (!frameOffset || !window)
        return std::nullopt;
    // For example a widget whose origin is at global (100, 50) with frameOffset (0, 22) reports
    // (100, 72).
    return window->mapToGlobal(QPoint(0, 0)) + *frameOffset;
}

// The fakes are declared before installed_, so they exist when services() takes their addresses,
// and installed_, destroyed first, restores the previous set before they go.
ScopedFakes::ScopedFakes() : installed_(std::make_unique<platform::ScopedServices>(services()))
{
}

ScopedFakes::~ScopedFakes() = default;

platform::Services ScopedFakes::services() const
{
    platform::Services set;
    // The casts are needed because services() is const while Services holds non-const pointers;
    // they point at this object's members, so the set is valid only while it lives.
    set.settings = const_cast<FakeSettingsStore*>(&settings);
    set.alerts = const_cast<FakeAlertSink*>(&alerts);
    set.keys = const_cast<FakeKeyState*>(&keys);
    set.processes = const_cast<FakeProcessRunner*>(&processes);
    set.app = const_cast<FakeAppControl*>(&app);
    set.screens = const_cast<FakeScreens*>(&screens);
    set.backdrops = const_cast<FakeWindowBackdrop*>(&backdrops);
    set.windows = const_cast<FakeWindowSystem*>(&windows);
    return set;
}

} // namespace fakes
