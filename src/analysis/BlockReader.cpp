// The byte source of a scan (contract in BlockReader.h).
#include "analysis/BlockReader.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace FileInfo::scanning {

namespace {

constexpr qint64 kMaxRead = qint64(1) << 30;

} // namespace

BlockReader::BlockReader(const FileRef& file, const ScanConfig& config, ScanStats& stats)
    : file_(file),
      config_(config),
      stats_(stats)
{
}

void BlockReader::fail(int error) const
{
    throw ReadError(file_, error, QString::fromLocal8Bit(std::strerror(error)));
}

void BlockReader::open()
{
    if (reader_)
        return;
    platform::DocumentSource& source = config_.documents ? *config_.documents : platform::systemDocuments();
    platform::OpenedDocument opened = source.open(file_.nativePath());
    if (opened.error == EINVAL)
        throw ReadError(file_, EINVAL, QStringLiteral("not a regular file"));
    if (opened.error != 0)
        fail(opened.error);
    if (!opened.reader)
        fail(EIO);
    reader_ = std::move(opened.reader);
}

qint64 BlockReader::length()
{
    open();
    const platform::ReadOutcome outcome = reader_->length();
    if (outcome.error != 0)
        fail(outcome.error);
    return outcome.count;
}

int BlockReader::descriptor()
{
    open();
    return reader_->descriptor();
}

bool BlockReader::next(qint64 want, Block& block)
{
    open();
    const qint64 chunk = std::clamp<qint64>(config_.chunkBytes, 1, kMaxRead);
    want = std::min({want, chunk, kMaxRead});
    buffer_.resize(size_t(kCarry + chunk + kPadding));
    char* data = buffer_.data();

    // The end of the last block goes in front, so that a marker it began is whole in this one.
    const qint64 carry = std::min<qint64>(kCarry, held_);
    std::memmove(data, data + held_ - carry, size_t(carry));
    held_ = carry;

    qint64 got = 0;
    using Clock = std::chrono::steady_clock;
    Clock::time_point stalledSince;
    int retries = 0;
    while (got < want) {
        if (config_.cancelled && config_.cancelled->load(std::memory_order_relaxed))
            throw Cancelled();
        const qint64 ask = want - got;
        const platform::ReadOutcome outcome = reader_->read(data + carry + got, ask);
        ++stats_.readCalls;
        stats_.largestRead = std::max(stats_.largestRead, ask);
        if (outcome.error != 0) {
            const int error = outcome.error;
            if (error != EINTR && error != EAGAIN && error != EWOULDBLOCK)
                fail(error);
            // Pausing a little longer each time (an interrupted read too: a file system may answer
            // EINTR for ever), until no progress for stallMs.
            const Clock::time_point now = Clock::now();
            if (retries++ == 0)
                stalledSince = now;
            else if (now - stalledSince >= std::chrono::milliseconds(config_.stallMs))
                fail(EAGAIN);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 << std::min(retries, 6), 50)));
            continue;
        }
        if (outcome.count < 0 || outcome.count > ask)
            fail(EIO); // a reader that answers more than it was asked is broken
        retries = 0;
        if (outcome.count == 0)
            break;
        got += outcome.count;
        stats_.bytesRead += outcome.count;
    }
    if (got == 0)
        return false;

    block.data = data;
    block.base = position_ - carry;
    block.length = carry + got;
    block.fresh = position_;
    std::memset(data + block.length, 0, kPadding);
    position_ += got;
    held_ = block.length;
    return true;
}

} // namespace FileInfo::scanning
