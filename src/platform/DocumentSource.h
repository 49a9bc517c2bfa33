#pragma once

// The documents the analysis reads, as the operating system hands them out: a document is opened
// by its path (only a regular file opens, and nothing waits on a FIFO or a device put in its
// place), then read front to back. The analysis keeps its own rules (retries, time bounds, the
// cancel flag); a reader only passes on what the system answered.

#include <QByteArray>
#include <QtGlobal>

#include <memory>

namespace platform {

// What one call answered: count bytes (0 at the end of the document), or an errno value in error.
// EINTR, EAGAIN and EWOULDBLOCK are passed on for the caller to retry.
struct ReadOutcome {
    qint64 count = 0;
    int error = 0;
};

// One opened document. Not shared between threads.
class DocumentReader {
public:
    virtual ~DocumentReader() = default;
    // Up to size bytes from where the previous read ended.
    virtual ReadOutcome read(char* into, qint64 size) = 0;
    // The document's length now, in count.
    virtual ReadOutcome length() = 0;
    // The open file as the system's descriptor, valid while the reader lives, for handing the very
    // file read here to another process (whatever its name names by now); -1 when there is none.
    virtual int descriptor() const { return -1; }
};

struct OpenedDocument {
    std::unique_ptr<DocumentReader> reader; // none when error says why
    int error = 0;
};

// Opens documents. Implementations may be used from several threads at once.
class DocumentSource {
public:
    virtual ~DocumentSource() = default;
    // The regular file at path, ready to be read; EINVAL for anything that is no regular file.
    // Reads never wait for data: one that has none answers EAGAIN.
    virtual OpenedDocument open(const QByteArray& path) = 0;
    // The document that path names: path itself when it is a regular file, what it resolves to
    // when it is a link to one; empty for anything else (missing, dangling link, folder, FIFO).
    virtual QByteArray documentPath(const QByteArray& path) = 0;
};

// The operating system's documents (src/platform/linux on Linux).
DocumentSource& systemDocuments();

} // namespace platform
