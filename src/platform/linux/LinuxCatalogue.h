#pragma once

#include "platform/Catalogue.h"
#include "platform/Services.h"
#include "platform/linux/LinuxLauncher.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The Linux side of the catalogue's services: where applications are installed, which processes
// run and asking one to quit; starting a bundle with documents is LinuxLauncher.h's.
namespace platform::linux_impl {

// "/Applications", or VORNAI_APPLICATIONS_DIR when that is set and not empty; the per-user data
// folder of QStandardPaths::AppDataLocation.
class LinuxPaths : public Paths {
public:
    QByteArray applicationsRoot() override;
    QString dataDir() override;
};

// The executables of /proc/<pid>/exe; processes that cannot be read are left out. A snapshot walks
// /proc once and keeps each process under the file it runs (device and inode); a bundle then looks
// up its own program there, so that asking about many bundles costs one walk.
class LinuxProcessTable : public ProcessTable {
public:
    QList<QByteArray> executables() override;
    std::unique_ptr<Snapshot> snapshot() override;
    // The processes of this user that run the bundle's main executable: that very file (same device
    // and inode), started through a path inside the bundle's resolved folder. None when the
    // executable, links followed, lies outside that folder: a shared program is not the bundle's.
    static QList<int> pidsRunning(const QByteArray& bundlePath, const QByteArray& executable);
};

// SIGTERM to every process of this user that runs the bundle's own main executable
// (Contents/MacOS/<CFBundleExecutable>, the same file, as pidsRunning finds them): nothing else
// started from the bundle's folder, or from a tree the bundle links to, is touched, and nothing at
// all when that executable lies outside the bundle.
class LinuxBundleQuitter : public BundleQuitter {
public:
    int quitBundle(const QByteArray& bundlePath) override;
};

} // namespace platform::linux_impl

namespace platform {

// Owns the Linux catalogue services and fills their slots (paths, processTable, launcher,
// bundleQuitter) of a service set, or of services() itself. The icon loader comes from the GUI
// foundation. On destruction, the slots of services() that still hold these services are cleared.
class LinuxCatalogueServices {
public:
    LinuxCatalogueServices() = default;
    ~LinuxCatalogueServices();
    LinuxCatalogueServices(const LinuxCatalogueServices&) = delete;
    LinuxCatalogueServices& operator=(const LinuxCatalogueServices&) = delete;

    void install();                 // into services()
    void install(Services& target); // into a set installed later

    linux_impl::LinuxPaths paths;
    linux_impl::LinuxProcessTable processTable;
    linux_impl::LinuxLauncher launcher;
    linux_impl::LinuxBundleQuitter bundleQuitter;
};

} // namespace platform
