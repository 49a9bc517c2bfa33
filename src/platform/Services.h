#pragma once

namespace platform {

class SettingsStore;
class AlertSink;
class KeyState;
class ProcessRunner;
class AppControl;
class Screens;
class Paths;
class ProcessTable;
class Launcher;
class BundleQuitter;
class IconLoader;
class DocumentSource;
class SavePanel;
class WindowBackdrop;
class WindowSystem;

// The operating-system services, chosen once in main() and replaced by fakes in tests.
// Nothing here is owned: whoever installs a service keeps it alive while it is installed.
struct Services {
    SettingsStore* settings = nullptr;
    AlertSink* alerts = nullptr;
    KeyState* keys = nullptr;
    ProcessRunner* processes = nullptr;
    AppControl* app = nullptr;
    Screens* screens = nullptr;
    Paths* paths = nullptr;
    ProcessTable* processTable = nullptr;
    Launcher* launcher = nullptr;
    BundleQuitter* bundleQuitter = nullptr;
    IconLoader* icons = nullptr;
    // Where a re-detection reads its document. An analysis takes it when it starts and keeps it to
    // its end, so the source must outlive every analysis that was started with it.
    DocumentSource* documents = nullptr;
    SavePanel* savePanel = nullptr;
    WindowBackdrop* backdrops = nullptr;
    WindowSystem* windows = nullptr;
};

Services& services();

// Installs a set of services for the lifetime of the object and restores the previous set after.
class ScopedServices {
public:
    explicit ScopedServices(const Services& replacement);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services saved_;
};

} // namespace platform
