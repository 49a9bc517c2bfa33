#pragma once

#include "support/FakeCatalogue.h"
#include "support/CatalogueFixtures.h"
#include "support/Fakes.h"
#include "analysis/FileClass.h"
#include "ui/infowindow/InfoWindow.h"

#include <QList>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>

class myListBox;

// A running-process list whose every reading can be watched (and changed) by the test.
class WatchedProcessTable : public FakeProcessTable {
public:
    std::function<void()> onRead;
    QList<QByteArray> executables() override
    {
        if (onRead)
            onRead();
        return FakeProcessTable::executables();
    }
};

// Everything an info window needs around it: fake services, a catalogue of fixture bundles, the
// preferences at their initial values, English, and a folder for documents.
class InfoWindowEnv {
public:
    InfoWindowEnv();
    ~InfoWindowEnv();

    fakes::ScopedFakes fakes;
    FakePaths paths;
    WatchedProcessTable processes;
    FakeLauncher launcher;
    FakeBundleQuitter quitter;
    FakeIconLoader icons;
    CatalogueFixtures::AppRoot root;
    QTemporaryDir documents;

    // An Illustrator bundle in the folder "Adobe Illustrator <folderSuffix>"; rescan() lists it.
    QByteArray addIllustrator(const QString& version, const QString& folderSuffix = QString());
    QByteArray addPhotoshop(const QString& folderName, const QString& version);
    void rescan();
    void setRunning(const QByteArray& bundle, bool running);

    // A document record for a file made in the documents folder.
    FileClassPtr illustratorDocument(const QString& created, const QString& saved = QString(), qint64 mode = 0,
                                     const QString& name = QStringLiteral("Poster.ai"));
    FileClassPtr photoshopDocument(const QString& name = QStringLiteral("Photo.psd"));
    FileClassPtr otherDocument(qint64 mode = 10, const QString& name = QStringLiteral("Notes.eps"));

    // Made, filled (SetView(false)) and shown without a modal run.
    std::unique_ptr<InfoWindow> open(const FileClassPtr& record, bool showAlert = true, bool show = true);

private:
    std::unique_ptr<platform::ScopedServices> installed_;
};

template <typename T>
T* control(QWidget* window, const char* name)
{
    return window->findChild<T*>(QLatin1String(name));
}

myListBox* listOf(QWidget* window);

// Folder, version and status of every row.
QList<QStringList> rowsOf(myListBox* list);

// Where the build keeps its review pictures.
QString screenshotDir();
