/*
 * Runs the Linux catalogue services against real processes, files and the applications root: the
 * process table read from /proc, the launcher that starts a bundle's executable with documents,
 * and the quitter that signals running copies. The LinuxCatalogue fixture installs these into the
 * platform services for each test and removes them afterwards. Running state is checked by
 * starting real processes from bundle paths, through links, as another user, or from programs
 * shared outside the bundle. Launcher tests record the arguments each start receives to check
 * ordering, byte-exact delivery, splitting across several starts, stopping part-way and the kind
 * of failure reported.
 */
#include "CatalogueTestSupport.h"
#include "platform/linux/LinuxCatalogue.h"
#include "platform/linux/LinuxLauncher.h"

#include <QDir>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace CatalogueFixtures;
using platform::linux_impl::LinuxBundleQuitter;
using platform::linux_impl::LinuxLauncher;
using platform::linux_impl::LinuxPaths;
using platform::linux_impl::LinuxProcessTable;

namespace {

// lstat rather than stat, so a symbolic link counts as existing even when its target is missing.
bool fileExists(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// Polls every 10 ms until the path exists or timeoutMs has passed, then reads it. A missing or
// unreadable file gives an empty array, so a time-out shows up as a mismatch rather than a hang.
QByteArray waitForFile(const QByteArray& path, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!fileExists(path) && timer.elapsed() < timeoutMs)
        QThread::msleep(10);
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The real process table, counting its walks of /proc: each snapshot is one.
class CountedProcessTable : public platform::ProcessTable {
public:
    // Not counted: only snapshot() stands for a walk of /proc in these tests.
    QList<QByteArray> executables() override { return real.executables(); }
    std::unique_ptr<Snapshot> snapshot() override
    {
        // Counted before delegating, so even a walk that fails counts.
        ++walks;
        return real.snapshot();
    }
    LinuxProcessTable real;
    int walks = 0;
};

// The catalogue with the real process table, launcher and quitter of Linux.
class LinuxCatalogue : public CatalogueTest {
protected:
    // The base SetUp runs first; then the Linux table, launcher and quitter replace the
    // corresponding service slots, while the other slots keep what platform::services() held.
    void SetUp() override
    {
        CatalogueTest::SetUp();
        platform::Services s = platform::services();
        s.processTable = &table;
        s.launcher = &launcher;
        s.bundleQuitter = &quitter;
        real = std::make_unique<platform::ScopedServices>(s);
    }
    // The scoped services are dropped first, the reverse of SetUp's order, while the members they
    // point to are still alive.
    void TearDown() override
    {
        real.reset();
        CatalogueTest::TearDown();
    }
    // These objects must outlive real, because the installed services point at them.
    LinuxProcessTable table;
    LinuxLauncher launcher;
    LinuxBundleQuitter quitter;
    std::unique_ptr<platform::ScopedServices> real;
};

TEST(LinuxPathsTest, ApplicationsRootFollowsTheEnvironment)
{
    LinuxPaths paths;
    // The saved value is restored at the end, so later tests see the environment as it was. isNull
    // tells an unset variable apart from one set to empty.
    const QByteArray saved = qgetenv("VORNAI_APPLICATIONS_DIR");
    qunsetenv("VORNAI_APPLICATIONS_DIR");
    // Unset and empty both fall back to the default root.
    EXPECT_EQ(paths.applicationsRoot(), "/Applications");
    qputenv("VORNAI_APPLICATIONS_DIR", "");
    EXPECT_EQ(paths.applicationsRoot(), "/Applications");
    // The value is taken byte for byte, including a byte that is not valid UTF-8 and a space.
    qputenv("VORNAI_APPLICATIONS_DIR", "/opt/apps \xff");
    EXPECT_EQ(paths.applicationsRoot(), "/opt/apps \xff");
    if (saved.isNull())
        qunsetenv("VORNAI_APPLICATIONS_DIR");
    else
        qputenv("VORNAI_APPLICATIONS_DIR", saved);
    EXPECT_FALSE(paths.dataDir().isEmpty());
}

TEST(LinuxServicesTest, InstallsAndClearsItsSlots)
{
    // Starts from all slots empty, so the checks after the inner scope can expect nullptr.
    platform::ScopedServices clean({});
    {
        // install() fills paths, process table, launcher and quitter with its own members but
        // leaves icons null; leaving the scope empties the slots again.
        platform::LinuxCatalogueServices linux;
        linux.install();
        EXPECT_EQ(platform::services().paths, &linux.paths);
        EXPECT_EQ(platform::services().processTable, &linux.processTable);
        EXPECT_EQ(platform::services().launcher, &linux.launcher);
        EXPECT_EQ(platform::services().bundleQuitter, &linux.bundleQuitter);
        EXPECT_EQ(platform::services().icons, nullptr);
    }
    EXPECT_EQ(platform::services().paths, nullptr);
    EXPECT_EQ(platform::services().launcher, nullptr);

    // install(set) fills only the given Services value; the global slots stay null.
    platform::LinuxCatalogueServices linux;
    platform::Services set;
    linux.install(set);
    EXPECT_EQ(set.processTable, &linux.processTable);
    EXPECT_EQ(set.bundleQuitter, &linux.bundleQuitter);
    EXPECT_EQ(platform::services().processTable, nullptr);
}

TEST_F(LinuxCatalogue, ProcessTableShowsThisProcess)
{
    char self[4096];
    // readlink writes no terminating NUL, so the length n bounds the path used below.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(table.executables().contains(QByteArray(self, n)));
}

TEST_F(LinuxCatalogue, ARunningCopyMakesTheBundleRunUntilItIsQuit)
{
    // Two versions are installed, but only the 2021 bundle gets a runnable executable.
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    const QByteArray other = root.addIllustrator("Adobe Illustrator 2020", "24.0");
    const QByteArray exe = installExecutable(bundle, "Adobe Illustrator");
    ASSERT_FALSE(IllustratorApp::IsAppBooted(FileRef(bundle)));

    auto process = RunningProcess::start(exe);
    ASSERT_TRUE(process);
    EXPECT_TRUE(IllustratorApp::IsAppBooted(FileRef(bundle)));
    EXPECT_FALSE(IllustratorApp::IsAppBooted(FileRef(other)));
    IllustratorApp::getAppALL();
    ASSERT_EQ(IllustratorApp::AppClassALL.size(), 2);
    // Index 0 is the 24.0 bundle and index 1 the running 25.3.1 one.
    EXPECT_FALSE(IllustratorApp::AppClassALL[0]->isbooted);
    EXPECT_TRUE(IllustratorApp::AppClassALL[1]->isbooted);
    // True because 25.3.1 runs, which is a different version from the 24.0 asked about.
    EXPECT_TRUE(IllustratorApp::isOtherVerAppBooted("24.0"));

    // Reached through a link, the same bundle runs.
    ASSERT_EQ(::symlink(root.path().constData(), (root.path() + "-link").constData()), 0);
    // A path through a symbolic link to the root still matches the running process started from
    // the real path.
    EXPECT_TRUE(
        IllustratorApp::IsAppBooted(FileRef(root.path() + "-link/Adobe Illustrator 2021/Adobe Illustrator.app")));
    ::unlink((root.path() + "-link").constData());

    // quitBundle returns how many processes it signalled: none for the idle version or a missing
    // bundle, one for the running copy.
    EXPECT_EQ(quitter.quitBundle(other), 0);
    EXPECT_EQ(quitter.quitBundle(root.path() + "/gone.app"), 0);
    EXPECT_EQ(quitter.quitBundle(bundle), 1);
    EXPECT_TRUE(process->waitForExit(5000));
    EXPECT_FALSE(IllustratorApp::IsAppBooted(FileRef(bundle)));
}

// However many versions are installed, a refresh of the catalogue, a look for another running major
// version and an opening decision each walk /proc once; asking about one bundle alone walks it afresh.
TEST_F(LinuxCatalogue, EachRefreshWalksTheProcessesOnceForEveryVersion)
{
    QList<QByteArray> bundles;
    // Thirty versions, 10.0 to 39.0; index 14 is 24.0 and index 15 is 25.0.
    for (int major = 10; major < 40; ++major)
        bundles.append(
            root.addIllustrator(QStringLiteral("Adobe Illustrator %1").arg(major), QStringLiteral("%1.0").arg(major)));
    const QByteArray v24 = bundles.at(14);
    const QByteArray v25 = bundles.at(15);
    const QByteArray photoshop = root.addPhotoshop("Adobe Photoshop 2021", "Adobe Photoshop 2021.app", "22.0");
    // Five more bundles that are not running, so the Photoshop-style catalogue also has many
    // versions to check.
    for (int i = 0; i < 5; ++i)
        root.addPhotoshop(QStringLiteral("Adobe Photoshop %1").arg(2010 + i),
                          QStringLiteral("Adobe Photoshop %1.app").arg(2010 + i), QStringLiteral("%1.0").arg(10 + i));
    auto running25 = RunningProcess::start(installExecutable(v25, "Adobe Illustrator"));
    auto runningPs = RunningProcess::start(installExecutable(photoshop, "Adobe Photoshop"));
    ASSERT_TRUE(running25 && runningPs);
    CountedProcessTable counting;
    platform::Services counted = platform::services();
    counted.processTable = &counting;
    // Only the process-table slot is replaced; the fixture's launcher and quitter stay installed.
    const platform::ScopedServices installed(counted);

    const auto booted = [] {
        QStringList versions;
        for (const auto& app : std::as_const(IllustratorApp::AppClassALL))
            if (app->isbooted)
                versions.append(app->version);
        for (const auto& app : std::as_const(PhotoshopApp::AppClassALL))
            if (app->isbooted)
                versions.append(QStringLiteral("Ps ") + app->version);
        return versions;
    };
    int walks = counting.walks;
    IllustratorApp::getAppALL();
    PhotoshopApp::getAppALL();
    // One walk per catalogue, however many versions each holds.
    EXPECT_EQ(counting.walks, walks + 2);
    ASSERT_EQ(IllustratorApp::AppClassALL.size(), 30);
    EXPECT_EQ(booted(), (QStringList{"25.0", "Ps 22.0"}));

    auto running24 = RunningProcess::start(installExecutable(v24, "Adobe Illustrator"));
    ASSERT_TRUE(running24);
    walks = counting.walks;
    IllustratorApp::getAppALLRefresh();
    PhotoshopApp::getAppALLRefresh();
    // The refresh notices the newly started 24.0, again with one walk per catalogue.
    EXPECT_EQ(counting.walks, walks + 2);
    EXPECT_EQ(booted(), (QStringList{"24.0", "25.0", "Ps 22.0"}));

    walks = counting.walks;
    EXPECT_TRUE(IllustratorApp::isOtherVerAppBooted("25.0"));
    ASSERT_TRUE(running24->stop());
    EXPECT_FALSE(IllustratorApp::isOtherVerAppBooted("25.0"));
    // Each call to isOtherVerAppBooted is one walk, so stopping 24.0 between the two calls is
    // seen.
    EXPECT_EQ(counting.walks, walks + 2);

    // The decision to open a document in 30.0 asks whether it runs and whether another major does.
    auto record = std::make_shared<FileClass>();
    record->Determine_Created = QStringLiteral("30.0");
    walks = counting.walks;
    // AppClassALL.at(20) is the 30.0 bundle: versions start at 10.0, so index 20 is major 30.
    EXPECT_FALSE(IllustratorApp::openWithSameAppCommonCheck(record, IllustratorApp::AppClassALL.at(20), true));
    EXPECT_EQ(record->InfoWindowMode, 4); // 25.0 runs
    EXPECT_EQ(counting.walks, walks + 1);

    // Outside these, each question reads the processes as they are now.
    walks = counting.walks;
    EXPECT_TRUE(IllustratorApp::IsAppBooted(FileRef(v25)));
    ASSERT_TRUE(running25->stop());
    EXPECT_FALSE(IllustratorApp::IsAppBooted(FileRef(v25)));
    // IsAppBooted walks /proc on each call, so the stop between the two calls is seen.
    EXPECT_EQ(counting.walks, walks + 2);
}

TEST_F(LinuxCatalogue, ALinkedBundleRunsAndQuitsOnlyItsOwnProgram)
{
    // Users link applications: here the bundle is a link to a wide tree that other programs are
    // started from too, one of them beside the bundle's own.
    QTemporaryDir wide;
    // The temporary tree is removed when wide goes out of scope, after the processes started from
    // it have been checked.
    ASSERT_TRUE(wide.isValid());
    const QByteArray tree = QFile::encodeName(wide.path());
    writeInfoPlist(tree, makePlist({{"CFBundleExecutable", "Adobe Illustrator"}, {"Adobe Product Version", "25.3.1"}}));
    const QByteArray main = installExecutable(tree, "Adobe Illustrator");
    const QByteArray helper = installExecutable(tree, "Helper");
    const QByteArray tool = installExecutable(tree + "/Tools/Other.app", "tool");
    QDir().mkpath(QFile::decodeName(root.path() + "/Adobe Illustrator 2021"));
    const QByteArray bundle = root.path() + "/Adobe Illustrator 2021/Adobe Illustrator.app";
    // The bundle path itself is the link, so the bundle's contents are the tree's.
    ASSERT_EQ(::symlink(tree.constData(), bundle.constData()), 0);

    auto helperProcess = RunningProcess::start(helper);
    auto toolProcess = RunningProcess::start(tool);
    ASSERT_TRUE(helperProcess && toolProcess);
    // Neither the helper nor the tool is the executable named in Info.plist, so neither makes the
    // bundle run, and the quit below signals nothing.
    EXPECT_FALSE(IllustratorApp::IsAppBooted(FileRef(bundle)));
    IllustratorApp::getAppALL();
    ASSERT_EQ(illustratorVersions(), QStringList{"25.3.1"});
    EXPECT_FALSE(IllustratorApp::AppClassALL.first()->isbooted);
    EXPECT_EQ(quitter.quitBundle(bundle), 0);

    auto mainProcess = RunningProcess::start(main);
    ASSERT_TRUE(mainProcess);
    EXPECT_TRUE(IllustratorApp::IsAppBooted(FileRef(bundle)));
    IllustratorApp::getAppALLRefresh();
    EXPECT_TRUE(IllustratorApp::AppClassALL.first()->isbooted);
    // One process signalled: the main one alone.
    EXPECT_EQ(quitter.quitBundle(bundle), 1);
    EXPECT_TRUE(mainProcess->waitForExit(5000));

    // Both processes started from the same tree must survive the quit.
    EXPECT_TRUE(helperProcess->alive());
    EXPECT_TRUE(toolProcess->alive());
}

TEST_F(LinuxCatalogue, AnotherUsersCopyIsNeitherRunningNorQuit)
{
    // Only root can start a process under other user and group ids.
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user needs root";
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator 2021", "25.3.1");
    const QByteArray exe = installExecutable(bundle, "Adobe Illustrator");
    // Runs the bundle's own executable under another user and group id.
    auto theirs = RunningProcess::startAs(exe, 65534, 65534);
    ASSERT_TRUE(theirs);
    ASSERT_TRUE(theirs->alive());

    // The other user's copy counts as neither running nor quittable, and it survives a quit.
    EXPECT_FALSE(IllustratorApp::IsAppBooted(FileRef(bundle)));
    EXPECT_EQ(quitter.quitBundle(bundle), 0);
    EXPECT_TRUE(theirs->alive());

    auto mine = RunningProcess::start(exe);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(IllustratorApp::IsAppBooted(FileRef(bundle)));
    // Only this user's copy is signalled; the other user's stays alive.
    EXPECT_EQ(quitter.quitBundle(bundle), 1);
    EXPECT_TRUE(mine->waitForExit(5000));
    EXPECT_TRUE(theirs->alive());
}

// Where a bundle's main executable really lies. `place` makes BUNDLE/Contents/MacOS/<exe> from the
// folder outside every bundle and returns the program that unrelated processes run.
struct MainPlacement {
    // Used in SCOPED_TRACE to tell the cases apart.
    const char* name;
    // Returns an empty array when a link cannot be made, which the test treats as a failed setup.
    std::function<QByteArray(const QByteArray& bundle, const QByteArray& exe, const QByteArray& outside)> place;
    // Also decides whether the quit signals the process, and whether it must exit within 5 s.
    bool ours; // a process started through the bundle is the version running
    // Where in the bundle that process is started from.
    QByteArray through = "Contents/MacOS/Adobe Illustrator";
};

TEST_F(LinuxCatalogue, AMainExecutableOutsideTheBundleIsNeverRunningNorQuitButStillStarts)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QByteArray outside = QFile::encodeName(elsewhere.path());
    // Copies the system sleep program to path, making the parent folders first, and makes the copy
    // executable.
    auto copyOfSleep = [](const QByteArray& path) {
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        QFile::copy(QStringLiteral("/bin/sleep"), QFile::decodeName(path));
        ::chmod(path.constData(), 0755);
        return path;
    };
    // Replaces what is at `at` by a symbolic link (or a hard link) to target.
    auto linkAt = [](const QByteArray& at, const QByteArray& target, bool hard = false) {
        ::unlink(at.constData());
        ::rmdir(at.constData());
        // The unlink and the rmdir that come before this clear whatever was there, file, link or
        // empty folder; one of them failing is expected.
        return (hard ? ::link(target.constData(), at.constData()) : ::symlink(target.constData(), at.constData())) == 0;
    };
    using Bytes = const QByteArray&;
    // The expected results show the running check going by where a process was started from,
    // resolved through links. A symbolic link that leads out of the bundle, or into a sibling
    // whose name merely begins with the bundle's, is never this version. A hard link started
    // through its path inside the bundle, or a link to another file inside the bundle, is.
    const QList<MainPlacement> cases = {
        {"a link to a program that other applications share",
         [&](Bytes, Bytes exe, Bytes dir) -> QByteArray {
             const QByteArray shared = copyOfSleep(dir + "/bin/wrapper");
             return linkAt(exe, shared) ? shared : QByteArray();
         },
         false},
        {"the MacOS folder a link to a folder outside",
         [&](Bytes bundle, Bytes exe, Bytes dir) -> QByteArray {
             const QByteArray shared = copyOfSleep(dir + "/MacOS" + exe.mid(exe.lastIndexOf('/')));
             return linkAt(bundle + "/Contents/MacOS", dir + "/MacOS") ? shared : QByteArray();
         },
         false},
        {"a link into a bundle whose name starts with this one's",
         [&](Bytes bundle, Bytes exe, Bytes) -> QByteArray {
             const QByteArray sibling = copyOfSleep(bundle + "2/Contents/MacOS/Adobe Illustrator");
             return linkAt(exe, sibling) ? sibling : QByteArray();
         },
         false},
        {"a link to a shared program that the bundle holds a hard link of too",
         [&](Bytes bundle, Bytes exe, Bytes dir) -> QByteArray {
             const QByteArray shared = copyOfSleep(dir + "/bin/wrapper");
             QDir().mkpath(QFile::decodeName(bundle + "/Contents/Resources"));
             // The process in this case is started through the in-bundle hard link, while the main
             // executable itself is a symbolic link to the outside program, so that process still
             // does not count.
             const bool made = linkAt(bundle + "/Contents/Resources/helper", shared, true) && linkAt(exe, shared);
             return made ? shared : QByteArray();
         },
         false, "Contents/Resources/helper"},
        {"a hard link of a program that other applications share",
         [&](Bytes, Bytes exe, Bytes dir) -> QByteArray {
             const QByteArray shared = copyOfSleep(dir + "/bin/linked");
             return linkAt(exe, shared, true) ? shared : QByteArray();
         },
         true},
        {"a link to a program elsewhere inside the bundle",
         [&](Bytes bundle, Bytes exe, Bytes dir) -> QByteArray {
             copyOfSleep(bundle + "/Contents/Resources/real");
             return linkAt(exe, "../Resources/real") ? copyOfSleep(dir + "/bin/other") : QByteArray();
         },
         true},
    };
    int n = 0;
    for (const MainPlacement& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bundle = root.addIllustrator(QStringLiteral("Adobe Illustrator %1").arg(n), "25.0");
        const QByteArray exe = bundle + "/Contents/MacOS/Adobe Illustrator";
        // Each case gets its own numbered folder outside, so the shared programs of different
        // cases never collide.
        const QByteArray shared = c.place(bundle, exe, outside + '/' + QByteArray::number(n++));
        ASSERT_FALSE(shared.isEmpty());

        // Someone else's run of the shared program: not this version, and never signalled.
        auto unrelated = RunningProcess::start(shared);
        ASSERT_TRUE(unrelated && unrelated->alive());
        EXPECT_FALSE(IllustratorApp::IsAppBooted(FileRef(bundle)));
        EXPECT_FALSE(PhotoshopApp::IsAppBooted(FileRef(bundle)));
        EXPECT_EQ(quitter.quitBundle(bundle), 0);

        // Started through the bundle, it is the version only where the program is the bundle's own.
        auto through = RunningProcess::start(bundle + '/' + c.through);
        ASSERT_TRUE(through && through->alive());
        EXPECT_EQ(IllustratorApp::IsAppBooted(FileRef(bundle)), c.ours);
        EXPECT_EQ(quitter.quitBundle(bundle), c.ours ? 1 : 0);
        // A process that is not ours is given only 100 ms and must still be running, since it was
        // never signalled.
        EXPECT_EQ(through->waitForExit(c.ours ? 5000 : 100), c.ours);
        // Gives a wrong signal time to land before checking that the unrelated process lives.
        QThread::msleep(50);
        EXPECT_TRUE(unrelated->alive());

        // The version still starts: the launcher reports success only once the program is executed
        // (the sleep ends at once on a document path).
        const platform::LaunchResult started = launcher.openDocuments(bundle, {"/docs/a.ai"}, {});
        EXPECT_TRUE(started.ok) << started.detail.toStdString();
    }
}

TEST_F(LinuxCatalogue, DocumentsReachTheApplicationByteForByte)
{
    // The recorder lies in a folder whose name a shell would split.
    const QByteArray bundle = root.addBundle("Adobe Illustrator 'x' $y", "Adobe Illustrator.app",
                                             {{"CFBundleExecutable", "rec ord"}, {"Adobe Product Version", "25.0"}});
    // The script writes its arguments NUL-separated to a temporary file and renames it, so
    // args.out only ever appears complete. runs.log gets one line per run.
    installScript(bundle, "rec ord",
                  "dir=$(dirname \"$0\")\n"
                  "echo run >> \"$dir/runs.log\"\n"
                  "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/args.tmp\"\n"
                  "mv \"$dir/args.tmp\" \"$dir/args.out\"\n");
    const QByteArray mark = root.path() + "/marker";
    // Paths with spaces, quotes, command substitution, shell operators, a newline, leading dashes,
    // bytes that are not UTF-8, trailing spaces, a glob and shell variables: each must arrive as
    // one literal argument.
    const QList<QByteArray> documents = {
        root.path() + "/docs/with space.ai",
        "/docs/it's \"quoted\".ai",
        "/docs/$(touch " + mark + "1).ai",
        "/docs/`touch " + mark + "2`.ai",
        "/docs/a.ai && touch " + mark + "3 ; echo x | cat > " + mark + "4",
        "/docs/line one\nline two.ai",
        "--help",
        "-n",
        QByteArray("/docs/\xff\xfe\x80 latin.ai"),
        "/docs/trailing space ",
        "/docs/*.ai",
        "$HOME ~ \\ \t tab",
    };

    const platform::LaunchResult r = IllustratorApp::OpenWith(FileRef(bundle), documents);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The helper that started it is gone already: no zombie is left behind.
    int status = 0;
    errno = 0;
    // With WNOHANG, -1 and ECHILD mean this process has no children left at all, reaped or not.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    const QByteArray recorded = waitForFile(bundle + "/Contents/MacOS/args.out");
    QByteArray expected;
    for (const QByteArray& d : documents)
        expected += d + '\0';
    EXPECT_EQ(recorded, expected);
    // One line proves a single run of the program.
    EXPECT_EQ(waitForFile(bundle + "/Contents/MacOS/runs.log"), "run\n");
    // Any marker file would mean a shell evaluated a document name.
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(fileExists(mark + QByteArray::number(i))) << i;
}

// The recorder writes the arguments of each start, NUL-terminated, to a file of its own.
QByteArray installStartRecorder(const QByteArray& bundle)
{
    // Naming each file by the script's PID keeps concurrent starts apart; the rename makes each
    // start file appear whole.
    return installScript(bundle, "Adobe Illustrator",
                         "dir=$(dirname \"$0\")\n"
                         "printf '%s\\0' \"$@\" > \"$dir/args.$$.tmp\"\n"
                         "mv \"$dir/args.$$.tmp\" \"$dir/start.$$\"\n");
}

// The starts the recorder saw, each the list of its arguments, once `documents` arguments have
// arrived in all (or the time-out has passed).
QList<QList<QByteArray>> recordedStarts(const QByteArray& bundle, qsizetype documents)
{
    // Rescans the whole folder on each pass, so starts that finish late are picked up. After 20 s
    // it returns whatever it has found.
    const QDir folder(QFile::decodeName(bundle + "/Contents/MacOS"));
    QList<QList<QByteArray>> starts;
    QElapsedTimer timer;
    timer.start();
    do {
        starts.clear();
        qsizetype seen = 0;
        for (const QString& name : folder.entryList({QStringLiteral("start.*")}, QDir::Files)) {
            QFile f(folder.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // Every argument ends in a NUL, so splitting leaves one empty piece after the last,
            // which is dropped.
            QList<QByteArray> args = f.readAll().split('\0');
            args.removeLast(); // after the last NUL
            seen += args.size();
            starts.append(args);
        }
        if (seen >= documents)
            break;
        QThread::msleep(20);
    } while (timer.elapsed() < 20000);
    return starts;
}

// The starts joined in the order of their first documents.
QList<QByteArray> inOrder(QList<QList<QByteArray>> starts)
{
    // Document names are zero-padded numbers behind a common prefix, so sorting by the first
    // document restores the original order of the starts.
    std::sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.first() < b.first(); });
    QList<QByteArray> all;
    for (const QList<QByteArray>& start : std::as_const(starts))
        all += start;
    return all;
}

TEST_F(LinuxCatalogue, DocumentsBeyondTheArgumentLimitGoToFurtherStartsInOrder)
{
    // 40,000 absolute paths of 170 bytes: 6.8 MB, more than one start of a program can take, even
    // under the system's largest limit (6 MiB).
    QList<QByteArray> documents;
    // Each path is 6 + 150 + 1 + 6 + 3 = 166 bytes, so with its NUL and an eight-byte pointer it
    // takes 175 bytes: 7,000,000 for all 40,000.
    for (int i = 0; i < 40000; ++i)
        documents.append("/docs/" + QByteArray(150, 'x') + '/' + QByteArray::number(i).rightJustified(6, '0') + ".ai");
    const struct {
        const char* what;
        bool reckoned; // the space the launcher reckons, else more than the system takes
    } rows[] = {
        {"the documents spread as reckoned", true},
        // Each start refused as too long (E2BIG) is made again with half its documents.
        {"the system takes less than reckoned", false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray bundle = root.addIllustrator(QStringLiteral("Adobe Illustrator %1").arg(n++), "25.0");
        const QByteArray exe = installStartRecorder(bundle);
        // With a gigabyte reckoned, startSizes puts everything into one start, which the system
        // must refuse; the launcher then has to split the documents itself.
        const qsizetype space = row.reckoned ? LinuxLauncher::argumentSpace(exe) : qsizetype(1) << 30;
        const qsizetype reckonedStarts = LinuxLauncher::startSizes(documents, space).size();
        if (row.reckoned)
            ASSERT_GE(reckonedStarts, 2);
        else
            ASSERT_EQ(reckonedStarts, 1);

        const platform::LaunchResult r = LinuxLauncher::startInTurns(exe, documents, space, {});
        ASSERT_TRUE(r.ok) << r.detail.toStdString();
        // documentsStarted counts documents, not starts, so it must equal the whole list.
        EXPECT_EQ(r.documentsStarted, documents.size());
        // Each start holds a stretch of the documents in their order; together they hold each once.
        const QList<QList<QByteArray>> starts = recordedStarts(bundle, documents.size());
        EXPECT_GE(starts.size(), 2);
        const QList<QByteArray> all = inOrder(starts);
        EXPECT_TRUE(all == documents) << all.size() << " arguments in " << starts.size() << " starts";
    }
    int status = 0;
    // After all starts of both rows, no child may be left unreaped.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
}

// A quit while a long list is being started: the starts still to come are not made, and the result
// counts the documents of the starts already made (they are open).
TEST_F(LinuxCatalogue, AQuitStopsTheStartsStillToCome)
{
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator 2021", "25.0");
    const QByteArray exe = installStartRecorder(bundle);
    QList<QByteArray> documents;
    for (int i = 0; i < 12; ++i)
        documents.append("/docs/" + QByteArray::number(i).rightJustified(2, '0') + ".ai");
    // Three documents of 12 bytes to a start: four starts.
    const qsizetype space = 3 * (12 + 1 + qsizetype(sizeof(char*)));
    ASSERT_EQ(LinuxLauncher::startSizes(documents, space), (QList<qsizetype>{3, 3, 3, 3}));

    int asked = 0;
    // The callback is asked before each start. It answers true twice and false the third time, so
    // two starts of three documents are made and the rest never begin.
    const platform::LaunchResult r = LinuxLauncher::startInTurns(exe, documents, space, [&asked] {
        return ++asked <= 2; // the quit comes during the second start
    });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, platform::LaunchResult::Failure::Stopped);
    EXPECT_EQ(r.documentsStarted, 6);
    // Asked three times, not four: after the first false, nothing more is asked.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(inOrder(recordedStarts(bundle, 6)), documents.first(6));
}

TEST_F(LinuxCatalogue, AStartThatFailsPartWayTellsHowManyDocumentsWereStarted)
{
    const QByteArray bundle = root.addIllustrator("Adobe Illustrator 2021", "25.0");
    installStartRecorder(bundle);
    // The third document is longer than one argument may be: no start can take it.
    const QList<QByteArray> documents = {"/docs/a.ai", "/docs/b.ai", "/docs/" + QByteArray(200000, 'y'), "/docs/c.ai"};
    const platform::LaunchResult r = launcher.openDocuments(bundle, documents, {});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failure, platform::LaunchResult::Failure::StartFailed);
    EXPECT_EQ(r.detail, QString::fromLocal8Bit(std::strerror(E2BIG)));
    EXPECT_EQ(r.documentsStarted, 2);
    EXPECT_EQ(recordedStarts(bundle, 2), (QList<QList<QByteArray>>{{"/docs/a.ai", "/docs/b.ai"}}));
}

struct StartSplit {
    const char* name;
    QList<qsizetype> lengths; // of the documents
    qsizetype space;
    QList<qsizetype> expected;
};

TEST(LinuxLauncherTest, EachStartTakesAsManyDocumentsAsItsSpaceHolds)
{
    // A document of n bytes takes n + 1 (its NUL) + 8 (its pointer).
    const qsizetype oneArgument = 32 * ::sysconf(_SC_PAGESIZE);
    // Worked with n + 9 per document and a space of 100: three 21-byte documents take 90, a fourth
    // would make 120, and two of 41 fill exactly 100 while 41 and 42 need 101. A 200-byte document
    // takes 209 alone, and the two 10-byte ones after it share 38. An argument of oneArgument
    // bytes is never combined, even with a gigabyte of space; one byte shorter, all three fit.
    const QList<StartSplit> cases = {
        {"nothing", {}, 100, {}},
        {"all in one", {21, 21, 21}, 100, {3}},
        {"one more goes to a second start", {21, 21, 21, 21}, 100, {3, 1}},
        {"exactly full", {41, 41}, 100, {2}},
        {"one byte over", {41, 42}, 100, {1, 1}},
        {"a document larger than a start goes alone", {10, 200, 10, 10}, 100, {1, 1, 2}},
        {"a document longer than one argument goes alone", {10, oneArgument, 10}, 1 << 30, {1, 1, 1}},
        {"the longest argument there may be", {10, oneArgument - 1, 10}, 1 << 30, {3}},
    };
    for (const StartSplit& c : cases) {
        QList<QByteArray> documents;
        for (qsizetype n : c.lengths)
            documents.append(QByteArray(n, 'd'));
        EXPECT_EQ(LinuxLauncher::startSizes(documents, c.space), c.expected) << c.name;
    }
}

TEST(LinuxLauncherTest, ExecutableIsReadFromNestedPlists)
{
    CatalogueFixtures::AppRoot root;
    ASSERT_TRUE(root.isValid());
    const QByteArray bundle = root.addBundle("Adobe Illustrator X", "Adobe Illustrator.app", {});
    const QByteArray exe = installScript(bundle, "app", "exit 0\n");
    // Twenty levels of nesting in either format must not stop the executable key from being found.
    for (const QByteArray& plist : {makeNestedXmlPlist({{"CFBundleExecutable", "app"}}, 20),
                                    makeNestedBinaryPlist({{"CFBundleExecutable", "app"}}, 20)}) {
        writeInfoPlist(bundle, plist);
        platform::LaunchResult::Failure failure = platform::LaunchResult::Failure::None;
        EXPECT_EQ(LinuxLauncher::bundleExecutable(bundle, &failure), exe) << int(failure);
    }
}

struct LaunchFailure {
    const char* name;
    // makePlist results are never empty, so only the "no Info.plist" case leaves the file out.
    QByteArray plist;      // empty: no Info.plist
    QByteArray exeName;    // file made in Contents/MacOS, empty for none
    QByteArray exeContent; // empty with a name: a folder
    mode_t mode;
    platform::LaunchResult::Failure expected;
};

TEST_F(LinuxCatalogue, FailedStartsAreReported)
{
    const QByteArray mark = root.path() + "/ran";
    using F = platform::LaunchResult::Failure;
    // Every case whose script would run sets up a program that touches mark, so the file's absence
    // at the end shows none of these programs ran.
    const QList<LaunchFailure> cases = {
        {"no Info.plist", "", "app", "#!/bin/sh\ntouch " + mark + "\n", 0755, F::NoProgram},
        {"no executable key", makePlist({{"CFBundleVersion", "1"}}), "app", "#!/bin/sh\ntouch " + mark + "\n", 0755,
         F::NoProgram},
        {"key names a path out of the bundle", makePlist({{"CFBundleExecutable", "../../../../bin/sh"}}), "", "", 0,
         F::InvalidProgram},
        {"key names the folder itself", makePlist({{"CFBundleExecutable", ".."}}), "", "", 0, F::InvalidProgram},
        {"executable missing", makePlist({{"CFBundleExecutable", "app"}}), "", "", 0, F::ProgramMissing},
        {"not executable", makePlist({{"CFBundleExecutable", "app"}}), "app", "#!/bin/sh\ntouch " + mark + "\n", 0644,
         F::NotExecutable},
        {"a folder", makePlist({{"CFBundleExecutable", "app"}}), "app", "", 0755, F::ProgramMissing},
        {"not a program the system can run", makePlist({{"CFBundleExecutable", "app"}}), "app",
         "garbage without an interpreter line\n", 0755, F::StartFailed},
        {"Info.plist too deep to parse", makeNestedBinaryPlist({{"CFBundleExecutable", "app"}}, 100000), "app",
         "#!/bin/sh\ntouch " + mark + "\n", 0755, F::NoProgram},
        {"Info.plist sharing its arrays", makeNestedBinaryPlist({{"CFBundleExecutable", "app"}}, 20, 2), "app",
         "#!/bin/sh\ntouch " + mark + "\n", 0755, F::NoProgram},
    };
    int n = 0;
    for (const LaunchFailure& c : cases) {
        const QByteArray bundle = root.addBundle(QStringLiteral("Case %1").arg(n++), "Test.app", {});
        // addBundle may write an Info.plist; removing it first gives each case only what it writes
        // itself.
        QFile::remove(QFile::decodeName(bundle + "/Contents/Info.plist"));
        if (!c.plist.isEmpty())
            writeInfoPlist(bundle, c.plist);
        if (!c.exeName.isEmpty()) {
            const QByteArray exe = bundle + "/Contents/MacOS/" + c.exeName;
            if (c.exeContent.isEmpty()) {
                // An empty content with a name makes a folder where the executable should be.
                QDir().mkpath(QFile::decodeName(exe));
            } else {
                QFile f(QFile::decodeName(exe));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.exeContent);
                f.close();
                ::chmod(exe.constData(), c.mode);
            }
        }
        const platform::LaunchResult r = launcher.openDocuments(bundle, {"/docs/a.ai"}, {});
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.failure, c.expected) << c.name;
        if (c.expected == F::StartFailed) {
            EXPECT_FALSE(r.detail.isEmpty()) << c.name;
        }
    }
    // A bundle that does not exist reports NoProgram as well.
    EXPECT_EQ(launcher.openDocuments(root.path() + "/gone.app", {"/docs/a.ai"}, {}).failure, F::NoProgram);
    // Allows any process that did wrongly start to reach its touch before the check below.
    QThread::msleep(100);
    EXPECT_FALSE(fileExists(mark));
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
}

} // namespace
