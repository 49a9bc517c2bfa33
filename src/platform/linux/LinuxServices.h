#pragma once

#include "platform/Services.h"
#include "platform/linux/LinuxKeyState.h"
#include "platform/linux/LinuxSettingsStore.h"
#include "platform/linux/MessageBoxAlertSink.h"
#include "platform/linux/QProcessRunner.h"
#include "platform/linux/QtAppControl.h"
#include "platform/linux/QtScreens.h"
#include "platform/linux/X11WindowBackdrop.h"
#include "platform/linux/X11WindowSystem.h"

namespace platform {

// The Linux services of the foundation, owned together. main() makes one, lets each such set fill
// its slots, and installs the result:
//
//     platform::LinuxServices linux;
//     platform::Services set;
//     linux.install(set);            // further sets fill their own slots the same way
//     platform::ScopedServices installed(set);
//
// Needs a QApplication for the dialogs, keys and screens.
class LinuxServices {
public:
    LinuxServices() = default;
    explicit LinuxServices(const QString& settingsFile) : settings(settingsFile) {}
    LinuxServices(const LinuxServices&) = delete;
    LinuxServices& operator=(const LinuxServices&) = delete;

    // Fills settings, alerts, keys, processes, app, screens, backdrops and windows; leaves every other
    // slot as it is.
    void install(Services& target);

    LinuxSettingsStore settings;
    MessageBoxAlertSink alerts;
    LinuxKeyState keys;
    QProcessRunner processes;
    QtAppControl app;
    QtScreens screens;
    X11WindowBackdrop backdrops;
    X11WindowSystem windows;
};

} // namespace platform
