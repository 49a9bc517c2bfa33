/*
 * Reads the modifiers held this moment through Qt's live query, not the last input event: Ctrl
 * answers commandDown, Alt optionDown.
 */
#include "platform/linux/LinuxKeyState.h"

#include <QGuiApplication>

namespace platform {

bool LinuxKeyState::commandDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool LinuxKeyState::optionDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

} // namespace platform
