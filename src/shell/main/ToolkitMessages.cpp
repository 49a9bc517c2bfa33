#include "shell/main/ToolkitMessages.h"

#include <QGuiApplication>
#include <QString>

namespace {

QtMessageHandler passedOn = nullptr;

// What a platform window says where its plugin leaves an operation out. Offscreen none of them can
// matter: there is no screen for the window to be raised, sized, shaped or grabbed on.
constexpr QLatin1String kNothingDone[] = {
    QLatin1String("This plugin does not support raise()"),
    QLatin1String("This plugin does not support lower()"),
    QLatin1String("This plugin does not support propagateSizeHints()"),
    QLatin1String("This plugin does not support setting window opacity"),
    QLatin1String("This plugin does not support setting window masks"),
    QLatin1String("This plugin does not support grabbing the keyboard"),
    QLatin1String("This plugin does not support grabbing the mouse"),
};

// Both kinds of lines are the toolkit's plain warnings, without a category of their own.
bool isPlainWarning(QtMsgType type, const QMessageLogContext& context)
{
    return (type == QtWarningMsg || type == QtCriticalMsg)
           && (!context.category || qstrcmp(context.category, "default") == 0);
}

bool saysNothingIsDoneOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtWarningMsg || !isPlainWarning(type, context)
        || QGuiApplication::platformName() != QLatin1String("offscreen"))
        return false;
    for (const QLatin1String& statement : kNothingDone)
        if (message == statement)
            return true;
    return false;
}

// The toolkit's warnings about the folder XDG_RUNTIME_DIR names or the one it falls back to, given on
// every lookup: a bad folder is named once, in our words, by the start itself.
bool isAboutTheRuntimeFolder(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!isPlainWarning(type, context) || !message.startsWith(QLatin1String("QStandardPaths: ")))
        return false;
    return message.contains(QLatin1String("runtime directory"))
           || message.contains(QLatin1String("XDG_RUNTIME_DIR not set"));
}

void filtered(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (saysNothingIsDoneOffscreen(type, context, message) || isAboutTheRuntimeFolder(type, context, message))
        return;
    if (passedOn)
        passedOn(type, context, message);
}

} // namespace

ToolkitMessages::ToolkitMessages()
{
    passedOn = qInstallMessageHandler(filtered);
}

ToolkitMessages::~ToolkitMessages()
{
    qInstallMessageHandler(passedOn);
}
