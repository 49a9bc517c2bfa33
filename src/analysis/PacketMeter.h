#pragma once

// The packet meter of a scan: measures the XMP packets ("<?xpacket begin" up to "<?xpacket end")
// in the blocks that pass, so that the XMP toolkit is not handed a packet it could not take within
// the analysis's memory. It may only over-measure: a "<?xpacket" that does not read as an end
// opens a packet, and one still open at the end of the document runs to that end. Internal to the
// analysis.

#include "analysis/MarkerMatcher.h"

#include <QtGlobal>

#include <vector>

namespace FileInfo::scanning {

class PacketMeter {
public:
    // For every block, in document order: take() before the matcher runs, found() for each
    // "<?xpacket" it reports.
    void take(const Block& block);
    void found(qint64 pos, const Block& block);
    // The longest packet in the first end bytes, once the scan has passed them all.
    qint64 largest(qint64 end) const;

private:
    enum class Kind { End, Open, Unsure };
    static Kind kindAt(const Block& block, qint64 pos);
    void count(Kind kind, qint64 pos);

    std::vector<qint64> unsure_; // markers the block's end cut off, told by the next block
    qint64 openedAt_ = -1;       // where the packet that is open began
    qint64 largest_ = 0;
};

} // namespace FileInfo::scanning
