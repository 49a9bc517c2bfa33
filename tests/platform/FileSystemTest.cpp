// The Linux file-system, copy and quit-signal services on real files in a temporary folder.

#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "platform/linux/LinuxQuitSignals.h"

#include "ScratchFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::FileStatus;
using platform::FileSystem;

namespace {

class FileSystemTest : public ScratchFolder {};

TEST_F(FileSystemTest, StatusTellsWhatAnItemIsWithAndWithoutFollowingLinks)
{
    // The link points at the 5-byte file, and "dangling" points at "gone", which is never made, so
    // following it finds nothing while the link itself is there.
    const QByteArray file = write("doc.ai", "12345");
    ASSERT_EQ(::mkdir(path("folder").constData(), 0755), 0);
    ASSERT_EQ(::symlink(file.constData(), path("link").constData()), 0);
    ASSERT_EQ(::symlink(path("gone").constData(), path("dangling").constData()), 0);
    ASSERT_EQ(::mkfifo(path("fifo").constData(), 0600), 0);

    using Type = FileStatus::Type;
    struct Case {
        QByteArray path;
        Type followed;
        Type itself;
    };
    // Each row gives what status (which follows links) and linkStatus (which looks at the item
    // itself) must report; an empty path reads as Missing on both rather than failing.
    const Case cases[] = {
        {file, Type::Regular, Type::Regular},         {path("folder"), Type::Directory, Type::Directory},
        {path("link"), Type::Regular, Type::SymLink}, {path("dangling"), Type::Missing, Type::SymLink},
        {path("fifo"), Type::Other, Type::Other},     {path("missing"), Type::Missing, Type::Missing},
        {QByteArray(), Type::Missing, Type::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.constData());
        EXPECT_EQ(FileSystem::status(c.path).type, c.followed);
        EXPECT_EQ(FileSystem::linkStatus(c.path).type, c.itself);
    }
    // status follows the link, so the size is the target's: "12345" is 5 bytes.
    EXPECT_EQ(FileSystem::status(path("link")).size, 5);
    // An item that is not there reports a size of -1, not 0.
    EXPECT_EQ(FileSystem::linkStatus(path("missing")).size, -1);
}

TEST_F(FileSystemTest, SameFileAndRealPathSeeThroughLinksButNotThroughCopies)
{
    const QByteArray file = write("doc.ai", "same bytes");
    const QByteArray copy = write("copy.ai", "same bytes");
    ASSERT_EQ(::link(file.constData(), path("hard").constData()), 0);
    ASSERT_EQ(::symlink(file.constData(), path("soft").constData()), 0);
    // "loop" points at itself, so resolving it can never finish; realPath must give up with an
    // empty result.
    ASSERT_EQ(::symlink(path("loop").constData(), path("loop").constData()), 0);

    EXPECT_TRUE(FileSystem::sameFile(file, path("hard")));
    EXPECT_TRUE(FileSystem::sameFile(file, path("soft")));
    EXPECT_FALSE(FileSystem::sameFile(file, copy));
    // Two equal strings naming nothing are not the same file: sameFile needs an item on both
    // sides.
    EXPECT_FALSE(FileSystem::sameFile(path("missing"), path("missing")));

    const QByteArray real = FileSystem::realPath(file);
    EXPECT_EQ(FileSystem::realPath(path("soft")), real);
    // Resolution walks each part on disk, so "sub/.." fails while "sub" is absent instead of being
    // dropped as text.
    EXPECT_EQ(FileSystem::realPath(root + "/./sub/../doc.ai"), QByteArray()); // "sub" does not exist
    ASSERT_EQ(::mkdir(path("sub").constData(), 0755), 0);
    EXPECT_EQ(FileSystem::realPath(root + "/./sub/../doc.ai"), real);
    EXPECT_TRUE(FileSystem::realPath(path("loop")).isEmpty());
    EXPECT_TRUE(FileSystem::realPath(QByteArray()).isEmpty());
}

TEST_F(FileSystemTest, FolderEntriesKeepNameBytesAndLeaveOutDotEntries)
{
    const QByteArray latin1Name = QByteArray("caf\xe9.ai"); // not valid UTF-8
    write("a.ai", "x");
    // The name is made with raw bytes through open, so no text encoding touches it; O_EXCL makes
    // the call fail if the item already exists.
    const int fd = ::open((root + '/' + latin1Name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    const std::optional<QList<QByteArray>> entries = FileSystem::folderEntries(root);
    ASSERT_TRUE(entries.has_value());
    QList<QByteArray> names = *entries;
    // The system lists a folder in no fixed order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QList<QByteArray>{"a.ai", latin1Name}));

    // A file or a missing path gives no list at all, while an empty folder gives an empty list, so
    // failure and "no entries" stay apart.
    EXPECT_FALSE(FileSystem::folderEntries(path("a.ai")).has_value());
    EXPECT_FALSE(FileSystem::folderEntries(path("missing")).has_value());
    ASSERT_EQ(::mkdir(path("empty").constData(), 0755), 0);
    EXPECT_EQ(FileSystem::folderEntries(path("empty")), QList<QByteArray>());
}

TEST_F(FileSystemTest, ReadWholeFileTakesOnlyRegularFilesWithinTheLimitAndNeverWaitsOnAFifo)
{
    const QByteArray file = write("icon.icns", "0123456789");
    write("empty.icns", "");
    ASSERT_EQ(::mkfifo(path("fifo").constData(), 0600), 0);

    EXPECT_EQ(FileSystem::readWholeFile(file, 10), QByteArray("0123456789"));
    // The limit is inclusive: 10 bytes fit a limit of 10 but not one of 9.
    EXPECT_FALSE(FileSystem::readWholeFile(file, 9).has_value());
    // An empty regular file gives no result either, the same as a failure.
    EXPECT_FALSE(FileSystem::readWholeFile(path("empty.icns"), 10).has_value());
    EXPECT_FALSE(FileSystem::readWholeFile(root, 1 << 20).has_value());
    EXPECT_FALSE(FileSystem::readWholeFile(path("missing"), 10).has_value());
    // No writer ever opens the FIFO: a blocking open would hang here.
    EXPECT_FALSE(FileSystem::readWholeFile(path("fifo"), 10).has_value());
}

TEST_F(FileSystemTest, CopyToNewFileMakesAHiddenReadableCopyOrSaysWhichStepFailed)
{
    // The source is 0600, so the 0644 checked below shows that the copy's mode is set by
    // copyToNewFile and not taken from the source.
    const QByteArray source = write("ai_eps.icns", QByteArray(200 * 1024, 'e'));
    ASSERT_EQ(::chmod(source.constData(), 0600), 0);
    ASSERT_EQ(::mkdir(path("out").constData(), 0755), 0);

    const platform::CopyResult copied = platform::FileCopy::copyToNewFile(source, path("out"), "eps.icns");
    ASSERT_EQ(copied.failure, platform::CopyResult::Failure::None);
    // The copy is hidden under a leading dot, with the given name and a further part after it,
    // inside the target folder.
    EXPECT_TRUE(copied.copy.startsWith(path("out") + "/.eps.icns.")) << copied.copy.constData();
    QFile result(QFile::decodeName(copied.copy));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray(200 * 1024, 'e'));
    struct stat st {};
    ASSERT_EQ(::stat(copied.copy.constData(), &st), 0);
    // Only the permission bits are compared; the file-type bits in st_mode are masked off.
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    const platform::CopyResult unreadable = platform::FileCopy::copyToNewFile(path("missing"), path("out"), "x");
    EXPECT_EQ(unreadable.failure, platform::CopyResult::Failure::CannotRead);
    EXPECT_FALSE(unreadable.systemError.isEmpty());
    const platform::CopyResult nowhere = platform::FileCopy::copyToNewFile(source, path("no-folder"), "x");
    EXPECT_EQ(nowhere.failure, platform::CopyResult::Failure::CannotCreate);
    // When the copy cannot be created, no path comes back.
    EXPECT_TRUE(nowhere.copy.isEmpty());

    // Put in place over the old file in one step; a rename that cannot happen says why.
    const QByteArray destination = write("out/eps.icns", "old");
    // replace answers with an empty text on success and with the reason otherwise.
    EXPECT_TRUE(platform::FileCopy::replace(copied.copy, destination).isEmpty());
    EXPECT_EQ(FileSystem::status(destination).size, 200 * 1024);
    EXPECT_FALSE(FileSystem::status(copied.copy).exists());
    EXPECT_FALSE(platform::FileCopy::replace(path("missing"), destination).isEmpty());
    // Only the destination is left in "out": the failed copies and the moved temporary file left
    // nothing behind.
    EXPECT_EQ(FileSystem::folderEntries(path("out")), QList<QByteArray>{"eps.icns"});
}

TEST_F(FileSystemTest, RemoveFileRemovesFilesAndLinksButNeverAFolder)
{
    const QByteArray file = write("doc.ai", "x");
    ASSERT_EQ(::symlink(file.constData(), path("link").constData()), 0);
    ASSERT_EQ(::mkdir(path("folder").constData(), 0755), 0);

    // Removing a link unlinks the link itself, never its target.
    EXPECT_TRUE(FileSystem::removeFile(path("link")));
    EXPECT_TRUE(FileSystem::status(file).exists()); // the link went, not its target
    EXPECT_TRUE(FileSystem::removeFile(file));
    // A folder is refused and stays in place; an empty path is refused as well.
    EXPECT_FALSE(FileSystem::removeFile(path("folder")));
    EXPECT_TRUE(FileSystem::status(path("folder")).isDirectory());
    EXPECT_FALSE(FileSystem::removeFile(QByteArray()));
}

// Passing nullptr as the new action only reads the current handler without changing it.
bool handlerIsDefault(int sig)
{
    struct sigaction current = {};
    ::sigaction(sig, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

TEST(LinuxQuitSignalsTest, EachQuitSignalReachesTheEventLoopAndStoppingRestoresTheDefaults)
{
    int quits = 0;
    {
        platform::LinuxQuitSignals watcher;
        ASSERT_TRUE(watcher.watch([&quits] { ++quits; }));
        // A second watch on the same watcher still succeeds, but it must not replace the first
        // callback; this one fails the test if it ever runs.
        EXPECT_TRUE(watcher.watch([] { ADD_FAILURE() << "the second handler replaced the first"; }));
        // One watcher per process: the handler writes into a single pipe.
        platform::LinuxQuitSignals second;
        // A second watcher is refused while the first one is watching.
        EXPECT_FALSE(second.watch([] {}));

        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(sig);
            const int before = quits;
            ASSERT_EQ(::raise(sig), 0); // would end the test binary without the handler
            // Delivery goes through the event loop, so events are pumped in 50 ms slices for up to
            // 10 s until the count moves.
            QDeadlineTimer deadline(10000);
            while (quits == before && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            EXPECT_EQ(quits, before + 1);
        }
        // Stopping must put the default action back for all three signals.
        watcher.stopWatching();
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            EXPECT_TRUE(handlerIsDefault(sig)) << sig;

        // Watching can start again after a stop.
        EXPECT_TRUE(second.watch([] {}));
        EXPECT_FALSE(handlerIsDefault(SIGTERM));
    }
    // Going away stops watching.
    EXPECT_TRUE(handlerIsDefault(SIGTERM));
    // Three signals were raised, and each reached the callback exactly once.
    EXPECT_EQ(quits, 3);
}

// Work that does not return to the event loop takes a waiting request itself, once: the event loop
// then finds nothing more to hand on.
TEST(LinuxQuitSignalsTest, APendingRequestIsDeliveredOnceWithoutTheEventLoop)
{
    int quits = 0;
    platform::LinuxQuitSignals watcher;
    // Without a watch there is nothing to deliver, so deliverPending answers false.
    EXPECT_FALSE(watcher.deliverPending()); // not watching
    ASSERT_TRUE(watcher.watch([&quits] { ++quits; }));
    EXPECT_FALSE(watcher.deliverPending());
    for (int round = 1; round <= 2; ++round) {
        ASSERT_EQ(::raise(SIGTERM), 0);
        // deliverPending runs the callback itself and answers true when a request was waiting.
        EXPECT_TRUE(watcher.deliverPending());
        EXPECT_EQ(quits, round);
        EXPECT_FALSE(watcher.deliverPending());
        // The request was already taken, so the event loop must not run the callback a second
        // time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(quits, round);
    }
    // Two signals before anyone looks are one request.
    ::raise(SIGINT);
    ::raise(SIGHUP);
    // SIGINT and SIGHUP raised before anything looks collapse into a single request, so only one
    // callback runs.
    EXPECT_TRUE(watcher.deliverPending());
    EXPECT_FALSE(watcher.deliverPending());
    EXPECT_EQ(quits, 3);
}

} // namespace
