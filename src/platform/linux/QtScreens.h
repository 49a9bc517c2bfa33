#pragma once

#include "platform/Screens.h"

class QScreen;

namespace platform {

// The screens Qt knows, the primary one first.
class QtScreens : public Screens {
public:
    QList<ScreenInfo> screens() override;
    int screenOf(const QWidget* window) override;

private:
    static QList<QScreen*> ordered();
};

} // namespace platform
