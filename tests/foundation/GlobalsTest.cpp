/*
 * Tests the Globals helpers against fakes installed by ScopedFakes. It covers the quit request and
 * its single retry, the OK alert and its standard-error line, bringing the application to the
 * front, recursive copying of files and folders, the paired icon replacement done by copyFile, and
 * the settings picture. While a ScopedFakes is alive, every call lands on its recorders, which the
 * test then reads. The copy tests work on real files in a temporary folder that each Copy test
 * gets fresh.
 */
#include "foundation/BundleResources.h"
#include "foundation/FileRef.h"
#include "foundation/Globals.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The parent folders are created first. An ASSERT inside a void helper records the failure and
// returns from the helper only, not from the test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// A missing file reads as "<missing>", so it never equals expected content, not even empty
// content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

FileRef ref(const QString& path)
{
    return FileRef::fromPath(path);
}

// If the first request throws, AppQuit asks exactly once more. If both throw, the exception
// escapes and no quit counts as requested.
TEST(AppQuit, AsksOnceMoreWhenTheFirstRequestFails)
{
    {
        fakes::ScopedFakes fakes;
        EXPECT_FALSE(Globals::quitRequested());
        Globals::AppQuit();
        EXPECT_EQ(fakes.app.quitRequests, QList<int>{0});
        EXPECT_TRUE(Globals::quitRequested());
    }
    {
        fakes::ScopedFakes fakes;
        // Makes only the first request throw.
        fakes.app.throwFirst = 1;
        EXPECT_NO_THROW(Globals::AppQuit());
        EXPECT_EQ(fakes.app.quitRequests, (QList<int>{0, 0}));
        EXPECT_TRUE(Globals::quitRequested());
    }
    {
        fakes::ScopedFakes fakes;
        fakes.app.throwFirst = 2;
        EXPECT_THROW(Globals::AppQuit(), std::runtime_error);
        EXPECT_EQ(fakes.app.quitRequests.size(), 2); // never a third time
        EXPECT_FALSE(Globals::quitRequested());
    }
}

// The request belongs to the application it was made on. A nested ScopedFakes sees none, and the
// first application's request is visible again once the nested scope ends.
TEST(AppQuit, TheRequestBelongsToTheApplicationThatWasAsked)
{
    // Installs empty services so that no application is present.
    platform::ScopedServices none({});
    EXPECT_FALSE(Globals::quitRequested()) << "no application, no request";
    fakes::ScopedFakes first;
    Globals::AppQuit();
    {
        fakes::ScopedFakes second; // a new run
        EXPECT_FALSE(Globals::quitRequested());
    }
    EXPECT_TRUE(Globals::quitRequested()) << "the first application is still quitting";
}

// Both calls record one alert each: the caution icon, a single OK button that Escape also picks
// (index 0), brought to the front, with no parent unless one is passed.
TEST(ShowAlertModalOK, OneOkButtonWithTheCautionIcon)
{
    fakes::ScopedFakes fakes;
    QWidget parent;
    Globals::ShowAlertModalOK("Message", "First\rSecond");
    Globals::ShowAlertModalOK("With parent", QString(), &parent);
    ASSERT_EQ(fakes.alerts.alerts.size(), 2);
    const platform::AlertRequest& first = fakes.alerts.alerts.at(0);
    EXPECT_EQ(first.icon, platform::AlertIcon::Caution);
    EXPECT_EQ(first.message, "Message");
    EXPECT_EQ(first.explanation, "First\rSecond"); // the text keeps its CR; showing it is the sink's
    EXPECT_EQ(first.buttons, QStringList{"OK"});
    EXPECT_EQ(first.escapeButton, 0);
    EXPECT_EQ(first.parent, nullptr);
    EXPECT_TRUE(first.bringToFront);
    EXPECT_EQ(fakes.alerts.alerts.at(1).parent, &parent);
}

// It tells as every told alert does: its words on standard error, and a box only where someone can
// answer it; where nobody can, nothing waits.
TEST(ShowAlertModalOK, IsSaidOnStandardErrorAndShownOnlyWhereItCanBeAnswered)
{
    // The explanation is split at the CR and each part ends with a full stop. The box is recorded
    // only when the fake says someone can answer it.
    for (const bool answerable : {true, false}) {
        SCOPED_TRACE(answerable);
        fakes::ScopedFakes fakes;
        fakes.alerts.answerable = answerable;
        testing::internal::CaptureStderr();
        Globals::ShowAlertModalOK("Message", "First\rSecond");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "vornai: Message. First. Second.\n");
        EXPECT_EQ(fakes.alerts.alerts.size(), answerable ? 1 : 0);
    }
}

TEST(SetFrontMyself, BringsTheApplicationToTheFront)
{
    fakes::ScopedFakes fakes;
    Globals::SetFrontMyself();
    EXPECT_EQ(fakes.app.bringToFrontCount, 1);
}

// Each Copy test gets a new temporary folder; at() turns a relative name into a path inside it.
class Copy : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString at(const QString& relative) const { return dir.filePath(relative); }
    QTemporaryDir dir;
};

// When the destination is an existing folder, the file goes inside it under its own name;
// otherwise the destination is the new name.
TEST_F(Copy, AFileIntoAFolderOrOntoANewName)
{
    writeFile(at("src/a.icns"), "icon");
    QDir().mkpath(at("dst"));
    EXPECT_TRUE(Globals::CopyFileOrFolder(ref(at("src/a.icns")), ref(at("dst"))));
    EXPECT_EQ(readFile(at("dst/a.icns")), "icon");
    EXPECT_TRUE(Globals::CopyFileOrFolder(ref(at("src/a.icns")), ref(at("dst/b.icns"))));
    EXPECT_EQ(readFile(at("dst/b.icns")), "icon");
    // An existing file is not written over; a missing source copies nothing.
    EXPECT_FALSE(Globals::CopyFileOrFolder(ref(at("src/a.icns")), ref(at("dst/b.icns"))));
    EXPECT_FALSE(Globals::CopyFileOrFolder(ref(at("src/none")), ref(at("dst"))));
    // A null source copies nothing and returns false.
    EXPECT_FALSE(Globals::CopyFileOrFolder(FileRef(), ref(at("dst"))));
}

// The link is copied as a link with its relative target, so in the copy it points to the copy's
// one.txt.
TEST_F(Copy, AFolderWithEverythingInItAndLinksAsLinks)
{
    writeFile(at("src/Folder/one.txt"), "1");
    writeFile(at("src/Folder/sub/two.txt"), "2");
    ASSERT_EQ(::symlink("one.txt", at("src/Folder/link").toUtf8().constData()), 0);
    QDir().mkpath(at("dst"));
    EXPECT_TRUE(Globals::CopyFileOrFolder(ref(at("src/Folder")), ref(at("dst"))));
    EXPECT_EQ(readFile(at("dst/Folder/one.txt")), "1");
    EXPECT_EQ(readFile(at("dst/Folder/sub/two.txt")), "2");
    EXPECT_EQ(QFileInfo(at("dst/Folder/link")).symLinkTarget(), at("dst/Folder/one.txt"));
}

// Copying onto an existing folder of the same name merges into it and keeps the files already
// there.
TEST_F(Copy, IntoAnExistingNamesakeFolder)
{
    writeFile(at("src/Folder/new.txt"), "new");
    writeFile(at("dst/Folder/old.txt"), "old");
    EXPECT_TRUE(Globals::CopyFileOrFolder(ref(at("src/Folder")), ref(at("dst"))));
    EXPECT_EQ(readFile(at("dst/Folder/new.txt")), "new");
    EXPECT_EQ(readFile(at("dst/Folder/old.txt")), "old");
}

// A file with the folder's name blocks the copy and is left untouched.
TEST_F(Copy, ANamesakeFileRefusesTheFolder)
{
    writeFile(at("src/Folder/new.txt"), "new");
    writeFile(at("dst/Folder"), "a file");
    EXPECT_FALSE(Globals::CopyFileOrFolder(ref(at("src/Folder")), ref(at("dst"))));
    EXPECT_EQ(readFile(at("dst/Folder")), "a file");
}

TEST_F(Copy, AFailingItemStopsTheCopyAndKeepsWhatCameBefore)
{
    writeFile(at("src/Folder/a.txt"), "a");
    writeFile(at("src/Folder/b.txt"), "b");
    writeFile(at("src/Folder/c.txt"), "c");
    // A folder where b.txt must go makes that item fail, even for root.
    QDir().mkpath(at("dst/Folder/b.txt"));
    // The expectations require a.txt to be copied and c.txt not, so the copy goes in name order
    // and stops at b.txt.
    EXPECT_FALSE(Globals::CopyFileOrFolder(ref(at("src/Folder")), ref(at("dst"))));
    EXPECT_EQ(readFile(at("dst/Folder/a.txt")), "a");
    EXPECT_FALSE(QFile::exists(at("dst/Folder/c.txt")));
}

TEST_F(Copy, SpecialFilesAreNotRead)
{
    writeFile(at("src/Folder/a.txt"), "a");
    ASSERT_EQ(::mkfifo(at("src/Folder/pipe").toUtf8().constData(), 0600), 0);
    QDir().mkpath(at("dst"));
    // The pipe fails its item without being opened for reading, which would block; a.txt before it
    // is still copied.
    EXPECT_FALSE(Globals::CopyFileOrFolder(ref(at("src/Folder")), ref(at("dst")))); // and does not hang
    EXPECT_EQ(readFile(at("dst/Folder/a.txt")), "a");
}

// A copy is refused into the folder itself, into a path inside it (existing or not), or through a
// link that leads to it. No nested copy is left behind.
TEST_F(Copy, AFolderIsNeverCopiedIntoItself)
{
    writeFile(at("src/Folder/a.txt"), "a");
    EXPECT_FALSE(Globals::CopyFileOrFolder(ref(at("src/Folder")), ref(at("src/Folder"))));
    EXPECT_FALSE(Globals::CopyFileOrFolder(ref(at("src/Folder")), ref(at("src/Folder/inner"))));
    QDir().mkpath(at("src/Folder/deeper"));
    EXPECT_FALSE(Globals::CopyFileOrFolder(ref(at("src/Folder")), ref(at("src/Folder/deeper"))));
    // Through a link to it too.
    ASSERT_EQ(::symlink(at("src/Folder").toUtf8().constData(), at("alias").toUtf8().constData()), 0);
    EXPECT_FALSE(Globals::CopyFileOrFolder(ref(at("src/Folder")), ref(at("alias"))));
    EXPECT_FALSE(QFile::exists(at("src/Folder/Folder")));
    EXPECT_FALSE(QFile::exists(at("src/Folder/deeper/Folder")));
    // Into a folder beside it is fine.
    QDir().mkpath(at("src/Other"));
    EXPECT_TRUE(Globals::CopyFileOrFolder(ref(at("src/Folder")), ref(at("src/Other"))));
    EXPECT_EQ(readFile(at("src/Other/Folder/a.txt")), "a");
}

// copyFile replaces two destinations together. It returns an empty string on success and a
// non-empty message on any failure, in which case both destinations keep their old bytes.
TEST_F(Copy, CopyFileReplacesBothOrNeither)
{
    writeFile(at("ill/ai.icns"), "new ai");
    writeFile(at("ill/eps.icns"), "new eps");
    writeFile(at("own/ai_ai_primary.icns"), "old ai");
    writeFile(at("own/ai_eps.icns"), "old eps");

    // The second source is missing: nothing changes, and the answer says why.
    QString answer = copyFile(ref(at("ill/ai.icns")), ref(at("own/ai_ai_primary.icns")), ref(at("ill/none.icns")),
                              ref(at("own/ai_eps.icns")));
    EXPECT_FALSE(answer.isEmpty());
    EXPECT_EQ(readFile(at("own/ai_ai_primary.icns")), "old ai");
    EXPECT_EQ(readFile(at("own/ai_eps.icns")), "old eps");
    // Hidden files are counted too, so a leftover temporary file would raise the count above 2.
    EXPECT_EQ(QDir(at("own")).entryList(QDir::Files | QDir::Hidden).size(), 2); // no leftovers

    // A destination folder that does not exist.
    answer = copyFile(ref(at("ill/ai.icns")), ref(at("gone/a.icns")), ref(at("ill/eps.icns")), ref(at("own/b.icns")));
    EXPECT_FALSE(answer.isEmpty());

    // The second destination cannot be replaced (a folder stands there): the first keeps its old bytes.
    QDir().mkpath(at("own/blocked.icns"));
    answer = copyFile(ref(at("ill/ai.icns")), ref(at("own/ai_ai_primary.icns")), ref(at("ill/eps.icns")),
                      ref(at("own/blocked.icns")));
    EXPECT_FALSE(answer.isEmpty());
    EXPECT_EQ(readFile(at("own/ai_ai_primary.icns")), "old ai");
    EXPECT_EQ(QDir(at("own")).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // The blocking folder is removed so that the final pair can succeed.
    QDir().rmdir(at("own/blocked.icns"));

    answer = copyFile(ref(at("ill/ai.icns")), ref(at("own/ai_ai_primary.icns")), ref(at("ill/eps.icns")),
                      ref(at("own/ai_eps.icns")));
    EXPECT_EQ(answer, QString());
    EXPECT_EQ(readFile(at("own/ai_ai_primary.icns")), "new ai");
    EXPECT_EQ(readFile(at("own/ai_eps.icns")), "new eps");
    EXPECT_EQ(QDir(at("own")).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(Setting, ThePictureOfTheSettingsButton)
{
    // Setting returns SVG markup, and returns the same bytes on every call; on failure the first
    // 80 bytes are shown.
    const QByteArray first = Setting();
    EXPECT_TRUE(first.contains("<svg")) << first.left(80).toStdString();
    EXPECT_EQ(Setting(), first);
}

} // namespace
