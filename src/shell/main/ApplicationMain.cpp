// The whole life of the application: the command line, the toolkit, the platform services, the
// single-instance election, the documents of the start and the event loop.
#include "shell/main/ApplicationMain.h"

#include "foundation/FileRef.h"
#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "platform/DocumentSource.h"
#include "platform/Services.h"
#include "platform/StandardError.h"
#include "platform/linux/FileDialogSavePanel.h"
#include "platform/linux/FileIconLoader.h"
#include "platform/linux/FileSizeLimit.h"
#include "platform/linux/LinuxCatalogue.h"
#include "platform/linux/LinuxQuitSignals.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/LinuxXmpReaderProcess.h"
#include "platform/linux/X11DisplayProbe.h"
#include "shell/App.h"
#include "shell/CommandLine.h"
#include "shell/DocumentIntake.h"
#include "shell/InstanceChannel.h"
#include "shell/ShellApplication.h"

#include <QFile>
#include <QIcon>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <unistd.h>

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
constexpr QLatin1String kRuntimeFolderFallback("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to");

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
// says it: the package lists first (a fresh machine has none), sudo for a user who is not root.
QString xvfbInstallation()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
        return QString();
    const QString sudo = ::geteuid() == 0 ? QString() : QStringLiteral("sudo ");
    return sudo + QStringLiteral("apt-get update && ") + sudo + QStringLiteral("apt-get install -y xvfb && ");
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
        // The toolkit, looking for a window system, announces where it falls back to where the
        // session names no runtime folder: the instance finds that folder without a word.
        if (type == QtWarningMsg && message.startsWith(kRuntimeFolderFallback))
            return;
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

QList<FileRef> fileRefs(const QList<QByteArray>& paths)
{
    QList<FileRef> refs;
    for (const QByteArray& path : paths)
        refs.append(FileRef(path));
    return refs;
}

} // namespace

int applicationMain(int argc, char** argv, const ApplicationAttachment& attach)
{
    // A write past the file-size limit fails and is told; it does not end the run.
    platform::failWritesPastTheFileSizeLimit();

    // Our command line is read before the toolkit exists, and the toolkit gets the program name
    // only: it takes its own options (-platform, -style=..., -qwindowtitle ...) from anywhere in
    // argv and ignores "--", so a document named like one of them would be lost or abort the start.
    const CommandLine commandLine = CommandLine::parse(argc, argv);
    static char fallbackName[] = "vornai";
    char* toolkitArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
    int toolkitArgc = 1;
    programName = toolkitArgv[0];
    toolkitMessages = qInstallMessageHandler(startUpMessage);
    ShellApplication application(toolkitArgc, toolkitArgv);
    qInstallMessageHandler(toolkitMessages);
    for (const HeldMessage& held : std::as_const(heldMessages)) {
        const auto text = [](const QByteArray& bytes) { return bytes.isNull() ? nullptr : bytes.constData(); };
        const QMessageLogContext context(text(held.file), held.line, text(held.function), text(held.category));
        if (toolkitMessages)
            toolkitMessages(held.type, context, held.message);
    }
    heldMessages.clear();
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("vornai"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vornai/vornai.svg")));
    // The toolkit's own dialogs and standard buttons speak the language of our texts.
    LocalizedCatalogue::installToolkitTranslations();

    for (const QString& option : commandLine.unknownOptions)
        std::fprintf(stderr, "vornai: unknown option %s ignored\n", qPrintable(option));
    // A name that is no document is skipped without a window, wherever the documents go: it is named
    // here, once, to whoever typed it, before they are handed to a running instance.
    for (qsizetype i = 0; i < commandLine.documents.size(); ++i) {
        const QString refusal = DocumentIntake::take(FileRef(commandLine.documents.at(i))).refusal;
        if (!refusal.isEmpty())
            platform::sayOnStandardError(QFile::decodeName(commandLine.typedDocuments.at(i)) + QStringLiteral(": ")
                                         + refusal);
    }

    // The operating-system services.
    platform::LinuxServices linuxServices;
    platform::FileIconLoader iconLoader;
    platform::FileDialogSavePanel savePanel;
    platform::Services set;
    linuxServices.install(set);
    set.icons = &iconLoader;
    set.savePanel = &savePanel;
    set.documents = &platform::systemDocuments();
    platform::ScopedServices installed(set);
    platform::LinuxCatalogueServices catalogueServices;
    catalogueServices.install();

    // One running instance per user: a later start hands its request over and is done.
    InstanceChannel channel;
    InstanceChannel::Request request;
    if (!commandLine.documents.isEmpty())
        request = {InstanceChannel::Command::Open, commandLine.documents};
    else if (commandLine.showPreferences)
        request = {InstanceChannel::Command::Preferences, {}};
    QString problem;
    const InstanceChannel::Role role = channel.elect(request, &problem);
    if (role == InstanceChannel::Role::Forwarded) {
        if (commandLine.resetPreferences)
            std::fprintf(stderr, "vornai: --reset-preferences has no effect while Vorn Ai is running\n");
        if (commandLine.showPreferences && !commandLine.documents.isEmpty()
            && channel.elect({InstanceChannel::Command::Preferences, {}}) != InstanceChannel::Role::Forwarded)
            std::fprintf(stderr, "vornai: the preferences could not be shown\n");
        return 0;
    }
    if (role == InstanceChannel::Role::Failed)
        std::fprintf(stderr, "vornai: %s; going on without the single-instance channel\n", qPrintable(problem));

    App app;
    app.setResetPreferencesRequested(commandLine.resetPreferences);
    if (role == InstanceChannel::Role::Primary) {
        channel.isAccepting = [] { return !Globals::quitRequested(); };
        channel.onRequest = [&app](const InstanceChannel::Request& arrived) {
            switch (arrived.command) {
            case InstanceChannel::Command::Open: app.openDocuments(fileRefs(arrived.paths)); break;
            case InstanceChannel::Command::Preferences: app.dockPreferences(); break;
            case InstanceChannel::Command::Activate: app.activate(); break;
            }
            return true;
        };
        app.setIntakeCloser([&channel](bool accepting) { channel.stopAccepting(accepting); });
        channel.keepListening = [&app] { return app.staysAfterRun(); };
    }
    if (!commandLine.documents.isEmpty())
        app.openDocuments(fileRefs(commandLine.documents));
    if (commandLine.showPreferences)
        app.dockPreferences();

    std::unique_ptr<QObject> attached;
    if (attach)
        attached = attach();

    platform::LinuxQuitSignals quitSignals;
    application.quitOnSignals(quitSignals);
    app.setPendingQuitTaker([&quitSignals] { quitSignals.deliverPending(); });
    // A quit request stops a document the XMP reader is reading, which keeps the event loop waiting.
    platform::linuxXmpReaderProcess().stopWhen(&platform::LinuxQuitSignals::pending);
    app.start();
    const int exitCode = application.exec();
    platform::linuxXmpReaderProcess().end();
    channel.stopAccepting(false);
    app.Event_Close();
    return exitCode;
}
