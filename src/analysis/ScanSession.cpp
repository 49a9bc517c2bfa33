#include "analysis/ScanSession.h"

#include "analysis/BlockReader.h"
#include "analysis/MarkerMatcher.h"
#include "analysis/ScannerRecorder.h"

#include "foundation/forPlefs.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

namespace FileInfo {

ReadError::ReadError(const FileRef& file, int errorNumber, const QString& what)
    : std::runtime_error(QStringLiteral("%1: %2").arg(file.path(), what).toStdString()),
      file_(file),
      errno_(errorNumber)
{
}

qint64 limitBytes(const ScanConfig& config)
{
    const qint64 mb = config.limitSizeMB > 0 ? config.limitSizeMB : forPlefs::clampedLimitSizeMB();
    if (config.megabyte > 0 && mb > std::numeric_limits<qint64>::max() / config.megabyte)
        return std::numeric_limits<qint64>::max();
    return mb * config.megabyte;
}

const ScanConfig& ScanConfig::standard()
{
    static const ScanConfig config;
    return config;
}

// ---- Windows ---------------------------------------------------------------------------------

namespace {

// Length of the valid UTF-8 sequence that starts at p (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF), 0 when none does.
int validSequence(const uchar* p, qsizetype left)
{
    const uchar c = p[0];
    if (c < 0x80)
        return 1;
    int n = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

namespace Window {

QByteArray cleaned(const QByteArray& window)
{
    qsizetype begin = 0;
    qsizetype end = window.size();
    while (begin < end && isBlank(window.at(begin)))
        ++begin;
    while (end > begin && isBlank(window.at(end - 1)))
        --end;

    QByteArray out;
    out.reserve(end - begin);
    const auto* p = reinterpret_cast<const uchar*>(window.constData());
    for (qsizetype i = begin; i < end;) {
        const int n = validSequence(p + i, end - i);
        if (n == 0) {
            ++i; // a byte that starts no valid sequence is dropped
            continue;
        }
        out.append(reinterpret_cast<const char*>(p + i), n);
        i += n;
    }
    return out;
}

QByteArray firstLine(const QByteArray& text)
{
    return RegExMatchStr(text, QByteArrayLiteral("^.+$"));
}

} // namespace Window

// ---- The session -----------------------------------------------------------------------------

using namespace scanning;

// The glue: asks the byte source for blocks up to the size a question needs (stopping at the
// ladder sizes on the way), lets the matcher find the markers in each, the recorder keep what they
// mean, and keeps the recorder's answers at every ladder size it passes.
struct ScanSession::Impl {
    FileRef file;
    ScanConfig config;
    ScanStats stats;
    BlockReader reader;
    ScannerRecorder recorder;

    std::set<qint64> checkpoints; // sizes whose answers are kept when the scan reaches them
    std::map<qint64, Answers> recorded;
    qint64 kindHorizon = 0; // the kind markers are looked for up to here
    QElapsedTimer age;      // since the session began to read

    static qint64 horizonOf(const ScanConfig& c)
    {
        return c.kindSizes.empty() ? 0 : *std::max_element(c.kindSizes.begin(), c.kindSizes.end());
    }

    Impl(const FileRef& f, const ScanConfig& c)
        : file(f),
          config(c),
          reader(file, config, stats),
          recorder(horizonOf(c)),
          kindHorizon(horizonOf(c))
    {
        config.chunkBytes = std::clamp<qint64>(config.chunkBytes, 1, qint64(1) << 30);
        for (qint64 n : config.kindSizes)
            checkpoints.insert(n);
        for (qint64 n : config.evidenceSizes)
            checkpoints.insert(n);
        checkpoints.insert(limitBytes(config));
        age.start();
    }

    qint64 frontier() const { return recorder.scanned(); }

    // Reads and scans the next bytes, up to target. False at the end of the document.
    bool round(qint64 target)
    {
        Block block;
        if (!reader.next(target - frontier(), block))
            return false;
        recorder.take(block);
        findMarkers(
            block, [this](Marker m) { return recorder.wanted(m); },
            [this, &block](Marker m, qint64 pos) { recorder.found(m, pos, block); });
        recorder.passed(block.end());
        if (checkpoints.count(frontier()))
            recorded[frontier()] = recorder.answersNow();
        return true;
    }

    // Scans on up to n bytes; stops early at the end of the document or once who's answer for n
    // is settled.
    void advance(qint64 n, Scanner who)
    {
        while (frontier() < n) {
            if (recorder.settledAt(who) <= n)
                return;
            auto next = checkpoints.upper_bound(frontier());
            const qint64 target = std::min({n, next == checkpoints.end() ? n : *next, frontier() + config.chunkBytes});
            if (!round(target))
                return;
        }
    }

    // Scans on up to n bytes whatever the scanners have settled.
    void scanThrough(qint64 n)
    {
        while (frontier() < n) {
            auto next = checkpoints.upper_bound(frontier());
            const qint64 target = std::min({n, next == checkpoints.end() ? n : *next, frontier() + config.chunkBytes});
            if (!round(target))
                return;
        }
    }

    Answers fallback(qint64 n, Scanner who)
    {
        // A size that the session passed without recording it (the file changed while it was
        // read): read the prefix again with a session of its own.
        ScanConfig other = config;
        if (who == Scanner::Kind)
            other.kindSizes.push_back(n);
        ScanSession again(file, other);
        Answers a = again.d_->ask(n, who);
        stats.bytesRead += again.d_->stats.bytesRead;
        stats.readCalls += again.d_->stats.readCalls;
        stats.largestRead = std::max(stats.largestRead, again.d_->stats.largestRead);
        return a;
    }

    Answers ask(qint64 n, Scanner who)
    {
        if (n <= 0)
            return Answers();
        if (who == Scanner::Kind && n > kindHorizon)
            return fallback(n, who);
        if (n > frontier()) {
            checkpoints.insert(n);
            advance(n, who);
        }
        if (n >= frontier() || recorder.settledAt(who) <= n)
            return recorder.answerNow(who);
        auto it = recorded.find(n);
        if (it != recorded.end())
            return it->second;
        return fallback(n, who);
    }
};

ScanSession::ScanSession(const FileRef& file, const ScanConfig& config) : d_(std::make_unique<Impl>(file, config))
{
}

ScanSession::~ScanSession() = default;

const FileRef& ScanSession::file() const
{
    return d_->file;
}

const ScanConfig& ScanSession::config() const
{
    return d_->config;
}

qint64 ScanSession::length()
{
    return d_->reader.length();
}

qint64 ScanSession::position() const
{
    return d_->reader.position();
}

XmpSource ScanSession::xmpSource()
{
    XmpSource source;
    source.file = d_->file;
    source.length = length();
    d_->scanThrough(source.length);
    source.readMs = d_->age.elapsed();
    source.descriptor = d_->reader.descriptor();
    source.cancelled = d_->config.cancelled;
    return source;
}

QByteArray ScanSession::kind(qint64 n)
{
    return d_->ask(n, Scanner::Kind).kind;
}

std::array<QByteArray, 2> ScanSession::bothVersion(qint64 n)
{
    return d_->ask(n, Scanner::Both).both;
}

QByteArray ScanSession::creator2(qint64 n)
{
    return d_->ask(n, Scanner::Creator2).creator2;
}

QByteArray ScanSession::creatorTool(qint64 n)
{
    return d_->ask(n, Scanner::Tool).tool;
}

const ScanStats& ScanSession::stats() const
{
    return d_->stats;
}

ScanStats& ScanSession::stats()
{
    return d_->stats;
}

} // namespace FileInfo
