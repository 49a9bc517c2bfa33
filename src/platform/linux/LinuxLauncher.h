#pragma once

#include "platform/Catalogue.h"

#include <QByteArray>
#include <QList>

// Starting an application bundle with documents on Linux: its program found through its Info.plist,
// the documents spread over as many starts as the system's argument limit needs, each start detached.
namespace platform::linux_impl {

// Starts BUNDLE/Contents/MacOS/<CFBundleExecutable> with the documents as its arguments, byte for
// byte, in a new session with its standard streams on /dev/null. Never through a shell. Returns
// once the program has been executed, or with the reason when it could not be. Documents beyond the
// system's argument limit go to further starts, in their order; the first start that fails ends it.
class LinuxLauncher : public Launcher {
public:
    LaunchResult openDocuments(const QByteArray& bundlePath, const QList<QByteArray>& documents,
                               const GoOn& goOn) override;

    // The documents given to exe in starts of at most space bytes each (startSizes), in their order.
    // A start that the system refuses as too large for it (E2BIG) is made again with half as many
    // documents, until one document alone is refused. goOn, when given, is asked before each start.
    static LaunchResult startInTurns(const QByteArray& exe, const QList<QByteArray>& documents, qsizetype space,
                                     const GoOn& goOn);

    // The bytes the documents of one start of exe may take, each counted with its NUL and its
    // pointer, as the system counts them: its argument limit less this process's environment, the
    // program's path and a margin.
    static qsizetype argumentSpace(const QByteArray& exe);
    // How many documents go to each start, in order, so that each start takes at most space bytes.
    // A document that fits no start (over space, or over the limit of one argument) goes alone.
    static QList<qsizetype> startSizes(const QList<QByteArray>& documents, qsizetype space);

    // The executable the bundle starts with: Contents/MacOS/<CFBundleExecutable of Info.plist>.
    // Empty when the plist names none or it is not a regular executable file; failure then says why.
    static QByteArray bundleExecutable(const QByteArray& bundlePath, LaunchResult::Failure* failure = nullptr);
};

} // namespace platform::linux_impl
