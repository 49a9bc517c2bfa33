#pragma once

// The byte source of a scan: reads the document front to back in blocks, each byte once, through
// the document source of its ScanConfig. Each block begins with the carry (the last kCarry bytes
// of the block before) and is followed by kPadding zero bytes, as the marker matcher needs.
// Reads that answer "try again" or are interrupted are retried after a pause that grows up to
// 50 ms, until they have made no progress for stallMs (any byte read starts the bound anew); the
// cancel flag is looked at before every read. Failures throw ReadError, a set flag throws
// Cancelled. Internal to the analysis.

#include "analysis/FileInfo.h"
#include "analysis/MarkerMatcher.h"
#include "analysis/ScanSession.h"

#include "platform/DocumentSource.h"

#include <memory>
#include <vector>

namespace FileInfo::scanning {

class BlockReader {
public:
    // Opens nothing yet; the document is opened on first use. stats counts the reads.
    BlockReader(const FileRef& file, const ScanConfig& config, ScanStats& stats);

    // The document's length now.
    qint64 length();
    // The next block with at most want fresh bytes (want >= 1); false at the end of the document.
    // The block stays valid until the next call.
    bool next(qint64 want, Block& block);
    // The bytes read so far.
    qint64 position() const { return position_; }
    // The open file as the system's descriptor (DocumentReader::descriptor); -1 when there is none.
    int descriptor();

private:
    void open();
    [[noreturn]] void fail(int error) const;

    FileRef file_;
    const ScanConfig& config_;
    ScanStats& stats_;
    std::unique_ptr<platform::DocumentReader> reader_;
    std::vector<char> buffer_; // carry, fresh bytes, padding
    qint64 held_ = 0;          // bytes of the last block at the buffer's start
    qint64 position_ = 0;
};

} // namespace FileInfo::scanning
