#pragma once

#include "analysis/FileInfo.h"
#include "analysis/XmpToolkit.h"

#include <QByteArray>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class DocumentSource;
} // namespace platform

namespace FileInfo {

// The block sizes of the read-size ladders. Tests scale them down; the analysis uses standard().
struct ScanConfig {
    std::vector<qint64> kindSizes{100'000, 500'000, 1'000'000, 10'000'000};
    std::vector<qint64> evidenceSizes{100'000, 1'000'000, 10'000'000, 50'000'000, 100'000'000};
    qint64 megabyte = 1'000'000; // the unit of the read-size limit preference
    qint64 chunkBytes = 1 << 20; // bytes asked of one read() (bounded to 1 GiB)

    // The read-size limit in MB taken when the analysis was asked for; 0: the preference as it is
    // when the limit is needed. An analysis off the GUI thread takes it before it starts.
    qint64 limitSizeMB = 0;
    // How long reads may go on answering "try again" (or being interrupted) without a byte before
    // the document counts as unreadable.
    int stallMs = 3000;
    // Set from another thread to stop the analysis at the next read; it then throws Cancelled.
    const std::atomic<bool>* cancelled = nullptr;
    // Where the document's bytes come from; none: the operating system's documents. Tests back it
    // with memory or wrap the system's to script its answers. The XMP toolkit is handed the file
    // the session has open (the reader's descriptor); the document's name only when it has none.
    std::shared_ptr<platform::DocumentSource> documents;

    static const ScanConfig& standard();
};

// The read-size limit in bytes as the preference says now (its MB bounded to 100..950).
qint64 limitBytes(const ScanConfig& config);

// The one reader of an analysis. Every scanner answers for a prefix of the document; the session
// reads the document once, front to back and only as far as a question needs, keeps what the four
// scanners need of the bytes passed (a few hundred bytes per marker), and answers a question about
// a shorter prefix from what it recorded when it passed that size. Memory stays bounded whatever
// the document's size; no byte is read twice. It glues three parts: the byte source (BlockReader.h),
// the marker matcher (MarkerMatcher.h) and the recorder of what the scanners need
// (ScannerRecorder.h).
class ScanSession {
public:
    explicit ScanSession(const FileRef& file, const ScanConfig& config = ScanConfig::standard());
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    const FileRef& file() const;
    const ScanConfig& config() const;

    // The document's length now (opens it on first use).
    qint64 length();
    // How far the session has read the document.
    qint64 position() const;

    // The document for the XMP toolkit: scans on to the length the document has now first, so that
    // a file whose reads stall, fail or run past its length is found by the session's bounded
    // reads, not by the toolkit's blocking ones.
    XmpSource xmpSource();

    // The scanners' answers for the first n bytes, as raw UTF-8.
    QByteArray kind(qint64 n);
    std::array<QByteArray, 2> bothVersion(qint64 n);
    QByteArray creator2(qint64 n);
    QByteArray creatorTool(qint64 n);

    const ScanStats& stats() const;
    ScanStats& stats();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// The read-size ladders on a shared session. toolkit reads the XMP CreatorTool when the byte scan
// has not found it (xmpCreatorTool in the analysis, through toolkitAnswer), never for a document
// that gave the scan more bytes than its length says.
std::array<QString, 2> GetBothVersion(ScanSession& session, bool limitReadSize);
QString GetCreator2(ScanSession& session, bool limitReadSize);
QString GetCreatorTool(ScanSession& session, bool limitReadSize,
                       const std::function<QString(const XmpSource&)>& toolkit);
// The toolkit's answer on the file the session has open, empty for a file whose length is not (or
// no longer) the one scanned.
QString toolkitAnswer(ScanSession& session, const std::function<QString(const XmpSource&)>& toolkit);
QString KindLadder(ScanSession& session);
QString GetFileKind(FileClass& record, ScanSession& session);

// The pieces of one scanner answer, shared with the tests.
namespace Window {
// White space (blank, tab, CR, LF) trimmed from both ends, then every byte sequence that is not
// valid UTF-8 removed.
QByteArray cleaned(const QByteArray& window);
// The first line that holds a character: the first match of "^.+$".
QByteArray firstLine(const QByteArray& text);
} // namespace Window

} // namespace FileInfo
