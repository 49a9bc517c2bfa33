#include "shell/main/DisplayDiagnostics.h"

#include "foundation/Localized.h"
#include "platform/Superuser.h"
#include "platform/linux/X11DisplayProbe.h"

#include <QList>
#include <QStandardPaths>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

QtMessageHandler toolkitMessages = nullptr;
QByteArray programName;
bool displayUnreachable = false;
// The X display the toolkit could not reach (empty: the one of DISPLAY); none for Wayland.
std::optional<QByteArray> unreachableX11Display;

// A message of the toolkit kept back while it sets up its window system.
struct HeldMessage {
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString message;
};
QList<HeldMessage> heldMessages;

constexpr QLatin1String kNoX11Connection("could not connect to display");

// Whether the window-system plugin just said that it could not reach its display (the X server of
// DISPLAY, or a Wayland compositor). The toolkit ends that start with the same fatal error as any
// other failure to set up a window system (an unknown platform name, a broken plugin).
bool saysDisplayUnreachable(const QMessageLogContext& context, const QString& message)
{
    const QLatin1String category(context.category ? context.category : "");
    if (category == QLatin1String("qt.qpa.xcb")) {
        const qsizetype at = message.indexOf(kNoX11Connection, 0, Qt::CaseInsensitive);
        if (at < 0)
            return false;
        unreachableX11Display = message.mid(at + kNoX11Connection.size()).trimmed().toLocal8Bit();
        return true;
    }
    if (category.startsWith(QLatin1String("qt.qpa.wayland")))
        return message.contains(QLatin1String("wl_display"), Qt::CaseInsensitive);
    return false;
}

// The file an X client reads its key from: XAUTHORITY, or ~/.Xauthority without it.
QString x11KeyFile()
{
    const QString named = qEnvironmentVariable("XAUTHORITY");
    if (!named.isEmpty())
        return named;
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QStringLiteral("~/.Xauthority") : home + QStringLiteral("/.Xauthority");
}

// What gets xvfb-run where it is missing, in front of the command that uses it, as ./scripts/run
// says it: the package lists first (a fresh machine has none). A user who is not root types it with
// sudo, or, where there is no sudo (a Debian installed with a root password), hands it to su, which
// asks for root's password.
QString xvfbInstallation()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        return QString();
    if (platform::runsAsSuperuser())
        return QStringLiteral("apt-get update && apt-get install -y xvfb && ");
    if (!QStandardPaths::findExecutable(QStringLiteral("sudo")).isEmpty())
        return QStringLiteral("sudo apt-get update && sudo apt-get install -y xvfb && ");
    return QStringLiteral("su -c 'apt-get update && apt-get install -y xvfb' && ");
}

// What to say when the display could not be reached: an X server that is there but refuses this
// process wants its key (the usual trap after su or sudo); where none answers, a display is missing.
QString unreachableDisplayAdvice()
{
    const QString program = QString::fromLocal8Bit(programName);
    if (unreachableX11Display && platform::x11::refusalOfDisplay(*unreachableX11Display)) {
        const QByteArray display =
            unreachableX11Display->isEmpty() ? qgetenv("DISPLAY") : *unreachableX11Display;
        return Localized::kMassage_DisplayRefused().arg(QString::fromLocal8Bit(display), x11KeyFile(), program);
    }
    return Localized::kMassage_NoDisplay().arg(program, xvfbInstallation());
}

// A toolkit that cannot set up its window system aborts with advice meant for whoever packaged it.
// When the display cannot be reached, say instead what the user can do; any other failure keeps the
// toolkit's own words. Either way the start ends with 1, not with a crash.
void startUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (saysDisplayUnreachable(context, message))
            displayUnreachable = true;
        // From there on the toolkit's account of the failure, which blames its plugin, is kept back:
        // our words take its place. Should the toolkit go on all the same, it is said then.
        if (displayUnreachable) {
            heldMessages.append({type, context.file, context.function, context.category, context.line, message});
            return;
        }
        if (toolkitMessages)
            toolkitMessages(type, context, message);
        return;
    }
    const QString said = displayUnreachable ? unreachableDisplayAdvice() : qFormatLogMessage(type, context, message);
    std::fprintf(stderr, "%s\n", said.toLocal8Bit().constData());
    std::fflush(stderr);
    std::_Exit(1); // half-made toolkit objects are better not destroyed
}

} // namespace

DisplayDiagnostics::DisplayDiagnostics(const QByteArray& name)
{
    programName = name;
    toolkitMessages = qInstallMessageHandler(startUpMessage);
}

DisplayDiagnostics::~DisplayDiagnostics()
{
    end();
}

void DisplayDiagnostics::end()
{
    if (!watching_)
        return;
    watching_ = false;
    qInstallMessageHandler(toolkitMessages);
    for (const HeldMessage& held : std::as_const(heldMessages)) {
        const auto text = [](const QByteArray& bytes) { return bytes.isNull() ? nullptr : bytes.constData(); };
        const QMessageLogContext context(text(held.file), held.line, text(held.function), text(held.category));
        if (toolkitMessages)
            toolkitMessages(held.type, context, held.message);
    }
    heldMessages.clear();
}
