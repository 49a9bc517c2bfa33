#pragma once

#include "platform/AlertSink.h"

namespace platform {

// Alerts as Qt message boxes: modal, buttons in the given order with the first as the default one.
class MessageBoxAlertSink : public AlertSink {
public:
    int showAlert(const AlertRequest& request) override;
    // Where no box can be answered, the text is said on standard error instead.
    void showMessage(const QString& text) override;
    // False on a platform that shows no window (offscreen, minimal).
    bool canBeAnswered() const override;
};

} // namespace platform
