// The preferences file and its lock as a run meets them: no sane file, a lock left by a crash, a save
// that fails.
#include "EndToEnd.h"

using namespace EndToEnd;

// The preferences file, or the lock that QSettings writes through beside it, that is no sane file:
// said at start, the initial values used, nothing written at quit (which must not hang on it) and
// nothing said again.
TEST(EndToEnd, APreferencesPathThatIsNoSaneFileIsToldAndLeftAlone)
{
    struct Row {
        const char* what;
        const char* suffix; // "" for the file itself, ".lock" for its lock
        const char* message;
        std::function<void(const QString& path)> make;
    };
    const auto fifo = [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); };
    const Row rows[] = {
        {"a FIFO, which would block whoever opens it", "", "is not a regular file.", fifo},
        {"a file of more than 1 MB", "", "is larger than 1 MB.",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // Read, this would make every document show the info window.
             file.write("[General]\nPrefs%20Ver=9\nConditionsForOpeningAiFile=2\n");
             file.write(QByteArray(1024 * 1024, ';'));
         }},
        {"a FIFO as its lock, which would block the quit", ".lock", "is not a regular file.", fifo},
        {"a folder as its lock, which would make the quit retry for ever", ".lock", "is not a regular file.",
         [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine;
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        const QString doc = machine.document(QStringLiteral("a24.ai"), QStringLiteral("24.0.0"));
        const QString file = machine.settingsFile();
        const QString path = file + QLatin1String(row.suffix);
        row.make(path);
        const FileTrace fileBefore = FileTrace::of(file), pathBefore = FileTrace::of(path);

        Vornai vornai(machine, {doc});
        const QJsonObject alert = vornai.waitForWindow(QStringLiteral("QMessageBox"));
        ASSERT_FALSE(alert.isEmpty()) << qPrintable(vornai.errors());
        EXPECT_EQ(alert.value(QStringLiteral("text")).toString(), QStringLiteral("The preferences file \u201c") + path
                                                                      + QStringLiteral("\u201d ")
                                                                      + QLatin1String(row.message));
        EXPECT_EQ(alert.value(QStringLiteral("informativeText")).toString(),
                  QStringLiteral("Vorn Ai runs with the initial preferences and leaves that file as it is."));
        vornai.send("click OK");
        ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
        EXPECT_EQ(vornai.windowClasses().join(u','), QStringLiteral("QMessageBox")); // initial values: no window
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
        EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{doc}});

        // Left as they were at quit.
        EXPECT_EQ(FileTrace::of(file), fileBefore);
        EXPECT_EQ(FileTrace::of(path), pathBefore);
    }
}

// An empty lock left a moment ago by a start that crashed: QSettings would hold the quit until it
// is 30 s old. Nobody holds it, so it is stale once past a short grace (here 0.5 s away), and the
// quit saves.
TEST(EndToEnd, AnEmptyLockLeftByACrashHoldsTheQuitOnlyBriefly)
{
    Machine machine;
    const QString lock = machine.settingsFile() + QStringLiteral(".lock");
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    makeOlder(lock, 1500);
    QElapsedTimer timer;
    timer.start();
    Vornai vornai(machine, {machine.dir("docs") + QStringLiteral("/missing.ai")}); // nothing to do: quits
    ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(vornai.windowClasses().isEmpty());
    EXPECT_TRUE(QFile::exists(machine.settingsFile()));
    EXPECT_FALSE(QFile::exists(lock));
}

// Preferences that cannot be saved (here a configuration folder whose path runs through a regular
// file, which stops root too) are said so once, at quit, in the user's language; the quit then ends.
TEST(EndToEnd, PreferencesThatCannotBeSavedAreToldAtQuit)
{
    const struct {
        const char* language;
        const char* message;
        const char* explanation;
    } rows[] = {
        {"en_US.UTF-8", "The preferences could not be saved to \u201c%1\u201d.",
         "A part of its path is not a folder.\nPreferences changed in this run are lost."},
        {"ja_JP.UTF-8", "環境設定を「%1」に保存できませんでした。",
         "パスの途中にフォルダでない項目があります。\n今回変更した環境設定は失われます。"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.language);
        Machine machine;
        const QString config = machine.dir("config");
        ASSERT_TRUE(QDir(config).removeRecursively());
        {
            QFile plain(config);
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
            plain.write("not a folder");
        }
        Vornai vornai(machine, {}, QLatin1String(row.language));
        ASSERT_FALSE(vornai.waitForWindow(QStringLiteral("IdleWindow")).isEmpty()) << qPrintable(vornai.errors());
        vornai.send("trigger FileQuit");
        const QJsonObject alert = vornai.waitForWindow(QStringLiteral("QMessageBox"));
        ASSERT_FALSE(alert.isEmpty()) << qPrintable(vornai.errors());
        EXPECT_EQ(alert.value(QStringLiteral("text")).toString(),
                  QString::fromUtf8(row.message).arg(machine.settingsFile()));
        EXPECT_EQ(alert.value(QStringLiteral("informativeText")).toString(), QString::fromUtf8(row.explanation));
        vornai.send("click OK");
        ASSERT_TRUE(vornai.finishes()) << qPrintable(vornai.errors());
        EXPECT_EQ(vornai.windowClasses().count(QStringLiteral("QMessageBox")), 1);
        // Standard error says it too, file and cause.
        const QString said = vornai.errors();
        EXPECT_TRUE(said.contains(QString::fromUtf8(row.message).arg(machine.settingsFile()))) << qPrintable(said);
        EXPECT_TRUE(said.contains(QString::fromUtf8(row.explanation).section(u'\n', 0, 0))) << qPrintable(said);
        QFile plain(config);
        ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
        EXPECT_EQ(plain.readAll(), QByteArray("not a folder"));
    }
}

// Under a file-size limit (ulimit -f) the save at quit cannot be written, and under a limit of 0 not
// even its lock: the run still opens its document and ends as usual, says on standard error why the
// preferences were not saved, and leaves their folder as it was (the stored file whole, nothing beside
// it).
TEST(ProductBinary, AFileSizeLimitFailsTheSaveButNotTheRun)
{
    for (const rlim_t limit : {rlim_t(100), rlim_t(0)}) {
        SCOPED_TRACE(limit);
        Machine machine;
        const QByteArray bundle = machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        {
            // The version records its start past the limit, which is not ours to hold it to.
            QFile script(QFile::decodeName(bundle + "/Contents/MacOS/Adobe Illustrator"));
            ASSERT_TRUE(script.open(QIODevice::ReadWrite));
            const QByteArray text = script.readAll().replace("#!/bin/sh\n", "#!/bin/sh\nulimit -f unlimited\n");
            script.resize(0);
            script.write(text);
        }
        const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
        const QByteArray stored = "[General]\nPrefs%20Ver=9\n";
        {
            QFile file(machine.settingsFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(stored);
        }
        QProcess vornai;
        vornai.setProcessEnvironment(machine.environment()); // offscreen
        vornai.setChildProcessModifier([limit] {
            struct rlimit lowered = {};
            ::getrlimit(RLIMIT_FSIZE, &lowered);
            lowered.rlim_cur = limit;
            ::setrlimit(RLIMIT_FSIZE, &lowered);
        });
        vornai.start(QStringLiteral(VORNAI_BINARY), {document});
        const bool ended = vornai.waitForFinished(kTimeoutMs);
        const QString said = QString::fromLocal8Bit(vornai.readAllStandardError());
        ASSERT_TRUE(ended) << qPrintable(said);
        EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit) << qPrintable(said);
        EXPECT_EQ(vornai.exitCode(), 0);
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
        const QString notSaved =
            QStringLiteral("vornai: The preferences could not be saved to \u201c%1\u201d. The system "
                           "reports: File too large. Preferences changed in this run are lost.\n")
                .arg(machine.settingsFile());
        EXPECT_TRUE(said.contains(notSaved)) << qPrintable(said);
        EXPECT_EQ(QDir(machine.dir("config"))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                      .join(u' '),
                  QStringLiteral("app.vornai.VornAi.conf"));
        QFile file(machine.settingsFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), stored);
    }
}

// Where no window can be answered (offscreen, nobody driving it), a run whose documents all opened
// ends although its preferences cannot be saved, or were refused at start; standard error names the
// file and the cause.
TEST(ProductBinary, OffscreenARunEndsThoughItsPreferencesCannotBeSaved)
{
    const struct {
        const char* what;
        bool fifo; // a FIFO where the file would be (refused at start), else a folder path through a file
        const char* said;
    } rows[] = {
        {"saved at quit", false,
         "vornai: The preferences could not be saved to \u201c%1\u201d. A part of its path is not a folder."},
        {"refused at start", true,
         "vornai: The preferences file \u201c%1\u201d is not a regular file. Vorn Ai runs with"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine;
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
        const QString config = machine.dir("config");
        if (row.fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(machine.settingsFile()).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QDir(config).removeRecursively());
            QFile plain(config);
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        }
        QProcess vornai;
        vornai.setProcessEnvironment(machine.environment()); // offscreen
        vornai.start(QStringLiteral(VORNAI_BINARY), {document});
        const bool ended = vornai.waitForFinished(kTimeoutMs);
        const QString said = QString::fromLocal8Bit(vornai.readAllStandardError());
        ASSERT_TRUE(ended) << qPrintable(said);
        EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vornai.exitCode(), 0);
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
        EXPECT_TRUE(said.contains(QString::fromUtf8(row.said).arg(machine.settingsFile()))) << qPrintable(said);
    }
}
