#pragma once

// Acting on a window once it is up. No test waits for a window by a fixed delay: it looks for the
// window every few milliseconds from whatever event loop runs (a modal dialog's or a menu's own loop
// included) until it is there or the time is up.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>

constexpr int kWindowTimeoutMs = 20000;

// The window of the modal loop that runs now, or the popup (a menu) shown now, if it is a W.
template <typename W>
W* modalWindow()
{
    return qobject_cast<W*>(QApplication::activeModalWidget());
}
template <typename W>
W* popupWindow()
{
    return qobject_cast<W*>(QApplication::activePopupWidget());
}

// From its making until it goes or its time is up, looks for a window with `find` and acts on the
// first one found, once. A window that comes up in time is always answered, however late and
// however busy the machine; whether it was is acted().
class WhenShown {
public:
    WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act, int timeoutMs = kWindowTimeoutMs);
    template <typename W>
    WhenShown(W* (*find)(), std::type_identity_t<std::function<void(W&)>> act, int timeoutMs = kWindowTimeoutMs)
        : WhenShown([find]() -> QWidget* { return find(); }, [act](QWidget* window) { act(*static_cast<W*>(window)); },
                    timeoutMs)
    {
    }
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;

    bool acted() const { return acted_; }
    // Lets events run until it has acted or its time is up; whether it acted.
    bool wait();

private:
    void look();

    std::function<QWidget*()> find_;
    std::function<void(QWidget*)> act_;
    int timeoutMs_;
    QElapsedTimer clock_;
    QTimer poll_;
    bool acted_ = false;
};
