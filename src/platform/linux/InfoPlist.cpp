#include "platform/InfoPlist.h"

#include <QCryptographicHash>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

struct InfoPlistAccess {
    static void insert(InfoPlist& plist, const QByteArray& key, const QByteArray& value)
    {
        plist.strings_.insert(key, value);
    }
};

namespace {

std::atomic<quint64> parses{0};

// Identity and version of a file: a changed file is read again.
struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    static Stamp of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }
    bool operator==(const Stamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
               && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// Reads a whole regular file of at most maxBytes; false for anything else, and for a file that
// does not answer at once or changes size while it is read (a partial property list could read as
// another one). Never blocks: the file is opened and read non-blocking.
bool readRegularFile(const QByteArray& path, qint64 maxBytes, QByteArray* out, Stamp* stamp)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes;
    if (ok) {
        *stamp = Stamp::of(st);
        out->resize(static_cast<qsizetype>(st.st_size));
        qsizetype done = 0;
        while (done < out->size()) {
            const ssize_t n = ::read(fd, out->data() + done, static_cast<size_t>(out->size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        char more = 0;
        ok = done == out->size() && ::read(fd, &more, 1) == 0;
    }
    ::close(fd);
    return ok;
}

// libplist builds its tree recursively, and copies a container for every reference to it: an
// Info.plist nested deep enough overflows the stack, and a binary one of a few hundred bytes whose
// arrays refer to one another repeatedly expands to gigabytes. Real ones hold a few hundred
// containers and a few thousand values; anything far beyond that is not handed to libplist.
constexpr qint64 kMaxPlistContainers = 10000;
constexpr quint64 kMaxPlistNodes = 50000;

quint64 bigEndianAt(const uchar* at, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | at[i];
    return value;
}

bool plistSafeToParse(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const quint64 size = quint64(bytes.size());
    if (!bytes.startsWith("bplist")) {
        // XML. No NUL: XML has none, and a string holding one makes libplist abort when it is read.
        // Markup and entities are bounded so that the parse stays quick.
        if (bytes.contains('\0') || bytes.count('<') > InfoPlist::kMaxXmlMarkup
            || bytes.count('&') > InfoPlist::kMaxXmlEntities)
            return false;
        // Every "<array" or "<dict" may open a level.
        qint64 containers = 0;
        for (qsizetype at = bytes.indexOf('<'); at >= 0; at = bytes.indexOf('<', at + 1)) {
            const char* tag = bytes.constData() + at + 1;
            const quint64 left = size - quint64(at) - 1;
            if (((left >= 5 && std::memcmp(tag, "array", 5) == 0) || (left >= 4 && std::memcmp(tag, "dict", 4) == 0))
                && ++containers > kMaxPlistContainers)
                return false;
        }
        return true;
    }
    // Binary: the trailer gives the offset table, each container lists the objects it refers to.
    if (size < 8 + 32)
        return false;
    const uchar* trailer = data + size - 32;
    const int offsetWidth = trailer[6];
    const int refWidth = trailer[7];
    const quint64 count = bigEndianAt(trailer + 8, 8);
    const quint64 top = bigEndianAt(trailer + 16, 8);
    const quint64 table = bigEndianAt(trailer + 24, 8);
    if (offsetWidth < 1 || offsetWidth > 8 || refWidth < 1 || refWidth > 8 || table < 8 || table > size - 32
        || count > (size - 32 - table) / quint64(offsetWidth) || count > kMaxPlistNodes || top >= count)
        return false;
    struct Refs {
        quint64 first = 0; // where the references start; 0 for an object that is no container
        quint64 count = 0;
    };
    std::vector<Refs> refs(count);
    qint64 containers = 0;
    for (quint64 object = 0; object < count; ++object) {
        const quint64 at = bigEndianAt(data + table + object * quint64(offsetWidth), offsetWidth);
        if (at < 8 || at >= table)
            return false;
        const int type = data[at] >> 4;
        const bool container = type == 0xA || type == 0xC || type == 0xD;
        const bool text = type == 0x5 || type == 0x6; // ASCII, UTF-16
        if (!container && !text)
            continue;
        if (container && ++containers > kMaxPlistContainers)
            return false;
        quint64 n = data[at] & 0x0F;
        quint64 first = at + 1;
        if (n == 0x0F) { // the count follows as an integer object
            if (first >= table || (data[first] >> 4) != 0x1 || (data[first] & 0x0F) > 3)
                return false;
            const int width = 1 << (data[first] & 0x0F);
            if (first + 1 + quint64(width) > table)
                return false;
            n = bigEndianAt(data + first + 1, width);
            first += 1 + quint64(width);
        }
        if (text) {
            // libplist aborts when it hands out a key or a string holding a NUL.
            const quint64 unit = type == 0x6 ? 2 : 1;
            if (n > (table - first) / unit)
                return false;
            for (quint64 i = 0; i < n; ++i) {
                if (data[first + i * unit] == 0 && data[first + i * unit + unit - 1] == 0)
                    return false;
            }
            continue;
        }
        if (type == 0xD) { // keys, then values
            if (n > table)
                return false;
            n *= 2;
        }
        if (n > (table - first) / quint64(refWidth))
            return false;
        refs[object] = {first, n};
    }
    // The size of the tree libplist would build from the top object, each reference copied: a walk
    // that keeps its own stack, so that it cannot overflow either.
    std::vector<quint64> nodes(count, 0); // 0: not yet counted
    std::vector<uchar> open(count, 0);
    struct Step {
        quint64 object;
        quint64 next;
        quint64 sum;
    };
    std::vector<Step> stack{{top, 0, 1}};
    open[top] = 1;
    while (!stack.empty()) {
        Step& step = stack.back();
        const Refs& r = refs[step.object];
        if (step.next < r.count) {
            const quint64 child = bigEndianAt(data + r.first + step.next * quint64(refWidth), refWidth);
            ++step.next;
            if (child >= count || open[child])
                return false; // out of range, or a cycle
            if (refs[child].first == 0) {
                step.sum += 1;
            } else if (nodes[child] != 0) {
                step.sum += nodes[child];
            } else {
                open[child] = 1;
                stack.push_back({child, 0, 1});
                continue;
            }
            if (step.sum > kMaxPlistNodes)
                return false;
            continue;
        }
        const quint64 total = step.sum;
        nodes[step.object] = total;
        open[step.object] = 0;
        stack.pop_back();
        if (!stack.empty()) {
            stack.back().sum += total;
            if (stack.back().sum > kMaxPlistNodes)
                return false;
        }
    }
    return true;
}

std::optional<InfoPlist> parse(const QByteArray& bytes)
{
    if (bytes.isEmpty() || !plistSafeToParse(bytes))
        return std::nullopt;
    parses.fetch_add(1);
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    std::optional<InfoPlist> result;
    if (plist_get_node_type(root) == PLIST_DICT) {
        result.emplace();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(root, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(root, it, &key, &item);
            if (!key)
                break;
            if (item && plist_get_node_type(item) == PLIST_STRING) {
                uint64_t length = 0;
                const char* value = plist_get_string_ptr(item, &length);
                if (value)
                    InfoPlistAccess::insert(*result, QByteArray(key), QByteArray(value, qsizetype(length)));
            }
            std::free(key);
        }
        std::free(it);
    }
    plist_free(root);
    return result;
}

// What a file gave when it was parsed. A file whose stamp has not changed is the same file, unless
// it changed within the last moments: timestamps are coarse, so a file rewritten at once with the
// same size keeps its stamp. Then the content decides.
struct Cached {
    Stamp stamp;
    QByteArray digest;
    std::optional<InfoPlist> plist;
};

std::mutex cacheLock;
// Keyed by path: an inode number is reused once its file is gone, by a bundle elsewhere.
std::map<QByteArray, Cached> cache;
constexpr std::size_t kMaxCached = 1024; // a handful of bundles in practice

bool settled(const Stamp& stamp)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    constexpr time_t kSettleSeconds = 2;
    return now.tv_sec - stamp.mtime.tv_sec > kSettleSeconds && now.tv_sec - stamp.ctime.tv_sec > kSettleSeconds;
}

QByteArray digestOf(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

} // namespace

std::optional<InfoPlist> InfoPlist::read(const QByteArray& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxBytes)
        return std::nullopt;
    const Stamp seen = Stamp::of(st);
    if (settled(seen)) {
        const std::lock_guard<std::mutex> lock(cacheLock);
        const auto hit = cache.find(path);
        if (hit != cache.end() && hit->second.stamp == seen)
            return hit->second.plist;
    }
    QByteArray bytes;
    Stamp stamp;
    if (!readRegularFile(path, kMaxBytes, &bytes, &stamp))
        return std::nullopt;
    const QByteArray digest = digestOf(bytes);
    {
        const std::lock_guard<std::mutex> lock(cacheLock);
        const auto hit = cache.find(path);
        if (hit != cache.end() && hit->second.digest == digest) {
            hit->second.stamp = stamp;
            return hit->second.plist;
        }
    }
    std::optional<InfoPlist> result = parse(bytes);
    const std::lock_guard<std::mutex> lock(cacheLock);
    if (cache.size() >= kMaxCached)
        cache.clear();
    cache[path] = Cached{stamp, digest, result};
    return result;
}

quint64 InfoPlist::parseCount()
{
    return parses.load();
}

std::optional<QByteArray> InfoPlist::string(const QByteArray& key) const
{
    const auto it = strings_.constFind(key);
    if (it == strings_.constEnd())
        return std::nullopt;
    return *it;
}

QByteArray mainExecutablePath(const QByteArray& bundlePath, bool* invalid)
{
    if (invalid)
        *invalid = false;
    if (bundlePath.isEmpty())
        return {};
    const std::optional<InfoPlist> plist = InfoPlist::read(bundlePath + "/Contents/Info.plist");
    const std::optional<QByteArray> name = plist ? plist->string("CFBundleExecutable") : std::nullopt;
    if (!name || name->isEmpty())
        return {};
    // One file in Contents/MacOS, never a path out of the bundle.
    if (name->contains('/') || *name == "." || *name == "..") {
        if (invalid)
            *invalid = true;
        return {};
    }
    return bundlePath + "/Contents/MacOS/" + *name;
}

} // namespace platform
