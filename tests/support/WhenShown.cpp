#include "WhenShown.h"

#include <QTest>

#include <utility>

WhenShown::WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act, int timeoutMs)
    : find_(std::move(find)),
      act_(std::move(act)),
      timeoutMs_(timeoutMs)
{
    clock_.start();
    QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
    poll_.start(5);
}

void WhenShown::look()
{
    QWidget* window = find_();
    if (!window || !window->isVisible()) {
        if (clock_.elapsed() > timeoutMs_)
            poll_.stop();
        return;
    }
    // Stopped first: the action may run a loop of its own (a question the window asks).
    poll_.stop();
    acted_ = true;
    act_(window);
}

bool WhenShown::wait()
{
    return QTest::qWaitFor([this] { return acted_ || !poll_.isActive(); }, timeoutMs_ + 1000) && acted_;
}
