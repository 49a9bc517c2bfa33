// Arbitrary bytes as a document: the analysis must neither crash nor disagree with the plain
// transcription of its ladders. The first byte chooses the name, the limit and the read size.
#include "NaiveLadders.h"

#include "analysis/Evidence.h"
#include "analysis/FileInfo.h"
#include "analysis/ScanSession.h"
#include "analysis/XmpToolkit.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"

#include <QDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The path lives in a function-local static, so it exists on first use and stays empty until
// workFolder fills it.
QByteArray& folderPath()
{
    static QByteArray path;
    return path;
}

// A folder of its own for the documents, removed when the process ends.
QByteArray workFolder()
{
    // Only the first call creates the folder; later calls return the same path. mkdtemp overwrites
    // the six X characters in place, so pattern holds the real folder name afterwards. A failure
    // aborts, because no document could be written.
    if (folderPath().isEmpty()) {
        QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/vornai-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folderPath() = pattern;
        // Registered once, at creation, so the folder and the last document in it are removed at
        // normal exit.
        std::atexit([] { QDir(QString::fromLocal8Bit(folderPath())).removeRecursively(); });
    }
    return folderPath();
}

// A disagreement aborts, so the fuzzer keeps the input as a crash, and stderr says which result
// differed.
void mustEqual(bool same, const char* what)
{
    if (!same) {
        std::fprintf(stderr, "the reader and the plain ladders disagree on %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process. It fixes the language to English and replaces the XMP reader with one
    // that always returns the same value.
    static const bool setUp = [] {
        LocalizedCatalogue::setCurrentLanguage(QStringLiteral("en"));
        FileInfo::setXmpReader([](const FileInfo::XmpSource&) {
            FileInfo::XmpReading reading;
            reading.status = FileInfo::XmpReading::Status::Value;
            reading.value = QStringLiteral("Adobe Illustrator 24.0 (toolkit)");
            return reading;
        });
        return true;
    }();
    (void)setUp;

    // Bits 0–2 pick the name, 3–4 the chunk size, 5–6 the preference, 6 also minimumOnly, and a
    // clear bit 7 turns the limit on. Example 0xA9: names[1] "doc.eps", chunks[1] 7,
    // preferences[1] 110, limit off, minimumOnly off. Empty input counts as 0: "doc.ai", chunk 1,
    // 100, limit on.
    const uint8_t choice = size > 0 ? data[0] : 0;
    static const char* const names[] = {"doc.ai", "doc.eps", "doc", "doc.psd", "doc.ait", "doc.EPS", "doc.pdf", "d"};
    static const qint64 chunks[] = {1, 7, 64, 4096};
    static const qint64 preferences[] = {100, 110, 300, 950};
    const bool limit = (choice & 0x80) == 0;
    forPlefs::pLimitSizeMB = preferences[(choice >> 5) & 3];

    const QByteArray path = workFolder() + '/' + names[choice & 7];
    // O_TRUNC lets each input replace the previous document of that name. A short write aborts;
    // empty input leaves an empty file.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || (size > 0 && ::write(fd, data, size) != ssize_t(size)))
        std::abort();
    ::close(fd);
    const FileRef file(path);

    FileInfo::ScanConfig config;
    // The sizes are small and megabyte is 100.
    config.kindSizes = {10, 50, 100, 1'000};
    config.evidenceSizes = {10, 100, 1'000, 5'000, 10'000};
    config.megabyte = 100;
    config.chunkBytes = chunks[(choice >> 3) & 3];

    // The whole analysis, both ways, and its evidence list.
    for (const bool reDetection : {false, true}) {
        FileInfo::AnalysisOptions options;
        options.limitReadSize = limit;
        options.reDetection = reDetection;
        options.minimumOnly = (choice & 0x40) != 0;
        options.config = &config;
        // Only a null record aborts. The exported text and the version results are discarded, so
        // these calls are checked only for crashes.
        const FileClassPtr record = FileInfo::Analyse(file, options);
        if (!record)
            std::abort();
        (void)Evidence::exportText(record.get());
        FileInfo::Determine_Version(*record);
        (void)FileInfo::VersionName(record->Determine_Created);
    }

    // The ladders against their plain transcription.
    naive::Env env{path, config, forPlefs::clampedLimitSizeMB(), MyGlobal::kNotDetected(),
                   [] { return QStringLiteral("toolkit"); }};
    // A fresh session, with a toolkit returning the same string the naive Env uses, so both sides
    // see one CreatorTool source.
    FileInfo::ScanSession session(file, config);
    auto toolkit = [](const FileInfo::XmpSource&) { return QStringLiteral("toolkit"); };
    mustEqual(FileInfo::GetCreatorTool(session, limit, toolkit) == naive::GetCreatorTool(env, limit), "CreatorTool");
    mustEqual(FileInfo::KindLadder(session) == naive::KindLadder(env), "the kind");
    mustEqual(FileInfo::GetBothVersion(session, limit) == naive::GetBothVersion(env, limit), "both versions");
    mustEqual(FileInfo::GetCreator2(session, limit) == naive::GetCreator2(env, limit), "Creator2");
    // The session's count of bytes read must not exceed the document's length.
    mustEqual(session.stats().bytesRead <= qint64(size), "the bytes read");

    // The same bytes as a resource fork and as pattern sources.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)FileInfo::ResourceForkVersions(bytes);
    // The input bytes serve as the subject of each pattern; results are discarded.
    for (const char* pattern : {"^.+$", "^.+?(?=<)", "[.\\d]+$", "Illustrator[^ ]* [.\\d]+", "\\.[a-zA-Z0-9]+$"})
        (void)FileInfo::RegExMatchStr(bytes, QByteArray(pattern));
    return 0;
}
