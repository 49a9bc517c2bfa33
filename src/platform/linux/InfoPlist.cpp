#include "platform/InfoPlist.h"
#include "platform/linux/InfoPlistGuards.h"

#include <QCryptographicHash>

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

namespace platform {

struct InfoPlistAccess {
    // Where the value of key is kept; none for a key this program does not read.
    static std::optional<QByteArray>* valueOf(InfoPlist& plist, const char* key)
    {
        static constexpr struct {
            const char* key;
            std::optional<QByteArray> InfoPlist::*value;
        } kKept[] = {
            {"Adobe Product Version", &InfoPlist::productVersion_},
            {"CFBundleVersion", &InfoPlist::bundleVersion_},
            {"CFBundleExecutable", &InfoPlist::bundleExecutable_},
            {"CFBundleIconFile", &InfoPlist::bundleIconFile_},
        };
        for (const auto& kept : kKept) {
            if (std::strcmp(kept.key, key) == 0)
                return &(plist.*kept.value);
        }
        return nullptr;
    }
};

namespace {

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

std::optional<InfoPlist> parse(const QByteArray& bytes)
{
    if (bytes.isEmpty() || !infoPlistSafeToParse(bytes))
        return std::nullopt;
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
            std::optional<QByteArray>* kept = InfoPlistAccess::valueOf(*result, key);
            if (kept && item && plist_get_node_type(item) == PLIST_STRING) {
                uint64_t length = 0;
                const char* value = plist_get_string_ptr(item, &length);
                if (value)
                    *kept = QByteArray(value, qsizetype(length));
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
// Keyed by path: an inode number is reused once its file is gone, by a bundle elsewhere. Every file
// stays for the run, a few hundred bytes each: however many bundles there are, each is parsed once.
std::map<QByteArray, Cached> cache;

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
    cache[path] = Cached{stamp, digest, result};
    return result;
}

QByteArray mainExecutablePath(const QByteArray& bundlePath, bool* invalid)
{
    if (invalid)
        *invalid = false;
    if (bundlePath.isEmpty())
        return {};
    const std::optional<InfoPlist> plist = InfoPlist::read(bundlePath + "/Contents/Info.plist");
    const std::optional<QByteArray> name = plist ? plist->bundleExecutable() : std::nullopt;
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
