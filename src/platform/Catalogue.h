#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Operating-system services of the application catalogue and launcher. Paths are native bytes:
// a document path must reach the started application exactly as the file system has it.
namespace platform {

class Paths {
public:
    virtual ~Paths() = default;
    // The folder that holds the installed applications ("/Applications" unless overridden).
    virtual QByteArray applicationsRoot() = 0;
    // The per-user folder for files the application writes for itself (imported icons).
    virtual QString dataDir() = 0;
};

class ProcessTable {
public:
    // The processes as one reading found them, for asking about many bundles without reading them
    // again for each.
    class Snapshot {
    public:
        virtual ~Snapshot() = default;
        // True when a process of the current user runs the bundle's main executable (executable):
        // the same file however the path reaches it, not merely one beside it, and started from
        // inside the bundle. A main executable that lies outside the bundle (a link to a program
        // others run too) never counts.
        virtual bool runs(const QByteArray& bundlePath, const QByteArray& executable) = 0;
    };

    virtual ~ProcessTable() = default;
    // The executable file of every running process that can be read; unreadable ones are left out.
    virtual QList<QByteArray> executables() = 0;
    // Reads the processes once. This default keeps executables() and compares the paths as given.
    virtual std::unique_ptr<Snapshot> snapshot();
    // The running test on a reading of its own.
    bool runs(const QByteArray& bundlePath, const QByteArray& executable)
    {
        return snapshot()->runs(bundlePath, executable);
    }
};

inline std::unique_ptr<ProcessTable::Snapshot> ProcessTable::snapshot()
{
    class PathList : public Snapshot {
    public:
        explicit PathList(QList<QByteArray> paths) : paths_(std::move(paths)) {}
        bool runs(const QByteArray&, const QByteArray& executable) override
        {
            return !executable.isEmpty() && paths_.contains(executable);
        }

    private:
        QList<QByteArray> paths_;
    };
    return std::make_unique<PathList>(executables());
}

struct LaunchResult {
    enum class Failure {
        None,
        NoProgram,      // the bundle's Info.plist names no program to start
        InvalidProgram, // it names something that is not one file of the bundle
        ProgramMissing, // the program is not there
        NotExecutable,  // the program may not be run
        StartFailed,    // the system refused to start it (detail says why)
        Stopped,        // asked to stop before the documents had all been started (a quit)
    };
    bool ok = false;
    Failure failure = Failure::None;
    QString detail; // the system's own words, where it gave any
    QString error;  // why it failed, in the user's language (the catalogue words it)
    // Documents that were started, from the first on, before a start failed: they are open.
    qsizetype documentsStarted = 0;

    static LaunchResult started()
    {
        LaunchResult result;
        result.ok = true;
        return result;
    }
};

class Launcher {
public:
    // Asked before each start of a program: false stops the starts still to come.
    using GoOn = std::function<bool()>;

    virtual ~Launcher() = default;
    // Starts the application bundle with these documents, detached, and returns at once. Documents
    // too many for one start of a program are given to as many starts as they need, in their order,
    // each document to one start. goOn, when given, is asked before each of them.
    virtual LaunchResult openDocuments(const QByteArray& bundlePath, const QList<QByteArray>& documents,
                                       const GoOn& goOn) = 0;
};

class BundleQuitter {
public:
    virtual ~BundleQuitter() = default;
    // Asks every process of the current user that runs the bundle's main executable to quit (the
    // processes runs() counts, so none when that executable lies outside the bundle); returns how
    // many were asked.
    virtual int quitBundle(const QByteArray& bundlePath) = 0;
};

} // namespace platform
