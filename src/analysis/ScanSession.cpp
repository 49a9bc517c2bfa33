#include "analysis/ScanSession.h"

#include "foundation/forPlefs.h"

#include <QByteArrayView>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
            ++i;  // a byte that starts no valid sequence is dropped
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

namespace {

enum Marker { Epsf, PsAdobe, Ai8, Creator, Tool, MarkerCount };
constexpr const char* kMarkerText[MarkerCount] = {"EPSF-", "%!PS-Adobe-", "%%AI8_CreatorVersion:", "%%Creator:",
                                                  "<xmp:CreatorTool>"};
constexpr int kMarkerLength[MarkerCount] = {5, 11, 21, 10, 17};
constexpr int kCarry = 20;      // the longest marker less one: markers that straddle two reads
constexpr int kPadding = 64;    // zeros after the data, so that the probes may look past its end
constexpr qint64 kMaxRead = qint64(1) << 30;
constexpr qint64 kNever = std::numeric_limits<qint64>::max();

constexpr int kBothWidth = 30;
constexpr int kCreator2Width = 40;
constexpr int kToolWidth = 100;

// What a window can depend on: its marker, the window and the start of the next occurrence.
constexpr qint64 reach(Marker m, int width)
{
    return 2 * kMarkerLength[m] + width;
}

QByteArrayView markerView(Marker m)
{
    return QByteArrayView(kMarkerText[m], kMarkerLength[m]);
}

enum class Scanner { Kind, Both, Creator2, Tool };

struct Occurrence {
    qint64 pos = -1;
    QByteArray bytes;  // the document from pos on, as far as it was read and needed
    bool found() const { return pos >= 0; }
};

// The window after an occurrence in a block of n bytes: the bytes after the marker up to the next
// occurrence of the same marker or the end of the block, at most width bytes.
QByteArray windowOf(const Occurrence& o, Marker m, int width, qint64 n)
{
    const qint64 len = kMarkerLength[m];
    const qint64 avail = std::min<qint64>(o.bytes.size(), n - o.pos);
    if (avail < len)
        return QByteArray();
    qint64 end = std::min<qint64>(len + width, avail);
    const qsizetype next = QByteArrayView(o.bytes.constData(), avail).indexOf(markerView(m), len);
    if (next >= 0 && next < end)
        end = next;
    return o.bytes.mid(len, end - len);
}

struct Answers {
    QByteArray kind;
    std::array<QByteArray, 2> both;
    QByteArray creator2;
    QByteArray tool;
};

// Candidate search: for every position whose first byte and last byte fit one of the markers. Plain
// vector code that the compiler maps to the machine's SIMD unit; the candidates are checked after.
using Bytes16 = unsigned char __attribute__((vector_size(16)));
using Mask16 = signed char __attribute__((vector_size(16)));

struct Probe {
    unsigned char first;
    unsigned char last;
    int lastOffset;
};

template <int N, typename Check>
void findCandidates(const char* data, qint64 length, const Probe* probes, Check&& check)
{
    Bytes16 firsts[N];
    Bytes16 lasts[N];
    for (int k = 0; k < N; ++k) {
        for (int j = 0; j < 16; ++j) {
            firsts[k][j] = probes[k].first;
            lasts[k][j] = probes[k].last;
        }
    }
    for (qint64 i = 0; i < length; i += 16) {
        Bytes16 block;
        std::memcpy(&block, data + i, 16);
        Mask16 hit = {};
        for (int k = 0; k < N; ++k) {
            Bytes16 tail;
            std::memcpy(&tail, data + i + probes[k].lastOffset, 16);
            hit |= (block == firsts[k]) & (tail == lasts[k]);
        }
        quint64 words[2];
        std::memcpy(words, &hit, 16);
        if ((words[0] | words[1]) == 0)
            continue;
        const qint64 stop = std::min<qint64>(16, length - i);
        for (qint64 j = 0; j < stop; ++j)
            if (hit[j])
                check(i + j);
    }
}

} // namespace

struct ScanSession::Impl {
    FileRef file;
    ScanConfig config;
    ScanStats stats;
    int fd = -1;

    qint64 frontier = 0;                  // bytes [0, frontier) have been scanned
    std::vector<char> buffer;             // carry, fresh bytes, padding
    int carryLength = 0;
    std::set<qint64> checkpoints;         // sizes that are recorded when the frontier reaches them
    std::map<qint64, Answers> recorded;
    qint64 kindHorizon = 0;               // the kind markers are looked for up to here

    qint64 epsfEnd = -1;
    qint64 psEnd = -1;
    Occurrence ai8;
    Occurrence tool;
    Occurrence creatorFirst;
    qint64 creatorCount = 0;
    std::deque<Occurrence> creatorPending;  // later "%%Creator:" whose window is not complete yet
    bool creator2Settled = false;
    qint64 creator2SettledAt = kNever;
    QByteArray creator2Answer;

    Impl(const FileRef& f, const ScanConfig& c) : file(f), config(c)
    {
        config.chunkBytes = std::clamp<qint64>(config.chunkBytes, 1, kMaxRead);
        for (qint64 n : config.kindSizes)
            checkpoints.insert(n);
        for (qint64 n : config.evidenceSizes)
            checkpoints.insert(n);
        checkpoints.insert(limitBytes(config));
        kindHorizon = config.kindSizes.empty() ? 0 : *std::max_element(config.kindSizes.begin(), config.kindSizes.end());
    }

    ~Impl()
    {
        if (fd >= 0)
            ::close(fd);
    }

    [[noreturn]] void fail(int error) const
    {
        throw ReadError(file, error, QString::fromLocal8Bit(std::strerror(error)));
    }

    void open()
    {
        if (fd >= 0)
            return;
        // Non-blocking, so that a FIFO or device put in the document's place cannot hang the open.
        fd = ::open(file.nativePath().constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            fail(errno);
        struct stat st;
        if (::fstat(fd, &st) != 0)
            fail(errno);
        if (!S_ISREG(st.st_mode))
            throw ReadError(file, EINVAL, QStringLiteral("not a regular file"));
        // Non-blocking was only for the open: a regular file is read blocking, so that a file system
        // that honours the flag cannot answer "try again" for ever.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            fail(errno);
#ifdef POSIX_FADV_SEQUENTIAL
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
    }

    qint64 length()
    {
        open();
        struct stat st;
        if (::fstat(fd, &st) != 0)
            fail(errno);
        return qint64(st.st_size);
    }

    // ---- answers for the bytes scanned so far -----------------------------------------------

    QByteArray kindNow() const
    {
        if (epsfEnd >= 0)
            return QByteArrayLiteral("EPS");
        if (psEnd >= 0)
            return QByteArrayLiteral("Ai");
        return QByteArray();
    }

    std::array<QByteArray, 2> bothNow() const
    {
        std::array<QByteArray, 2> both;
        if (!ai8.found())
            return both;  // without the first comment the second is not looked for
        both[0] = Window::firstLine(Window::cleaned(windowOf(ai8, Ai8, kBothWidth, frontier)));
        if (creatorFirst.found())
            both[1] = Window::firstLine(Window::cleaned(windowOf(creatorFirst, Creator, kBothWidth, frontier)));
        return both;
    }

    // The first line of a later "%%Creator:" window that names Illustrator; empty when it does not.
    static bool namesIllustrator(const QByteArray& cleanedWindow)
    {
        return cleanedWindow.contains(QByteArrayView("Illustrator"));
    }

    QByteArray creator2Now() const
    {
        if (creator2Settled)
            return creator2Answer;
        for (const Occurrence& o : creatorPending) {
            const QByteArray window = Window::cleaned(windowOf(o, Creator, kCreator2Width, frontier));
            if (namesIllustrator(window))
                return Window::firstLine(window);
        }
        return QByteArray();
    }

    QByteArray toolNow() const
    {
        if (!tool.found())
            return QByteArray();
        const QByteArray window = Window::cleaned(windowOf(tool, Tool, kToolWidth, frontier));
        return RegExMatchStr(window, QByteArrayLiteral("^.+?(?=<)"));
    }

    // Every answer for the bytes scanned so far (the kind only within its horizon).
    Answers answersNow() const
    {
        Answers a;
        if (frontier <= kindHorizon)
            a.kind = kindNow();
        a.both = bothNow();
        a.creator2 = creator2Now();
        a.tool = toolNow();
        return a;
    }

    // One scanner's answer for the bytes scanned so far.
    Answers answerNow(Scanner who) const
    {
        Answers a;
        switch (who) {
        case Scanner::Kind:
            a.kind = kindNow();
            break;
        case Scanner::Both:
            a.both = bothNow();
            break;
        case Scanner::Creator2:
            a.creator2 = creator2Now();
            break;
        case Scanner::Tool:
            a.tool = toolNow();
            break;
        }
        return a;
    }

    // From this size on the scanner's answer cannot change any more.
    qint64 settledAt(Scanner who) const
    {
        switch (who) {
        case Scanner::Kind:
            return epsfEnd >= 0 ? epsfEnd : kNever;
        case Scanner::Both:
            if (ai8.found() && ai8.bytes.size() >= reach(Ai8, kBothWidth) && creatorFirst.found()
                && creatorFirst.bytes.size() >= reach(Creator, kBothWidth))
                return std::max(ai8.pos + reach(Ai8, kBothWidth), creatorFirst.pos + reach(Creator, kBothWidth));
            return kNever;
        case Scanner::Creator2:
            return creator2SettledAt;
        case Scanner::Tool:
            if (tool.found() && tool.bytes.size() >= reach(Tool, kToolWidth))
                return tool.pos + reach(Tool, kToolWidth);
            return kNever;
        }
        return kNever;
    }

    // ---- reading ------------------------------------------------------------------------------

    // Adds the bytes [from, to) of the document, found at buffer + (from - base), to the occurrence
    // as far as it still needs them.
    static void capture(Occurrence& o, qint64 need, const char* buffer, qint64 base, qint64 to)
    {
        if (!o.found())
            return;
        const qint64 have = o.pos + o.bytes.size();
        const qint64 until = std::min(o.pos + need, to);
        if (until > have)
            o.bytes.append(buffer + (have - base), until - have);
    }

    // A later "%%Creator:" whose window is complete: it is the Creator2 answer from here on when it
    // names Illustrator, and can be forgotten when it does not.
    void settle(const Occurrence& o)
    {
        const QByteArray window = Window::cleaned(windowOf(o, Creator, kCreator2Width, kNever));
        if (namesIllustrator(window)) {
            creator2Settled = true;
            creator2SettledAt = o.pos + reach(Creator, kCreator2Width);
            creator2Answer = Window::firstLine(window);
            creatorPending.clear();
        }
    }

    void settlePending(qint64 end)
    {
        while (!creator2Settled && !creatorPending.empty()
               && creatorPending.front().pos + reach(Creator, kCreator2Width) <= end) {
            const Occurrence o = std::move(creatorPending.front());
            creatorPending.pop_front();
            settle(o);
        }
    }

    void found(Marker m, qint64 pos, const char* data, qint64 base, qint64 end)
    {
        switch (m) {
        case Epsf:
            epsfEnd = pos + kMarkerLength[m];
            break;
        case PsAdobe:
            psEnd = pos + kMarkerLength[m];
            break;
        case Ai8:
            ai8.pos = pos;
            capture(ai8, reach(Ai8, kBothWidth), data, base, end);
            break;
        case Tool:
            tool.pos = pos;
            capture(tool, reach(Tool, kToolWidth), data, base, end);
            break;
        case Creator:
            if (++creatorCount == 1) {
                creatorFirst.pos = pos;
                capture(creatorFirst, reach(Creator, kCreator2Width), data, base, end);
            } else if (!creator2Settled) {
                Occurrence o;
                o.pos = pos;
                capture(o, reach(Creator, kCreator2Width), data, base, end);
                creatorPending.push_back(std::move(o));
                settlePending(end);
            }
            break;
        case MarkerCount:
            break;
        }
    }

    bool wanted(Marker m) const
    {
        switch (m) {
        case Epsf:
            return epsfEnd < 0 && frontier < kindHorizon;
        case PsAdobe:
            return psEnd < 0 && frontier < kindHorizon;
        case Ai8:
            return !ai8.found();
        case Tool:
            return !tool.found();
        case Creator:
            return !creator2Settled;
        case MarkerCount:
            break;
        }
        return false;
    }

    // Reads and scans the next bytes, up to target. False at the end of the document.
    bool round(qint64 target)
    {
        open();
        const qint64 want = std::min({target - frontier, config.chunkBytes, kMaxRead});
        buffer.resize(size_t(kCarry + config.chunkBytes + kPadding));
        char* data = buffer.data();
        qint64 got = 0;
        // Reads that answer "try again" or are interrupted are retried, pausing a little longer each
        // time, until they have made no progress for stallMs; then the document is unreadable.
        using Clock = std::chrono::steady_clock;
        Clock::time_point stalledSince;
        int retries = 0;
        while (got < want) {
            if (config.cancelled && config.cancelled->load(std::memory_order_relaxed))
                throw Cancelled();
            const qint64 ask = want - got;
            char* into = data + carryLength + got;
            const ssize_t r = config.readFunction ? config.readFunction(fd, into, size_t(ask))
                                                  : ::read(fd, into, size_t(ask));
            ++stats.readCalls;
            stats.largestRead = std::max(stats.largestRead, ask);
            if (r < 0) {
                const int error = errno;
                if (error != EINTR && error != EAGAIN && error != EWOULDBLOCK)
                    fail(error);
                const Clock::time_point now = Clock::now();
                if (retries++ == 0)
                    stalledSince = now;
                else if (now - stalledSince >= std::chrono::milliseconds(config.stallMs))
                    fail(EAGAIN);
                if (error != EINTR)
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 << std::min(retries, 6), 50)));
                continue;
            }
            retries = 0;
            if (r == 0)
                break;
            got += r;
            stats.bytesRead += r;
        }
        if (got == 0)
            return false;

        const qint64 base = frontier - carryLength;
        const qint64 length = carryLength + got;
        const qint64 previous = frontier;
        const qint64 end = frontier + got;
        std::memset(data + length, 0, kPadding);

        // Occurrences found before take what they still need of the new bytes, in their order.
        capture(ai8, reach(Ai8, kBothWidth), data, base, end);
        capture(tool, reach(Tool, kToolWidth), data, base, end);
        capture(creatorFirst, reach(Creator, kCreator2Width), data, base, end);
        for (Occurrence& o : creatorPending)
            capture(o, reach(Creator, kCreator2Width), data, base, end);
        settlePending(end);

        Marker active[MarkerCount];
        Probe probes[MarkerCount];
        int count = 0;
        for (int m = 0; m < MarkerCount; ++m) {
            if (!wanted(Marker(m)))
                continue;
            active[count] = Marker(m);
            probes[count] = Probe{uchar(kMarkerText[m][0]), uchar(kMarkerText[m][kMarkerLength[m] - 1]),
                                  kMarkerLength[m] - 1};
            ++count;
        }

        // A marker counts in the read in which its last byte arrives.
        auto check = [&](qint64 i) {
            for (int k = 0; k < count; ++k) {
                const Marker m = active[k];
                const qint64 len = kMarkerLength[m];
                if (data[i] != kMarkerText[m][0] || i + len > length || base + i + len <= previous)
                    continue;
                if (!wanted(m) || std::memcmp(data + i, kMarkerText[m], size_t(len)) != 0)
                    continue;
                found(m, base + i, data, base, end);
                return;
            }
        };
        switch (count) {
        case 1: findCandidates<1>(data, length, probes, check); break;
        case 2: findCandidates<2>(data, length, probes, check); break;
        case 3: findCandidates<3>(data, length, probes, check); break;
        case 4: findCandidates<4>(data, length, probes, check); break;
        case 5: findCandidates<5>(data, length, probes, check); break;
        default: break;
        }

        frontier = end;
        const int keep = int(std::min<qint64>(kCarry, length));
        std::memmove(data, data + length - keep, size_t(keep));
        carryLength = keep;

        if (checkpoints.count(frontier))
            recorded[frontier] = answersNow();
        return true;
    }

    // Scans on up to n bytes; stops early at the end of the document or once who's answer for n
    // is settled.
    void advance(qint64 n, Scanner who)
    {
        while (frontier < n) {
            if (settledAt(who) <= n)
                return;
            auto next = checkpoints.upper_bound(frontier);
            const qint64 target = std::min({n, next == checkpoints.end() ? n : *next,
                                            frontier + config.chunkBytes});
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
        if (n > frontier) {
            checkpoints.insert(n);
            advance(n, who);
        }
        if (n >= frontier || settledAt(who) <= n)
            return answerNow(who);
        auto it = recorded.find(n);
        if (it != recorded.end())
            return it->second;
        return fallback(n, who);
    }
};

ScanSession::ScanSession(const FileRef& file, const ScanConfig& config) : d_(std::make_unique<Impl>(file, config)) {}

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
    return d_->length();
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
