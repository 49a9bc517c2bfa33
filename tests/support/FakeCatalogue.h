#pragma once

#include "platform/Catalogue.h"
#include "platform/IconLoader.h"
#include "platform/Services.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <functional>

// Fakes of the catalogue's operating-system services. Fill them, then put them into a
// platform::Services (FakeCatalogue::fill) and install that with platform::ScopedServices.

class FakePaths : public platform::Paths {
public:
    QByteArray root; // the applications root
    QString data;    // the per-user data folder
    QByteArray applicationsRoot() override { return root; }
    QString dataDir() override { return data; }
};

// A settable list of running executables; every reading can be watched (and the list changed) by
// onRead before it is answered.
class FakeProcessTable : public platform::ProcessTable {
public:
    QList<QByteArray> running;
    int calls = 0;
    std::function<void()> onRead;
    QList<QByteArray> executables() override
    {
        if (onRead)
            onRead();
        ++calls;
        return running;
    }
    // Marks the bundle's executable BUNDLE/Contents/MacOS/<name> as running; without a name, the
    // main executable its Info.plist names.
    void run(const QByteArray& bundlePath, const QByteArray& name = {});
    // Removes every running executable that lies inside the bundle.
    void stop(const QByteArray& bundlePath);
};

// Records every call; answers `result` (success unless set otherwise). With perStart set, the
// documents go to starts of that many each, as a real launcher splits a long list: goOn is asked
// before each start, and onStart is called for each one made.
class FakeLauncher : public platform::Launcher {
public:
    struct Call {
        QByteArray bundle;
        QList<QByteArray> documents;
        int starts = 0; // counted only with perStart set
    };
    QList<Call> calls;
    platform::LaunchResult result = platform::LaunchResult::started();
    qsizetype perStart = 0;
    std::function<void()> onStart;
    platform::LaunchResult openDocuments(const QByteArray& bundlePath, const QList<QByteArray>& documents,
                                         const GoOn& goOn) override
    {
        calls.append({bundlePath, documents});
        for (qsizetype at = 0; perStart > 0 && at < documents.size(); at += perStart) {
            if (goOn && !goOn()) {
                platform::LaunchResult stopped;
                stopped.failure = platform::LaunchResult::Failure::Stopped;
                stopped.documentsStarted = at;
                return stopped;
            }
            ++calls.last().starts;
            if (onStart)
                onStart();
        }
        return result;
    }
};

// Records every quit request. With a process table given, the bundle's processes stop at once
// (or when `stops` is false, keep running).
class FakeBundleQuitter : public platform::BundleQuitter {
public:
    QList<QByteArray> calls;
    FakeProcessTable* table = nullptr;
    bool stops = true;
    int quitBundle(const QByteArray& bundlePath) override;
};

// Answers `icon` for every path and records what was asked.
class FakeIconLoader : public platform::IconLoader {
public:
    QIcon icon;
    QList<QByteArray> asked;
    QIcon iconForFile(const QByteArray& path, int points) override
    {
        Q_UNUSED(points);
        asked.append(path);
        return icon;
    }
};

// All catalogue fakes together; the quitter stops processes of the table.
struct FakeCatalogue {
    FakeCatalogue() { quitter.table = &processes; }
    FakePaths paths;
    FakeProcessTable processes;
    FakeLauncher launcher;
    FakeBundleQuitter quitter;
    FakeIconLoader icons;
    // Puts the fakes into the catalogue's slots of services and returns it.
    platform::Services fill(platform::Services services = platform::Services());
};
