#pragma once

#include "platform/AlertSink.h"

namespace platform {

// Alerts as Qt message boxes: modal, buttons in the given order with the first as the default one.
class MessageBoxAlertSink : public AlertSink {
public:
    int showAlert(const AlertRequest& request) override;
    void showMessage(const QString& text) override;
    // False on a platform that shows no window (offscreen, minimal), unless answeredFromOutside.
    bool canBeAnswered() const override;

    // Someone drives the windows from outside (a test harness), whatever the platform.
    bool answeredFromOutside = false;
};

} // namespace platform
