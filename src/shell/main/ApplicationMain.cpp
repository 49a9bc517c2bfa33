// The whole life of the application: the command line, the toolkit, the platform services, the
// single-instance election, the documents of the start and the event loop.
#include "shell/main/ApplicationMain.h"

#include "foundation/FileRef.h"
#include "foundation/Globals.h"
#include "foundation/Localized.h"
#include "platform/DocumentSource.h"
#include "platform/RuntimeFolder.h"
#include "platform/Services.h"
#include "platform/StandardError.h"
#include "platform/linux/FileDialogSavePanel.h"
#include "platform/linux/FileIconLoader.h"
#include "platform/linux/FileSizeLimit.h"
#include "platform/linux/LinuxCatalogue.h"
#include "platform/linux/LinuxQuitSignals.h"
#include "platform/linux/LinuxServices.h"
#include "platform/linux/LinuxXmpReaderProcess.h"
#include "shell/App.h"
#include "shell/CommandLine.h"
#include "shell/DocumentIntake.h"
#include "shell/InstanceChannel.h"
#include "shell/ShellApplication.h"
#include "shell/ShellTexts.h"
#include "shell/main/DisplayDiagnostics.h"
#include "shell/main/ToolkitMessages.h"

#include <QFile>
#include <QIcon>
#include <cstdio>

namespace {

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
    // What the toolkit says goes to standard error less what nobody can act on, and while it sets up
    // its window system, with our advice where it cannot reach a display.
    const ToolkitMessages toolkitMessages;
    DisplayDiagnostics displayDiagnostics(toolkitArgv[0]);
    ShellApplication application(toolkitArgc, toolkitArgv);
    displayDiagnostics.end();
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QStringLiteral("vornai"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vornai/vornai.svg")));
    // The toolkit's own dialogs and standard buttons speak the language of our texts.
    LocalizedCatalogue::installToolkitTranslations();

    // The toolkit has looked for the runtime folder already, and the instance looks for it next: a
    // folder XDG_RUNTIME_DIR names that cannot be used is named once, with the one used instead.
    const QString runtimeNotice = ShellTexts::runtimeFolderNotice(platform::chooseRuntimeFolder());
    if (!runtimeNotice.isEmpty())
        platform::sayOnStandardError(runtimeNotice);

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
