// The XMP reader process with the real vornai-xmpreader beside this test program, and with programs
// in its place that are not the reader or break its protocol (FakeXmpReader.cpp).
#include "ScratchFolder.h"
#include "support/ReaderProcesses.h"
#include "support/StallingFileServer.h"

#include "platform/linux/LinuxXmpReaderProcess.h"
#include "platform/linux/xmpreader/ReaderProtocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <cmath>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::LinuxXmpReaderProcess;
using platform::ToolkitReading;
using platform::XmpReaderFault;
using platform::XmpReaderLimits;
using namespace std::chrono_literals;
using Outcome = platform::ToolkitReading::Outcome;

namespace {

QByteArray packet(const QByteArray& tool)
{
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:CreatorTool=\""
           + tool + "\"/></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"r\"?>";
}

QByteArray document(const QByteArray& tool)
{
    return "%PDF-1.5\n" + packet(tool) + "\n%%EOF\n";
}

// An EPS whose "/DOCINFO" pdfmark has no '[' before it: the toolkit's PostScript reader looks for
// one for ever, on the processor.
const QByteArray kEndlessEps = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Adobe Illustrator(R) 8.0\n%%BoundingBox: 0 0 10 10\n"
                               "%%EndComments\n/Creator (Adobe Illustrator 9) /DOCINFO pdfmark\n";

// A document open for reading, as the analysis holds it.
class Open {
public:
    explicit Open(const QByteArray& path) : fd_(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~Open()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// The lines of /proc/PID/limits that name the limit.
QByteArray limitLine(pid_t pid, const char* name)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray& line : limits.readAll().split('\n'))
        if (line.startsWith(name))
            return line.simplified();
    return QByteArray();
}

// Until the process has ended (its parent has not taken its exit yet).
void waitUntilEnded(pid_t pid)
{
    QElapsedTimer timer;
    timer.start();
    while (!ReaderProcesses::hasEnded(pid) && timer.elapsed() < 5'000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool processIsGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The fields of /proc/PID/stat after the process's name.
QList<QByteArray> statFields(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

// The processor time the process has taken, in seconds.
double processorSeconds(pid_t pid)
{
    const QList<QByteArray> fields = statFields(pid);
    if (fields.size() < 13)
        return 0;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// An XMP packet whose CreatorTool comes after namespaces count: the toolkit's memory and processor
// time grow with them.
QByteArray documentWithNamespaces(int count)
{
    QByteArray namespaces;
    for (int i = 0; i < count; ++i)
        namespaces += " xmlns:n" + QByteArray::number(i) + "=\"http://e.example/" + QByteArray::number(i) + "/\"";
    return document("Adobe Illustrator 24.0 (Macintosh)").replace("xmp:CreatorTool=", namespaces + " xmp:CreatorTool=");
}

class XmpReaderProcessTest : public ScratchFolder {
protected:
    ToolkitReading read(LinuxXmpReaderProcess& reader, const QByteArray& path,
                        const std::atomic<bool>* cancelled = nullptr, std::chrono::milliseconds deadline = 60s)
    {
        const Open file(path);
        EXPECT_GE(file.fd(), 0) << path.constData();
        return reader.creatorTool(file.fd(), cancelled, deadline);
    }

    // A link named fake-reader-<way> to the program that breaks the protocol that way.
    QByteArray fake(const char* way) const
    {
        const QByteArray link = path("fake-reader-") + way;
        EXPECT_EQ(::symlink(FAKE_XMP_READER, link.constData()), 0) << way;
        return link;
    }

    // A shell script in the reader's place that runs body, then the real reader.
    QByteArray wrapper(const char* name, const QByteArray& body) const
    {
        const QByteArray script = write(name, "#!/bin/sh\n" + body + "\nexec " XMP_READER " \"$@\"\n");
        ::chmod(script.constData(), 0755);
        return script;
    }
};

std::atomic<bool> gStop{false};

} // namespace

// The reader is started when first needed and kept, the system holds it within its limits (256 MB
// and 5 s a document unless told otherwise), and it has nothing of this process but its socket,
// not even a descriptor left open without close-on-exec. It reads the open file it was handed: a
// name that names another file by now changes nothing.
TEST_F(XmpReaderProcessTest, ReadsTheOpenFileItIsHandedWithinTheSystemsLimits)
{
    const int leftOpen = ::open("/dev/null", O_RDONLY); // no O_CLOEXEC
    ASSERT_GE(leftOpen, 0);
    const struct {
        XmpReaderLimits limits;
        const char* memory;
        int processor; // its soft limit: the second begun, and the document's share
    } rows[] = {
        {{}, "Max address space 268435456 268435456 bytes", 6},
        {{200ll << 20, 7}, "Max address space 209715200 209715200 bytes", 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.memory);
        LinuxXmpReaderProcess reader(LinuxXmpReaderProcess::besideThisProgram(), row.limits);
        EXPECT_EQ(reader.readerProcess(), -1);

        const QByteArray path = write("a.ai", document("Adobe Illustrator 24.0 (Macintosh)"));
        const Open file(path);
        ASSERT_GE(file.fd(), 0);
        write("other.ai", document("Someone Else"));
        ASSERT_EQ(::rename(this->path("other.ai").constData(), path.constData()), 0);
        ToolkitReading reading = reader.creatorTool(file.fd(), nullptr, 60s);
        EXPECT_EQ(reading.outcome, Outcome::Value);
        EXPECT_EQ(reading.value, "Adobe Illustrator 24.0 (Macintosh)");

        const pid_t pid = reader.readerProcess();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(limitLine(pid, "Max address space"), row.memory);
        const QByteArray processor = limitLine(pid, "Max cpu time");
        EXPECT_EQ(processor, "Max cpu time " + QByteArray::number(row.processor) + " unlimited seconds");
        EXPECT_EQ(limitLine(pid, "Max core file size"), "Max core file size 0 0 bytes");
        EXPECT_NE(::getpgid(pid), ::getpgrp());
        EXPECT_EQ(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System),
                  QStringList({"0", "1", "2", "3"}));

        reading = read(reader, write("b.ai", "just bytes\n"));
        EXPECT_EQ(reading.outcome, Outcome::NoValue);
        EXPECT_EQ(reader.readerProcess(), pid);

        reader.end();
        EXPECT_EQ(reader.readerProcess(), -1);
        EXPECT_TRUE(processIsGone(pid));
    }
    ::close(leftOpen);
}

// A document that passes a limit or its deadline ends the reader and fails; the next one gets a
// fresh reader. So does one whose reader was killed from outside, between two documents.
TEST_F(XmpReaderProcessTest, AReaderThatFailedIsReplacedForTheNextDocument)
{
    const QByteArray next = write("next.ai", document("Adobe Photoshop 25.0 (Macintosh)"));
    QByteArray longTool(2 << 20, 't');
    // A limit ends its reading long before the deadline, however busy the machine is; the stopped
    // reader is ended by the deadline alone.
    const struct {
        const char* name;
        QByteArray content;
        XmpReaderLimits limits;
        Outcome outcome;
        std::chrono::milliseconds deadline;
        bool stopMeanwhile; // SIGSTOP while it reads: only the clock ends it
    } cases[] = {
        {"ProcessorTime", kEndlessEps, {256ll << 20, 1}, Outcome::Failed, 120s, false},
        {"Memory", document("tool").replace("/></rdf:RDF>", "/><rdf:Description><x>" + QByteArray(80 << 20, 'x') + "</x></rdf:Description></rdf:RDF>"),
         {64ll << 20, 5}, Outcome::Failed, 120s, false},
        {"ToolLongerThanAnyName", document(longTool), {256ll << 20, 5}, Outcome::Failed, 120s, false},
        {"StoppedPastItsDeadline", kEndlessEps, {256ll << 20, 5}, Outcome::Failed, 1500ms, true},
        {"KilledFromOutside", document("first"), {256ll << 20, 5}, Outcome::Value, 120s, false},
    };
    for (const auto& c : cases) {
        LinuxXmpReaderProcess reader(LinuxXmpReaderProcess::besideThisProgram(), c.limits);
        const QByteArray hostile = write("hostile.ai", c.content);
        std::thread stopper;
        if (c.stopMeanwhile) {
            stopper = std::thread([hostile] {
                QElapsedTimer waited;
                waited.start();
                QList<pid_t> reading;
                while ((reading = ReaderProcesses::readingChildrenOf(::getpid(), {QFile::decodeName(hostile)})).isEmpty()
                       && waited.elapsed() < 20'000)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                for (pid_t pid : reading)
                    ::kill(pid, SIGSTOP);
            });
        }
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(read(reader, hostile, nullptr, c.deadline).outcome, c.outcome) << c.name;
        // Ended by what it passed: a limit well before its deadline, the stopped one soon after its own.
        EXPECT_LT(timer.elapsed(), c.stopMeanwhile ? 1'500 + 5'000 : 60'000) << c.name;
        if (stopper.joinable())
            stopper.join();
        const pid_t first = reader.readerProcess();
        if (c.outcome == Outcome::Failed) {
            EXPECT_EQ(first, -1) << c.name;
        } else {
            ASSERT_GT(first, 0) << c.name;
            ::kill(first, SIGKILL);
            waitUntilEnded(first);
        }
        const ToolkitReading reading = read(reader, next);
        EXPECT_EQ(reading.outcome, Outcome::Value) << c.name;
        EXPECT_EQ(reading.value, "Adobe Photoshop 25.0 (Macintosh)") << c.name;
        EXPECT_GT(reader.readerProcess(), 0) << c.name;
        EXPECT_NE(reader.readerProcess(), first) << c.name;
    }
}

// The toolkit and its parser take many a failed allocation for a packet they cannot parse: under
// every limit around the memory the document needs, the reading has its value or fails, and is
// never taken for a document without one.
TEST_F(XmpReaderProcessTest, MemoryTheToolkitCannotHaveIsAFailureNeverNoValue)
{
    const QByteArray path = write("namespaces.ai", documentWithNamespaces(30'000));
    int values = 0;
    int failures = 0;
    for (long long megabytes = 10; megabytes <= 44; megabytes += 2) {
        LinuxXmpReaderProcess reader(LinuxXmpReaderProcess::besideThisProgram(), {megabytes << 20, 5});
        const ToolkitReading reading = read(reader, path);
        EXPECT_TRUE(reading.outcome == Outcome::Value || reading.outcome == Outcome::Failed)
            << megabytes << " MB: outcome " << int(reading.outcome);
        values += reading.outcome == Outcome::Value;
        failures += reading.outcome == Outcome::Failed;
    }
    // The limits do reach past both sides of what the document needs.
    EXPECT_GT(values, 0);
    EXPECT_GT(failures, 0);
}

// A kept reader gives every document the whole of its processor time, whatever the ones before it
// took: documents that each need a third of it at most, and together far more than one share, all
// have their value, from one reader. What a reading takes is measured first, as busy as the
// machine is now.
TEST_F(XmpReaderProcessTest, EveryDocumentHasItsOwnProcessorTime)
{
    const QByteArray path = write("slow.ai", documentWithNamespaces(40'000));
    double once = 0;
    {
        LinuxXmpReaderProcess reader(LinuxXmpReaderProcess::besideThisProgram(), {256ll << 20, 600});
        ASSERT_EQ(read(reader, write("small.ai", document("small"))).outcome, Outcome::Value);
        const double before = processorSeconds(reader.readerProcess());
        ASSERT_EQ(read(reader, path).outcome, Outcome::Value);
        once = processorSeconds(reader.readerProcess()) - before;
    }
    once = std::max(once, 0.05);
    const int share = int(std::ceil(3 * once)); // each reading takes a third of it at most
    // One share, as the first document has it, and one second more than that.
    const double oneShare = share + 1;
    const int documents = int(std::ceil((oneShare + 1) / once)) + 1;
    SCOPED_TRACE(testing::Message() << "a reading takes " << once << " s; " << documents << " readings of "
                                    << share << " s each");

    LinuxXmpReaderProcess reader(LinuxXmpReaderProcess::besideThisProgram(), {256ll << 20, share});
    pid_t pid = -1;
    for (int i = 0; i < documents; ++i) {
        const ToolkitReading reading = read(reader, path);
        ASSERT_EQ(reading.outcome, Outcome::Value) << "document " << i;
        if (i == 0)
            pid = reader.readerProcess();
        ASSERT_EQ(reader.readerProcess(), pid) << "document " << i;
    }
    // Together they took more than any one share allows.
    EXPECT_GT(processorSeconds(pid), oneShare);
}

// Lower limits than its own that the reader was given (ulimit in the shell that started vornai) are
// kept, not asked to be raised, and it reads within them.
TEST_F(XmpReaderProcessTest, LowerLimitsTheReaderWasGivenAreKept)
{
    const struct {
        const char* name;
        QByteArray ulimit;
        const char* limit;
        QByteArray line;
    } rows[] = {
        {"memory", "ulimit -v 250000", "Max address space", "Max address space 256000000 256000000 bytes"},
        {"processor", "ulimit -t 3", "Max cpu time", "Max cpu time 3 3 seconds"},
        {"processor, soft only", "ulimit -S -t 3", "Max cpu time", "Max cpu time 3 unlimited seconds"},
    };
    for (const auto& row : rows) {
        LinuxXmpReaderProcess reader(wrapper(row.name, row.ulimit));
        const ToolkitReading reading = read(reader, write("a.ai", document("Adobe Illustrator 24.0 (Macintosh)")));
        EXPECT_EQ(reading.outcome, Outcome::Value) << row.name;
        EXPECT_EQ(reading.value, "Adobe Illustrator 24.0 (Macintosh)") << row.name;
        const pid_t pid = reader.readerProcess();
        ASSERT_GT(pid, 0) << row.name;
        EXPECT_EQ(limitLine(pid, row.limit), row.line) << row.name;
    }
}

// A program in the reader's place that cannot be started, ends at once, says nothing or says
// something else is the reader's own fault: the first reading says which and why, once, and no
// later reading starts anything or waits.
TEST_F(XmpReaderProcessTest, AReaderThatCannotBeUsedIsItsOwnFaultAndMetOnce)
{
    using Kind = XmpReaderFault::Kind;
    const QByteArray notExecutable = write("not-executable", "#!/bin/sh\nexit 0\n");
    ::chmod(notExecutable.constData(), 0644);
    ASSERT_EQ(::mkdir(path("a-folder").constData(), 0755), 0);
    const struct {
        const char* name;
        QByteArray program;
        Kind kind;
        int error;
        int exitCode;
    } rows[] = {
        {"missing", path("no-such-reader"), Kind::NotStarted, ENOENT, 0},
        {"empty path", QByteArray(), Kind::NotStarted, ENOENT, 0},
        {"not executable", notExecutable, Kind::NotStarted, EACCES, 0},
        {"a folder", path("a-folder"), Kind::NotStarted, EISDIR, 0},
        {"ends at once", fake("exits"), Kind::EndedAtStart, 0, 3},
        {"cannot set itself up", wrapper("set-up", "exit 72"), Kind::SetUpFailed, 0, 0},
        {"says nothing", fake("mute"), Kind::Silent, 0, 0},
        {"says something else", fake("nonsense"), Kind::NotTheReader, 0, 0},
        {"closes its socket at start", wrapper("closed", "exec 3>&-; exec /bin/sleep 30"), Kind::NotTheReader, 0, 0},
    };
    const QByteArray document = write("a.ai", ::document("Adobe Illustrator 24.0 (Macintosh)"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        XmpReaderLimits limits;
        limits.readyWithin = 500ms;
        LinuxXmpReaderProcess reader(row.program, limits);
        ToolkitReading reading = read(reader, document);
        EXPECT_EQ(reading.outcome, Outcome::ReaderUnusable);
        EXPECT_EQ(reading.fault.kind, row.kind);
        EXPECT_EQ(reading.fault.program, row.program);
        EXPECT_EQ(reading.fault.error, row.error);
        EXPECT_EQ(reading.fault.exitCode, row.exitCode) << "signal " << reading.fault.signal;
        EXPECT_TRUE(reading.fault.firstMet);
        EXPECT_EQ(reader.readerProcess(), -1);

        QElapsedTimer timer;
        timer.start();
        reading = read(reader, document);
        EXPECT_EQ(reading.outcome, Outcome::ReaderUnusable);
        EXPECT_EQ(reading.fault.kind, row.kind);
        EXPECT_FALSE(reading.fault.firstMet);
        EXPECT_LT(timer.elapsed(), 100);
        EXPECT_EQ(reader.readerProcess(), -1);
    }
}

// A reply out of the protocol (a length past any value, another request's serial number, an answer
// that does not exist, a reader that no longer listens) ends that reader and is that document's
// failure; an answer no request asked for never lands on a later document.
TEST_F(XmpReaderProcessTest, RepliesOutOfTheProtocolNeverAnswerAnotherDocument)
{
    const QByteArray document = write("a.ai", ::document("Adobe Illustrator 24.0 (Macintosh)"));
    const struct {
        const char* way;
        std::chrono::milliseconds deadline;
    } rows[] = {
        // Refused as they come, long before their deadline.
        {"over-cap", 20s},
        {"wrong-serial", 20s},
        {"unknown-answer", 20s},
        {"no-value-with-length", 20s},
        {"error-with-length", 20s},
        {"deaf", 20s},
        // Waited for until the deadline only.
        {"silent", 300ms},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.way);
        LinuxXmpReaderProcess reader(fake(row.way));
        for (int i = 0; i < 2; ++i) {
            QElapsedTimer timer;
            timer.start();
            const ToolkitReading reading = read(reader, document, nullptr, row.deadline);
            EXPECT_EQ(reading.outcome, Outcome::Failed) << "document " << i;
            EXPECT_EQ(reading.value, QByteArray()) << "document " << i;
            EXPECT_EQ(reader.readerProcess(), -1) << "document " << i;
            EXPECT_LT(timer.elapsed(), 3'000) << "document " << i;
        }
    }
    // One that answers, then at once says what no request asked for: the next document gets a fresh
    // reader and its own answer.
    LinuxXmpReaderProcess reader(fake("twice"));
    ToolkitReading reading = read(reader, document);
    EXPECT_EQ(reading.outcome, Outcome::Value);
    EXPECT_EQ(reading.value, "first");
    const pid_t first = reader.readerProcess();
    reading = read(reader, document);
    EXPECT_EQ(reading.outcome, Outcome::Value);
    EXPECT_EQ(reading.value, "first");
    EXPECT_NE(reader.readerProcess(), first);
}

// A reading is stopped at once by the analysis's cancel flag, or by a quit request that the waiting
// thread keeps from the event loop, and the reader with it; a reader that cannot be started is not
// a document's failure.
TEST_F(XmpReaderProcessTest, AStopEndsTheReaderAtOnce)
{
    const QByteArray endless = write("endless.eps", kEndlessEps);
    // While the reader reads, and while a program that says nothing is waited for at its start.
    for (const QByteArray& program : {LinuxXmpReaderProcess::besideThisProgram(), fake("mute")}) {
        SCOPED_TRACE(program.constData());
        LinuxXmpReaderProcess reader(program);
        std::atomic<bool> cancelled{false};
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancelled = true;
        });
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(read(reader, endless, &cancelled).outcome, Outcome::Stopped);
        EXPECT_LT(timer.elapsed(), 1'000);
        canceller.join();
        EXPECT_EQ(reader.readerProcess(), -1);
    }
    {
        LinuxXmpReaderProcess reader;
        reader.stopWhen([] { return gStop.load(); });
        gStop = false;
        std::thread quit([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            gStop = true;
        });
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(read(reader, endless).outcome, Outcome::Stopped);
        EXPECT_LT(timer.elapsed(), 1'000);
        quit.join();
        gStop = false;
    }
}

// Memory that cannot be had ends the reader, whichever allocation function of the C or C++ library
// the toolkit asks: none of them comes back empty for the toolkit to take as a document without XMP.
TEST(XmpReaderAllocation, EveryAllocationThatCannotBeHadEndsTheReader)
{
    const QByteArray tooMuch = QByteArray::number(1ull << 50);
    for (const char* function : {"malloc", "calloc", "realloc", "reallocarray", "reallocarray past size_t",
                                 "aligned_alloc", "posix_memalign", "memalign", "valloc", "pvalloc", "new",
                                 "aligned new"}) {
        QProcess program;
        program.start(QStringLiteral(ALLOCATE_TOO_MUCH), {QLatin1String(function), QString::fromLatin1(tooMuch)});
        ASSERT_TRUE(program.waitForFinished(20'000)) << function;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << function;
        EXPECT_EQ(program.exitCode(), xmpreader::kExitMemory) << function << ": " << program.readAllStandardOutput().constData();
    }
}

// A reader whose read a file server has taken and never answers cannot be ended, not even by
// SIGKILL, until the server goes. It holds nothing: its document fails at its deadline, whatever it
// started is ended with it, the next document gets a fresh reader and its value, ending the run
// does not wait for it, and its exit is taken once the server has gone.
TEST_F(XmpReaderProcessTest, AReaderTheKernelHoldsHoldsNothing)
{
    StallingFileServer server(QStringLiteral("held.ai"), document("Adobe Illustrator 24.0 (Macintosh)"));
    if (!server.whyNot().isEmpty())
        GTEST_SKIP() << qPrintable(server.whyNot());
    // The reader starts a program of its own first, in its process group.
    const QByteArray started = path("started");
    LinuxXmpReaderProcess reader(wrapper("starts-one", "/bin/sleep 300 </dev/null >/dev/null 2>&1 &\necho $! > " + started));

    QElapsedTimer timer;
    timer.start();
    ToolkitReading reading = read(reader, QFile::encodeName(server.document()), nullptr, 1500ms);
    EXPECT_EQ(reading.outcome, Outcome::Failed);
    EXPECT_LT(timer.elapsed(), 1'500 + 5'000);
    EXPECT_EQ(reader.readerProcess(), -1);
    const QList<pid_t> held = reader.endingReaders();
    ASSERT_EQ(held.size(), 1);
    // Killed, and still there: the kernel holds it in the server's read.
    EXPECT_EQ(statFields(held.first()).value(0), "D");
    QFile startedFile(QFile::decodeName(started));
    ASSERT_TRUE(startedFile.open(QIODevice::ReadOnly));
    const pid_t sleeper = pid_t(startedFile.readAll().trimmed().toInt());
    ASSERT_GT(sleeper, 0);
    QElapsedTimer waited;
    waited.start();
    while (!ReaderProcesses::hasEnded(sleeper) && waited.elapsed() < 5'000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(ReaderProcesses::hasEnded(sleeper));

    reading = read(reader, write("next.ai", document("Adobe Photoshop 25.0 (Macintosh)")));
    EXPECT_EQ(reading.outcome, Outcome::Value);
    EXPECT_EQ(reading.value, "Adobe Photoshop 25.0 (Macintosh)");
    EXPECT_GT(reader.readerProcess(), 0);
    EXPECT_NE(reader.readerProcess(), held.first());

    timer.restart();
    reader.end();
    EXPECT_LT(timer.elapsed(), 2'000);
    EXPECT_EQ(reader.endingReaders(), held);

    server.end();
    waited.restart();
    while (!reader.endingReaders().isEmpty() && waited.elapsed() < 10'000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        reader.end();
    }
    EXPECT_TRUE(reader.endingReaders().isEmpty());
    EXPECT_TRUE(processIsGone(held.first()));
}
