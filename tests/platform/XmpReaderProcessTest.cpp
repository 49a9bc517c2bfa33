// The XMP reader process with the real vornai-xmpreader beside this test program.
#include "ScratchFolder.h"

#include "platform/linux/LinuxXmpReaderProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using platform::LinuxXmpReaderProcess;
using platform::ToolkitReading;
using platform::XmpReaderLimits;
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
    for (;;) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return;
        const QByteArray text = stat.readAll();
        const qsizetype at = text.lastIndexOf(')');
        if (at < 0 || text.mid(at + 2, 1) == "Z" || timer.elapsed() > 5'000)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool processIsGone(pid_t pid)
{
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

class XmpReaderProcessTest : public ScratchFolder {
protected:
    ToolkitReading read(LinuxXmpReaderProcess& reader, const QByteArray& path,
                        const std::atomic<bool>* cancelled = nullptr)
    {
        const Open file(path);
        EXPECT_GE(file.fd(), 0) << path.constData();
        return reader.creatorTool(file.fd(), cancelled);
    }
};

std::atomic<bool> gStop{false};

} // namespace

// The reader is started when first needed and kept, the system holds it within its limits, and it
// has nothing of this process but its socket. It reads the open file it was handed: a name that
// names another file by now changes nothing.
TEST_F(XmpReaderProcessTest, ReadsTheOpenFileItIsHandedWithinTheSystemsLimits)
{
    LinuxXmpReaderProcess reader(LinuxXmpReaderProcess::besideThisProgram(), XmpReaderLimits{200ll << 20, 7});
    EXPECT_EQ(reader.readerProcess(), -1);

    const QByteArray path = write("a.ai", document("Adobe Illustrator 24.0 (Macintosh)"));
    const Open file(path);
    ASSERT_GE(file.fd(), 0);
    write("other.ai", document("Someone Else"));
    ASSERT_EQ(::rename(this->path("other.ai").constData(), path.constData()), 0);
    ToolkitReading reading = reader.creatorTool(file.fd(), nullptr);
    EXPECT_EQ(reading.outcome, Outcome::Value);
    EXPECT_EQ(reading.value, "Adobe Illustrator 24.0 (Macintosh)");

    const pid_t pid = reader.readerProcess();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(limitLine(pid, "Max address space"), "Max address space 209715200 209715200 bytes");
    const QByteArray processor = limitLine(pid, "Max cpu time");
    EXPECT_TRUE(processor.startsWith("Max cpu time 8 unlimited") || processor.startsWith("Max cpu time 9 unlimited"))
        << processor.constData();
    EXPECT_EQ(limitLine(pid, "Max core file size"), "Max core file size 0 0 bytes");
    EXPECT_NE(::getpgid(pid), ::getpgrp());
    EXPECT_EQ(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System), QStringList({"0","1","2","3"}));

    reading = read(reader, write("b.ai", "just bytes\n"));
    EXPECT_EQ(reading.outcome, Outcome::NoValue);
    EXPECT_EQ(reader.readerProcess(), pid);

    reader.end();
    EXPECT_EQ(reader.readerProcess(), -1);
    EXPECT_TRUE(processIsGone(pid));
}

// A document that passes a limit ends the reader and fails; the next one gets a fresh reader. So
// does one whose reader was killed from outside, between two documents.
TEST_F(XmpReaderProcessTest, AReaderThatFailedIsReplacedForTheNextDocument)
{
    const QByteArray next = write("next.ai", document("Adobe Photoshop 25.0 (Macintosh)"));
    QByteArray longTool(2 << 20, 't');
    const struct {
        const char* name;
        QByteArray content;
        XmpReaderLimits limits;
        Outcome outcome;
    } cases[] = {
        {"ProcessorTime", kEndlessEps, {256ll << 20, 1}, Outcome::Failed},
        {"Memory", document("tool").replace("/></rdf:RDF>", "/><rdf:Description><x>" + QByteArray(80 << 20, 'x') + "</x></rdf:Description></rdf:RDF>"),
         {64ll << 20, 5}, Outcome::Failed},
        {"ToolLongerThanAnyName", document(longTool), {256ll << 20, 5}, Outcome::Failed},
        {"KilledFromOutside", document("first"), {256ll << 20, 5}, Outcome::Value},
    };
    for (const auto& c : cases) {
        LinuxXmpReaderProcess reader(LinuxXmpReaderProcess::besideThisProgram(), c.limits);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(read(reader, write("hostile.ai", c.content)).outcome, c.outcome) << c.name;
        EXPECT_LT(timer.elapsed(), 5'000) << c.name;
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

// A reading is stopped at once by the analysis's cancel flag, or by a quit request that the waiting
// thread keeps from the event loop, and the reader with it; a reader that cannot be started fails.
TEST_F(XmpReaderProcessTest, AStopEndsTheReaderAtOnce)
{
    const QByteArray endless = write("endless.eps", kEndlessEps);
    {
        LinuxXmpReaderProcess reader;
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
    LinuxXmpReaderProcess missing(root + "/no-such-reader");
    EXPECT_EQ(read(missing, write("a.ai", document("x"))).outcome, Outcome::Failed);
    EXPECT_EQ(missing.readerProcess(), -1);
}
