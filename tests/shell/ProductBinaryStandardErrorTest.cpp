// The product binary where no window can be answered: what an alert would tell is said on standard
// error, and the run goes on.
#include "EndToEnd.h"

using namespace EndToEnd;

// A folder more than 4 KB deep inside base, made one step at a time (no path to it is short enough
// for the system to take whole), and removed the same way.
class DeepFolder {
public:
    explicit DeepFolder(const QString& base)
    {
        int fd = ::open(QFile::encodeName(base).constData(), O_DIRECTORY | O_CLOEXEC);
        qsizetype depth = base.size();
        while (fd >= 0) {
            levels_.append(fd);
            if (depth > 4096)
                break;
            ::mkdirat(fd, kName, 0700);
            fd = ::openat(fd, kName, O_DIRECTORY | O_CLOEXEC);
            depth += qsizetype(sizeof kName);
        }
    }
    ~DeepFolder()
    {
        for (const QByteArray& name : std::as_const(files_))
            ::unlinkat(levels_.last(), name.constData(), 0);
        for (qsizetype i = levels_.size() - 1; i >= 0; --i) {
            ::close(levels_.at(i));
            if (i > 0)
                ::unlinkat(levels_.at(i - 1), kName, AT_REMOVEDIR);
        }
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // The deepest folder, open; -1 when it could not be made.
    int fd() const { return levels_.size() > 1 ? levels_.last() : -1; }
    bool write(const QByteArray& name, const QByteArray& bytes)
    {
        const int file = ::openat(fd(), name.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0)
            return false;
        files_.append(name);
        const bool written = ::write(file, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
        ::close(file);
        return written;
    }

private:
    static constexpr char kName[] = "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
                                    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff";
    QList<int> levels_;
    QList<QByteArray> files_;
};

// Where no window can be answered (offscreen, nobody driving it), what an alert would only tell is
// said on standard error and the run ends: a version that cannot be started, a document whose path is
// too long. A defect warning, which is to be seen before anything goes on, still waits, but says on
// standard error what it waits for.
TEST(ProductBinary, OffscreenWhatAnAlertWouldTellIsSaidOnStandardError)
{
    const struct {
        const char* what;
        const char* version;  // the one installed
        bool runnable;        // its program may be executed
        bool deepDocument;    // a document named relative to a folder more than 4 KB deep comes first
        bool ends;            // by itself, else it waits until it is ended
        const char* said;
    } rows[] = {
        {"a version that cannot be started", "24.0.0", false, false, true,
         "vornai: Could not start Adobe Illustrator 2020 (24.0.0). The application's program may not be executed. 1 "
         "document was not opened."},
        {"a document whose path is too long", "24.0.0", true, true, true,
         "vornai: The document \u201cdeep.ai\u201d could not be handled. File name too long. The other documents are "
         "handled as usual."},
        {"an installed defect version", "22.0.0", true, false, false,
         "vornai: Danger! Illustrator CC 2018 v22.0.0 is installed. There is a serious bug in v22.0.0. Please update "
         "it now."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine;
        const QByteArray bundle = machine.addIllustrator(QStringLiteral("2020"), QLatin1String(row.version));
        if (!row.runnable) {
            ASSERT_EQ(::chmod((bundle + "/Contents/MacOS/Adobe Illustrator").constData(), 0644), 0);
        }
        QStringList arguments{machine.document(QStringLiteral("a.ai"), QLatin1String(row.version))};
        std::optional<DeepFolder> deep;
        QProcess vornai;
        if (row.deepDocument) {
            deep.emplace(machine.dir("base"));
            const int folder = deep->fd();
            ASSERT_GE(folder, 0);
            ASSERT_TRUE(deep->write("deep.ai", documentBytes(QStringLiteral("24.0.0"), 0)));
            arguments.prepend(QStringLiteral("deep.ai"));
            vornai.setChildProcessModifier([folder] { (void)!::fchdir(folder); });
        }
        vornai.setProcessEnvironment(machine.environment()); // offscreen
        vornai.start(QStringLiteral(VORNAI_BINARY), arguments);
        QString said;
        const bool toldOrEnded = waitFor(
            [&] {
                said += QString::fromLocal8Bit(vornai.readAllStandardError());
                return said.contains(QString::fromUtf8(row.said)) || vornai.state() == QProcess::NotRunning;
            },
            kTimeoutMs);
        EXPECT_TRUE(toldOrEnded && said.contains(QString::fromUtf8(row.said))) << qPrintable(said);
        if (!row.ends) {
            EXPECT_EQ(vornai.state(), QProcess::Running); // the warning waits
            vornai.terminate();
        }
        // (Already ended while standard error was read: nothing to wait for.)
        ASSERT_TRUE(vornai.state() == QProcess::NotRunning || vornai.waitForFinished(kTimeoutMs)) << qPrintable(said);
        EXPECT_EQ(vornai.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vornai.exitCode(), 0);
        if (row.runnable && row.ends) { // the other document still opens
            ASSERT_TRUE(machine.waitForLaunches(QLatin1String(row.version), 1));
            EXPECT_EQ(machine.launches(QLatin1String(row.version)), QList<QStringList>{{arguments.last()}});
        }
    }
}

// Offscreen, the import of the document icons at the first start tells its notice, and its failure,
// on standard error and goes on: the matching document still opens and the run ends by itself.
TEST(ProductBinary, OffscreenTheIconImportIsToldAndTheRunGoesOn)
{
    const char* notice =
        "vornai: Import file icons from Illustrator.app installed. This process is executed as necessary.\n";
    const char* failure =
        "vornai: Unable to import .ai icon. Please put Vorn Ai.app in the place where write permission is given.\n";
    const struct {
        const char* what;
        bool writable; // the folder the icons go to can be made
    } rows[] = {{"imported", true}, {"not imported", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine;
        const QByteArray bundle = machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        CatalogueFixtures::writeResource(bundle, QStringLiteral("ai_ai_primary.icns"), "AI");
        CatalogueFixtures::writeResource(bundle, QStringLiteral("ai_eps.icns"), "EPS");
        const QString icons = machine.dir("data") + QStringLiteral("/vornai");
        if (!row.writable) {
            QFile blocker(icons); // a file where the folder would be
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
        QString said;
        // Offscreen, with fresh preferences.
        ASSERT_TRUE(productRunsToItsEnd(machine.environment(), {document}, &said)) << qPrintable(said);
        EXPECT_TRUE(said.contains(QLatin1String(notice))) << qPrintable(said);
        EXPECT_EQ(said.contains(QLatin1String(failure)), !row.writable) << qPrintable(said);
        EXPECT_EQ(QFile::exists(icons + QStringLiteral("/ai_eps.icns")), row.writable);
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
        EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{document}});
    }
}

// Offscreen, a document that passes the XMP reader's limits (its PostScript reader never comes back
// from a "/DOCINFO" pdfmark without a '[', until its processor time is up) has the toolkit's failure
// said on standard error, and the run goes on: the document itself, its versions known from its
// comments, opens in its version, and so does the next one.
TEST(ProductBinary, OffscreenAReadingThatPassesTheReadersLimitsIsToldAndTheRunGoesOn)
{
    Machine machine;
    machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
    const QString endless = machine.writeDocument(QStringLiteral("endless.ai"), kEndlessAi);
    const QString next = machine.document(QStringLiteral("next.ai"), QStringLiteral("24.0.0"));
    QString said;
    ASSERT_TRUE(productRunsToItsEnd(machine.environment(), {endless, next}, &said)) << qPrintable(said);
    EXPECT_EQ(said, QStringLiteral("vornai: error: CreatorTool_mbs\n"));
    ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
    EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), (QList<QStringList>{{endless, next}}));
}

// A name given that is no document (nothing there, a folder, a package, no regular file) is skipped
// without a window, and named on standard error with why, once, by the start it was given to: by the
// first start, or by a later one that hands its documents to the running instance, which then says
// nothing of them. The rest of the run goes on and the exit code stays 0.
TEST(ProductBinary, ANameThatIsNoDocumentIsNamedOnStandardError)
{
    const struct {
        const char* name;
        const char* why;
    } names[] = {
        {"missing.ai", "No such file or directory"},
        {"folder", "Is a directory"},
        {"Package.app", "Is a package, not a document"},
        {"dangling.ai", "No such file or directory"},
        {"fifo.ai", "Is not a regular file"},
    };
    for (const bool handedOver : {false, true}) {
        SCOPED_TRACE(handedOver ? "a later start" : "the first start");
        Machine machine;
        machine.addIllustrator(QStringLiteral("2020"), QStringLiteral("24.0.0"));
        const QString document = machine.document(QStringLiteral("a.ai"), QStringLiteral("24.0.0"));
        const QDir docs(machine.dir("docs"));
        ASSERT_TRUE(docs.mkdir(QStringLiteral("folder")) && docs.mkpath(QStringLiteral("Package.app/Contents")));
        ASSERT_EQ(::symlink("nowhere.ai", QFile::encodeName(docs.filePath(QStringLiteral("dangling.ai"))).constData()), 0);
        ASSERT_EQ(::mkfifo(QFile::encodeName(docs.filePath(QStringLiteral("fifo.ai"))).constData(), 0600), 0);
        QStringList arguments;
        for (const auto& row : names)
            arguments.append(QLatin1String(row.name));
        arguments.append(QStringLiteral("a.ai"));

        // The running instance, idle until documents are handed to it.
        QProcess instance;
        instance.setProcessEnvironment(machine.environment()); // offscreen
        instance.setWorkingDirectory(machine.dir("docs"));
        if (handedOver) {
            instance.start(QStringLiteral(VORNAI_BINARY), QStringList());
            ASSERT_TRUE(waitFor([&] { return QFile::exists(machine.dir("runtime") + QStringLiteral("/vornai.socket")); },
                                kTimeoutMs));
        }
        QString said;
        ASSERT_TRUE(productRunsToItsEnd(machine.environment(), arguments, &said, machine.dir("docs")))
            << qPrintable(said);
        for (const auto& row : names) {
            const QString line = QStringLiteral("vornai: %1: %2\n").arg(QLatin1String(row.name), QLatin1String(row.why));
            EXPECT_EQ(said.count(line), 1) << qPrintable(said);
        }
        EXPECT_FALSE(said.contains(QStringLiteral("a.ai:"))) << qPrintable(said);
        if (handedOver) {
            // The instance runs the document it was handed, ends, and names nothing.
            ASSERT_TRUE(instance.waitForFinished(kTimeoutMs));
            EXPECT_EQ(instance.exitCode(), 0);
            const QString instanceSaid = QString::fromLocal8Bit(instance.readAllStandardError());
            for (const auto& row : names)
                EXPECT_FALSE(instanceSaid.contains(QLatin1String(row.name))) << qPrintable(instanceSaid);
        }
        ASSERT_TRUE(machine.waitForLaunches(QStringLiteral("24.0.0"), 1));
        EXPECT_EQ(machine.launches(QStringLiteral("24.0.0")), QList<QStringList>{{document}});
    }
}
