#include "AnalysisTestSupport.h"
#include "DocumentFixtures.h"
#include "MemoryDocuments.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>

using namespace FileInfo;

namespace {

class ReaderTest : public AnalysisTest {
protected:
    // An Illustrator document whose evidence lies in its first block.
    FileRef drawing()
    {
        return folder.write(
            QStringLiteral("drawing.ai"),
            docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 24.0"), QStringLiteral("24.0.0")));
    }

    docfix::Folder folder;
};

// A read that first answers with the given errors, one per call, then reads for real.
struct ScriptedRead {
    std::vector<int> errors; // errno of the failing calls, in order; the last one repeats when repeats
    bool repeats = false;
    int calls = 0;
    platform::ReadOutcome operator()(platform::DocumentReader& document, char* into, qint64 size)
    {
        const int index = calls++;
        if (index < int(errors.size()) || (repeats && !errors.empty()))
            return {0, errors[std::min<size_t>(size_t(index), errors.size() - 1)]};
        return document.read(into, size);
    }
};

// The system's documents, each read going through script.
std::shared_ptr<platform::DocumentSource> scripted(memdocs::ScriptedDocuments::ReadScript script)
{
    return std::make_shared<memdocs::ScriptedDocuments>(platform::systemDocuments(), std::move(script));
}

// The system's documents, whose length is 0 when zero is set, as tracefs says of its pipes.
class LengthSaysZero : public platform::DocumentSource {
public:
    explicit LengthSaysZero(bool zero) : zero_(zero) {}
    platform::OpenedDocument open(const QByteArray& path) override
    {
        platform::OpenedDocument opened = platform::systemDocuments().open(path);
        if (opened.reader && zero_)
            opened.reader = std::make_unique<Reader>(std::move(opened.reader));
        return opened;
    }
    QByteArray documentPath(const QByteArray& path) override { return platform::systemDocuments().documentPath(path); }

private:
    class Reader : public platform::DocumentReader {
    public:
        explicit Reader(std::unique_ptr<platform::DocumentReader> inner) : inner_(std::move(inner)) {}
        platform::ReadOutcome read(char* into, qint64 size) override { return inner_->read(into, size); }
        platform::ReadOutcome length() override { return {0, 0}; }

    private:
        std::unique_ptr<platform::DocumentReader> inner_;
    };
    bool zero_;
};

// The status flags of every descriptor this process has open on path.
std::vector<int> openFlagsOn(const QString& path)
{
    std::vector<int> flags;
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
        if (fd.symLinkTarget() != target)
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd.fileName());
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("flags:"))
                flags.push_back(line.mid(6).trimmed().toInt(nullptr, 8));
        }
    }
    return flags;
}

} // namespace

// Reads that make no progress are retried only for a bounded time; progress resets the bound.
TEST_F(ReaderTest, ReadsThatNeverAnswerBecomeAReadErrorOthersAreRetried)
{
    struct Case {
        const char* what;
        std::vector<int> errors;
        bool repeats;
        int stallMs;
        int expectedErrno; // 0: the document is read
    };
    const Case cases[] = {
        {"try again for ever", {EAGAIN}, true, 0, EAGAIN},
        {"interrupted for ever", {EINTR}, true, 0, EAGAIN},
        {"try again, then data", {EAGAIN, EAGAIN, EWOULDBLOCK}, false, 60'000, 0},
        {"interrupted, then data", {EINTR, EINTR}, false, 60'000, 0},
        {"an input/output error is not retried", {EIO}, true, 60'000, EIO},
    };
    const FileRef file = drawing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto script = std::make_shared<ScriptedRead>(ScriptedRead{c.errors, c.repeats});
        ScanConfig config = scaled();
        config.stallMs = c.stallMs;
        config.documents = scripted([script](platform::DocumentReader& document, char* into, qint64 size) {
            return (*script)(document, into, size);
        });
        AnalysisOptions options;
        options.config = &config;
        if (c.expectedErrno == 0) {
            const FileClassPtr record = Analyse(file, options);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->AI8_CreatorVersion, QStringLiteral("24.0.0"));
            EXPECT_EQ(record->Creator1, QStringLiteral("Adobe Illustrator(R) 24.0"));
        } else {
            try {
                Analyse(file, options);
                ADD_FAILURE() << "no read error";
            } catch (const ReadError& error) {
                EXPECT_EQ(error.errorNumber(), c.expectedErrno);
                EXPECT_EQ(error.file().path(), file.path());
            }
        }
        if (c.expectedErrno == EIO) {
            EXPECT_EQ(script->calls, 1);
        }
    }
}

// The document stays non-blocking from the open (a FIFO cannot hang it) to the last read (a
// regular file that never has data, as tracefs's trace_pipe, cannot hang read(2)).
TEST_F(ReaderTest, TheDocumentIsReadWithoutBlocking)
{
    ScanConfig config = scaled();
    const FileRef file = drawing();
    std::vector<bool> nonBlocking;
    config.documents = scripted([&](platform::DocumentReader& document, char* into, qint64 size) {
        for (const int flags : openFlagsOn(file.path()))
            nonBlocking.push_back((flags & O_NONBLOCK) != 0);
        return document.read(into, size);
    });
    ScanSession session(file, config);
    EXPECT_EQ(session.bothVersion(1'000)[0], QByteArray("24.0.0"));
    ASSERT_FALSE(nonBlocking.empty());
    for (const bool flag : nonBlocking)
        EXPECT_TRUE(flag);
}

// Reads that answer nothing are retried after pauses, not in a tight loop, also when they are
// "interrupted" for ever; a document that gives a little now and then is read to its end, however
// long that takes in all.
TEST_F(ReaderTest, RetriesPauseAndOnlyTimeWithoutProgressEndsTheRead)
{
    using Clock = std::chrono::steady_clock;
    const FileRef file = drawing();
    for (const int error : {EAGAIN, EINTR}) {
        SCOPED_TRACE(error);
        int calls = 0;
        ScanConfig config = scaled();
        config.stallMs = 150;
        config.documents = scripted([&calls, error](platform::DocumentReader&, char*, qint64) {
            ++calls;
            return platform::ReadOutcome{0, error};
        });
        AnalysisOptions options;
        options.config = &config;
        const Clock::time_point start = Clock::now();
        EXPECT_THROW(Analyse(file, options), ReadError);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));
        // Pauses of 2, 4, ... up to 50 ms: about eight reads; a tight loop makes thousands.
        EXPECT_LE(calls, 20);
    }

    // One answer each 100 ms, of at most 40 bytes: most of a second for the document, with a bound
    // of 300 ms.
    ScanConfig slow = scaled();
    slow.stallMs = 300;
    Clock::time_point last = Clock::now();
    slow.documents = scripted([&last](platform::DocumentReader& document, char* into, qint64 size) {
        if (Clock::now() - last < std::chrono::milliseconds(100))
            return platform::ReadOutcome{0, EAGAIN};
        last = Clock::now();
        return document.read(into, std::min<qint64>(size, 40));
    });
    AnalysisOptions options;
    options.config = &slow;
    const Clock::time_point start = Clock::now();
    const FileClassPtr record = Analyse(file, options);
    ASSERT_NE(record, nullptr);
    EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(record->AI8_CreatorVersion, QStringLiteral("24.0.0"));
}

// A document that gives more bytes than its length says is no plain file (tracefs's trace_pipe
// says 0): the XMP toolkit, which reads by path with blocking reads, is not started on it.
TEST_F(ReaderTest, TheToolkitIsNotStartedOnADocumentLongerThanItsLength)
{
    fakeToolkit(QStringLiteral("Adobe Illustrator 24.0"));
    const FileRef file = folder.write(QStringLiteral("no tool.ai"), docfix::illustratorHead(QString(), QString()));
    for (const bool limit : {true, false}) {
        SCOPED_TRACE(limit);
        for (const bool lengthSaysZero : {false, true}) {
            toolkitCalls = 0;
            ScanConfig config = scaled();
            config.documents = std::make_shared<LengthSaysZero>(lengthSaysZero);
            AnalysisOptions options;
            options.config = &config;
            options.limitReadSize = limit;
            const FileClassPtr record = Analyse(file, options);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(toolkitCalls, lengthSaysZero ? 0 : 1);
            EXPECT_EQ(record->XMP_CreatorTool, lengthSaysZero ? QString() : QStringLiteral("Adobe Illustrator 24.0"));
        }
    }
}

// The flag is looked at before every read, also while a read keeps answering "try again".
TEST_F(ReaderTest, ACancelledAnalysisStopsAtTheNextReadAndStartsNoToolkit)
{
    fakeToolkit(QStringLiteral("Adobe Illustrator 24.0"));
    std::atomic<bool> cancelled{false};
    ScanConfig config = scaled();
    config.stallMs = 3'600'000;
    int calls = 0;
    config.documents = scripted([&](platform::DocumentReader&, char*, qint64) {
        if (++calls == 3)
            cancelled = true;
        return platform::ReadOutcome{0, EAGAIN};
    });
    AnalysisOptions options;
    options.config = &config;
    options.cancelled = &cancelled;
    EXPECT_THROW(Analyse(drawing(), options), Cancelled);
    EXPECT_EQ(calls, 3);

    // Cancelled once the scan reached the end: the toolkit, which would read the whole document
    // again and cannot be stopped, is not started (the limit off, no packet scanned).
    cancelled = false;
    ScanConfig plain = scaled();
    plain.documents = scripted([&cancelled](platform::DocumentReader& document, char* into, qint64 size) {
        const platform::ReadOutcome r = document.read(into, size);
        if (r.error == 0 && r.count == 0)
            cancelled = true;
        return r;
    });
    options.config = &plain;
    options.limitReadSize = false;
    EXPECT_THROW(Analyse(drawing(), options), Cancelled);
    EXPECT_EQ(toolkitCalls, 0);
}

// An analysis off the GUI thread reads the limit taken when it was asked for, not the preference.
TEST_F(ReaderTest, TheLimitTakenBeforehandHoldsWhateverThePreferenceSays)
{
    // Evidence at 200,000 bytes: beyond the ladders' 100,000, within a limit of 300 (x 1,000).
    const FileRef file = folder.sparse(
        QStringLiteral("far.ai"), 400'000,
        {{0, "%!PS-Adobe-3.0\n"},
         {200'000, docfix::illustratorHead(QStringLiteral("Adobe Illustrator(R) 24.0"), QStringLiteral("24.0.0"))}});
    ScanConfig config = scaled();
    config.limitSizeMB = 300;
    forPlefs::pLimitSizeMB = 100;
    ScanSession session(file, config);
    EXPECT_EQ(GetBothVersion(session, true)[0], QStringLiteral("24.0.0"));

    config.limitSizeMB = 0; // none taken: the preference
    ScanSession now(file, config);
    EXPECT_EQ(GetBothVersion(now, true)[0], marker());
}

// A message of the analysis on another thread goes where that thread routed it, not to a dialog.
TEST_F(ReaderTest, MessagesOfAnAnalysisOffTheGuiThreadFollowItsRoute)
{
    QStringList routed;
    std::thread worker([&routed] {
        MessageRoute route([&routed](const AnalysisMessage& message) {
            routed.append((message.kind == AnalysisMessage::Kind::Told ? "told: " : "") + message.text);
        });
        RegExMatchStr(QByteArray("abc"), QByteArray("(unclosed"));
        showAnalysisMessage(QStringLiteral("error: CreatorTool_mbs"));
        tellFromAnalysis({QStringLiteral("The XMP reader cannot be used."), QString()});
    });
    worker.join();
    ASSERT_EQ(routed.size(), 3);
    EXPECT_EQ(routed.at(1), QStringLiteral("error: CreatorTool_mbs"));
    EXPECT_EQ(routed.at(2), QStringLiteral("told: The XMP reader cannot be used."));
    EXPECT_TRUE(alerts.messages.isEmpty());
    EXPECT_TRUE(alerts.alerts.isEmpty());

    showAnalysisMessage(QStringLiteral("on this thread"));
    EXPECT_EQ(alerts.messages, QStringList{QStringLiteral("on this thread")});
}
