#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"
#include "support/ReaderProcesses.h"
#include "support/TracePipe.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <csignal>
#include <locale.h>

namespace {

QString toolPath()
{
    return QDir(qEnvironmentVariable("VORNAI_TEST_BUILD_DIR"))
        .filePath(QStringLiteral("tools/fileinfo/vornai-fileinfo"));
}

QByteArray runTool(const QStringList& arguments, int* exitCode, const std::function<void()>& inChild = {})
{
    QProcess tool;
    if (inChild)
        tool.setChildProcessModifier(inChild);
    tool.start(toolPath(), arguments);
    if (!tool.waitForFinished(20'000))
        return "TIMEOUT";
    *exitCode = tool.exitCode();
    return tool.readAllStandardOutput();
}

} // namespace

TEST(FileInfoTool, PrintsTheExportTextAndTheTimeOfEachFile)
{
    if (!QFile::exists(toolPath()))
        GTEST_SKIP() << "vornai-fileinfo is not built";
    docfix::Folder folder;
    const FileRef a =
        folder.write(QStringLiteral("a.ai"),
                     docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 24.0"), QStringLiteral("22.0.0")));
    int exitCode = -1;
    const QByteArray out = runTool({a.path(), folder.ref(QStringLiteral("missing.ai")).path(), a.path()}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // One block per file, separated by "=====" lines.
    QList<QByteArray> blocks;
    for (qsizetype from = 0;;) {
        const qsizetype at = out.indexOf("\n=====\n", from);
        blocks.append(out.mid(from, at < 0 ? -1 : at + 1 - from));
        if (at < 0)
            break;
        from = at + 7;
    }
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_TRUE(blocks[0].startsWith("Info\tValue\nFile Name\ta.ai\n"));
    EXPECT_TRUE(blocks[0].contains(
        "\nCreated:\tIllustrator CC 2018 (22.0.0)\nSaved:\tIllustrator 2020 (24.0)\n-----\ntime-us="));
    EXPECT_EQ(blocks[1], "NO RECORD\n");
    EXPECT_TRUE(blocks[2].endsWith("\n"));

    const QByteArray japanese = runTool({QStringLiteral("--lang"), QStringLiteral("ja"), a.path()}, &exitCode);
    EXPECT_TRUE(japanese.startsWith(QStringLiteral("項目\t").toUtf8()));
    EXPECT_EQ(runTool({QStringLiteral("--bogus")}, &exitCode), QByteArray());
    EXPECT_EQ(exitCode, 2);
}

// A regular file that never has data (a tracefs trace_pipe bound over pipe.ai) is a read error once
// reads have made no progress for the stall bound (3 s, the one wait here); the next file is read.
TEST(FileInfoTool, AFileThatNeverHasDataIsAReadErrorAndTheNextFileIsRead)
{
    if (!QFile::exists(toolPath()))
        GTEST_SKIP() << "vornai-fileinfo is not built";
    docfix::Folder folder;
    const FileRef pipe = folder.write(QStringLiteral("pipe.ai"), QByteArray());
    const FileRef plain =
        folder.write(QStringLiteral("plain.ai"),
                     docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 24.0"), QStringLiteral("24.0.0")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("tracefs")));
    const TracePipe trace(QFile::encodeName(folder.path() + QStringLiteral("/tracefs")), pipe.nativePath());
    if (!trace.unavailable().isEmpty())
        GTEST_SKIP() << qPrintable(trace.unavailable());

    QElapsedTimer timer;
    timer.start();
    int exitCode = -1;
    const QByteArray out = runTool({pipe.path(), plain.path()}, &exitCode, trace.childSetUp());
    EXPECT_GE(timer.elapsed(), 2'900);
    EXPECT_EQ(exitCode, 1);
    EXPECT_TRUE(out.startsWith("READ ERROR: " + pipe.nativePath()
                               + ": Resource temporarily unavailable\n=====\nInfo\tValue\nFile Name\tplain.ai\n"))
        << out.constData();
    EXPECT_TRUE(out.contains("\nCreated:\tIllustrator 2020 (24.0.0)\n")) << out.constData();
}

namespace {

// An EPS whose "/DOCINFO" pdfmark has no '[' before it: the toolkit's PostScript reader looks for
// one for ever, on the processor.
const QByteArray kEndlessEps = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%BoundingBox: 0 0 10 10\n"
                               "%%EndComments\n/Creator (Adobe Illustrator 9) /DOCINFO pdfmark\n";

// A script at path, executable or not.
void writeScript(const QString& path, const QByteArray& text, bool executable)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

// The reader of a program that is killed (nobody ends it then) ends by itself soon after, however
// long its document would keep it.
TEST(FileInfoTool, TheReaderOfAProgramThatWasKilledEndsSoonAfter)
{
    if (!QFile::exists(toolPath()))
        GTEST_SKIP() << "vornai-fileinfo is not built";
    docfix::Folder folder;
    const FileRef endless = folder.write(QStringLiteral("endless.eps"), kEndlessEps);
    QProcess tool;
    tool.start(toolPath(), {QStringLiteral("--no-limit"), endless.path()});
    ASSERT_TRUE(tool.waitForStarted(20'000));
    QElapsedTimer timer;
    timer.start();
    QList<pid_t> busy;
    while ((busy = ReaderProcesses::readingChildrenOf(tool.processId(), {endless.path()})).isEmpty() && timer.elapsed() < 20'000)
        QThread::msleep(5);
    ASSERT_FALSE(busy.isEmpty());
    const pid_t reader = busy.first();
    tool.kill();
    ASSERT_TRUE(tool.waitForFinished(20'000));
    timer.restart();
    while (!ReaderProcesses::hasEnded(reader) && timer.elapsed() < 5'000)
        QThread::msleep(10);
    EXPECT_TRUE(ReaderProcesses::hasEnded(reader));
    EXPECT_LT(timer.elapsed(), 2'000);
    if (!ReaderProcesses::hasEnded(reader))
        ::kill(reader, SIGKILL);
}

// A copy of the program without its reader beside it, or with something else in the reader's
// place, says once, on standard error and as itself, which program cannot be used and why, and reads
// every document of this run without the toolkit: none of them says the toolkit failed.
TEST(FileInfoTool, WithoutAReaderThatCanBeUsedItSaysSoOnceAndReadsOn)
{
    if (!QFile::exists(toolPath()))
        GTEST_SKIP() << "vornai-fileinfo is not built";
    docfix::Folder documents;
    const QByteArray document = "%PDF-1.5\n" + docfix::xmpPacket(QStringLiteral("Adobe Photoshop CC 2019"), true) + "\n";
    const FileRef a = documents.write(QStringLiteral("a.ai"), document);
    const FileRef b = documents.write(QStringLiteral("b.ai"), document);
    const struct {
        const char* name;
        std::function<void(const QString& reader)> make; // puts it at the reader's path
        QString why;
    } rows[] = {
        {"none", [](const QString&) {}, QStringLiteral("It could not be started: No such file or directory.")},
        {"a folder", [](const QString& reader) { QDir().mkdir(reader); },
         QStringLiteral("It could not be started: Is a directory.")},
        {"not executable", [](const QString& reader) { writeScript(reader, "#!/bin/sh\nexit 0\n", false); },
         QStringLiteral("It could not be started: Permission denied.")},
        {"another program", [](const QString& reader) { writeScript(reader, "#!/bin/sh\nexit 5\n", true); },
         QStringLiteral("It ended as soon as it was started, with exit code 5.")},
        {"one that never answers",
         [](const QString& reader) { writeScript(reader, "#!/bin/sh\nexec /bin/sleep 60\n", true); },
         QStringLiteral("It did not say that it was ready within 10 seconds.")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir bin;
        const QString copy = bin.filePath(QStringLiteral("vornai-fileinfo"));
        ASSERT_TRUE(QFile::copy(toolPath(), copy));
        const QString reader = bin.filePath(QStringLiteral("vornai-xmpreader"));
        row.make(reader);
        QProcess tool;
        tool.start(copy, {a.path(), b.path()});
        ASSERT_TRUE(tool.waitForFinished(30'000));
        EXPECT_EQ(tool.exitCode(), 0);
        const std::string said = tool.readAllStandardError().toStdString();
        EXPECT_EQ(said,
                  QStringLiteral("vornai-fileinfo: The XMP reader \u201c%1\u201d cannot be used. %2 For the rest of "
                                 "this run, documents are read without the XMP toolkit: a CreatorTool that only "
                                 "the toolkit finds is left empty.\n")
                      .arg(reader, row.why)
                      .toStdString());
        const QByteArray out = tool.readAllStandardOutput();
        EXPECT_EQ(out.count("File Name\t"), 2) << out.constData();
    }
}

namespace {

// A Japanese locale for the programs started here: the system's, or one made for the test with
// localedef where the system has only its definition (LOCPATH then names the folder it is in).
class JapaneseLocale {
public:
    JapaneseLocale()
    {
        if (const locale_t system = ::newlocale(LC_ALL_MASK, "ja_JP.UTF-8", nullptr)) {
            ::freelocale(system);
        } else {
            QProcess localedef;
            localedef.start(QStringLiteral("localedef"),
                            {QStringLiteral("-i"), QStringLiteral("ja_JP"), QStringLiteral("-f"),
                             QStringLiteral("UTF-8"), folder_.filePath(QStringLiteral("ja_JP.UTF-8"))});
            if (!localedef.waitForFinished(60'000)
                || !QFile::exists(folder_.filePath(QStringLiteral("ja_JP.UTF-8/LC_MESSAGES")))) {
                unavailable_ = QStringLiteral("the system has no ja_JP.UTF-8 locale, and localedef cannot make one");
                return;
            }
            path_ = folder_.path();
            // The C library's newlocale loses the copy of LOCPATH it makes; the sanitizer build would
            // report that as a leak of the tool.
            QFile suppressions(folder_.filePath(QStringLiteral("leaks.supp")));
            if (suppressions.open(QIODevice::WriteOnly))
                suppressions.write("leak:__argz_add_sep\n");
        }
        // The system's own Japanese words for its errors.
        if (!QFile::exists(QStringLiteral("/usr/share/locale/ja/LC_MESSAGES/libc.mo")))
            unavailable_ = QStringLiteral("the system has no Japanese words for its errors (libc-l10n)");
    }

    // Empty when the locale can be used; else why not.
    const QString& unavailable() const { return unavailable_; }
    // The environment with LANG naming the locale, and LOCPATH its folder where it was made here.
    QProcessEnvironment environment(const char* lang) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "LOCPATH"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("LANG"), QLatin1String(lang));
        if (!path_.isEmpty()) {
            env.insert(QStringLiteral("LOCPATH"), path_);
            const QString leaks = env.value(QStringLiteral("LSAN_OPTIONS"));
            env.insert(QStringLiteral("LSAN_OPTIONS"), (leaks.isEmpty() ? QString() : leaks + u':')
                                                           + QStringLiteral("print_suppressions=0:suppressions=")
                                                           + folder_.filePath(QStringLiteral("leaks.supp")));
        }
        return env;
    }

private:
    QTemporaryDir folder_;
    QString path_;
    QString unavailable_;
};

} // namespace

// The line about a reader that cannot be used is in one language, the one the tool prints in
// (English unless --lang says otherwise) whatever the locale, the system's reason included: under a
// Japanese locale no Japanese reason stands in an English sentence, and --lang ja gives no English
// reason in a Japanese one.
TEST(FileInfoTool, ItsWordsAboutAReaderThatCannotBeStartedAreInTheLanguageItPrintsIn)
{
    if (!QFile::exists(toolPath()))
        GTEST_SKIP() << "vornai-fileinfo is not built";
    const JapaneseLocale japanese;
    docfix::Folder documents;
    const FileRef a =
        documents.write(QStringLiteral("a.ai"),
                        "%PDF-1.5\n" + docfix::xmpPacket(QStringLiteral("Adobe Photoshop CC 2019"), true) + "\n");
    QTemporaryDir bin;
    const QString copy = bin.filePath(QStringLiteral("vornai-fileinfo"));
    ASSERT_TRUE(QFile::copy(toolPath(), copy));
    const QString reader = bin.filePath(QStringLiteral("vornai-xmpreader"));
    const QString english = QStringLiteral(
        "vornai-fileinfo: The XMP reader \u201c%1\u201d cannot be used. It could not be started: No such file or "
        "directory. For the rest of this run, documents are read without the XMP toolkit: a CreatorTool that only the "
        "toolkit finds is left empty.\n");
    const QString inJapanese = QStringLiteral(
        "vornai-fileinfo: XMP リーダー「%1」を使用できません。 起動できませんでした：そのようなファイルやディレクトリは"
        "ありません。 この実行が終わるまで、書類は XMP ツールキットを使わずに読み込まれます。ツールキットでしか見つからない "
        "CreatorTool は空のままになります。\n");
    const struct {
        const char* lang;     // LANG
        const char* language; // --lang, nullptr: none
        const QString& said;
    } rows[] = {
        {"C.UTF-8", nullptr, english},
        {"ja_JP.UTF-8", nullptr, english},
        {"C.UTF-8", "ja", inJapanese},
        {"ja_JP.UTF-8", "ja", inJapanese},
    };
    for (const auto& row : rows) {
        // English words need no Japanese locale, though only one tells whether the locale's reason
        // stays out of them.
        if (row.language && !japanese.unavailable().isEmpty())
            continue;
        SCOPED_TRACE((QByteArray("LANG=") + row.lang + (row.language ? QByteArray(", --lang ") + row.language : ""))
                         .constData());
        QStringList arguments;
        if (row.language)
            arguments << QStringLiteral("--lang") << QLatin1String(row.language);
        QProcess tool;
        tool.setProcessEnvironment(japanese.environment(row.lang));
        tool.start(copy, arguments << a.path());
        ASSERT_TRUE(tool.waitForFinished(30'000));
        EXPECT_EQ(tool.exitCode(), 0);
        EXPECT_EQ(tool.readAllStandardError().toStdString(), row.said.arg(reader).toStdString());
    }
    if (!japanese.unavailable().isEmpty())
        GTEST_SKIP() << "the rows with --lang ja: " << qPrintable(japanese.unavailable());
}
