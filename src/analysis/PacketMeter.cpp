// The packet meter of a scan (contract in PacketMeter.h).
#include "analysis/PacketMeter.h"

#include <algorithm>
#include <cstring>

namespace FileInfo::scanning {

namespace {

// "<?xpacket", blanks, "end": what is looked at to tell an end from a begin. It fits in the carry
// that the next block keeps, so that a marker that a block's end cuts off is there whole.
constexpr qint64 kWindow = kCarry + 1;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

PacketMeter::Kind PacketMeter::kindAt(const Block& block, qint64 pos)
{
    const char* data = block.data + (pos - block.base);
    const qint64 available = block.end() - pos;
    qint64 i = kMarkerLength[Packet];
    while (i < available && i < kWindow - 3 && isBlank(data[i]))
        ++i;
    if (i + 3 <= available)
        return std::memcmp(data + i, "end", 3) == 0 ? Kind::End : Kind::Open;
    return available < kWindow ? Kind::Unsure : Kind::Open;
}

void PacketMeter::count(Kind kind, qint64 pos)
{
    if (kind == Kind::End) {
        if (openedAt_ >= 0)
            largest_ = std::max(largest_, pos + kWindow - openedAt_);
        openedAt_ = -1;
    } else if (openedAt_ < 0) {
        openedAt_ = pos;
    }
}

void PacketMeter::take(const Block& block)
{
    std::vector<qint64> unsure;
    unsure.swap(unsure_);
    for (const qint64 pos : unsure) {
        const Kind kind = kindAt(block, pos);
        if (kind == Kind::Unsure)
            unsure_.push_back(pos);
        else
            count(kind, pos);
    }
}

void PacketMeter::found(qint64 pos, const Block& block)
{
    // One after a marker that waits for the next block waits too: it has even fewer bytes here.
    const Kind kind = kindAt(block, pos);
    if (kind == Kind::Unsure)
        unsure_.push_back(pos);
    else
        count(kind, pos);
}

qint64 PacketMeter::largest(qint64 end) const
{
    // A marker cut off by the document's end never read as an end: it opens a packet too.
    const qint64 open = openedAt_ >= 0 ? openedAt_ : unsure_.empty() ? -1 : unsure_.front();
    return std::max(largest_, open >= 0 ? end - open : 0);
}

} // namespace FileInfo::scanning
