#include "platform/InfoPlist.h"

#include <QCryptographicHash>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <map>
#include <mutex>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

struct InfoPlistAccess {
    static void set(InfoPlist& plist, std::size_t kept, const QByteArray& value) { plist.strings_.at(kept) = value; }
};

namespace {

std::atomic<quint64> parses{0};

// Where key stands in InfoPlist::kKeptKeys; past the end for a key not kept.
std::size_t keptIndex(const char* key)
{
    const auto* kept = std::find_if(std::begin(InfoPlist::kKeptKeys), std::end(InfoPlist::kKeptKeys),
                                    [&](const char* name) { return std::strcmp(name, key) == 0; });
    return std::size_t(kept - std::begin(InfoPlist::kKeptKeys));
}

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

quint64 bigEndianAt(const uchar* at, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | at[i];
    return value;
}

// XML: no NUL (XML has none, and a string holding one makes libplist abort when it is read);
// markup and entities bounded so that the parse stays quick; arrays and dictionaries nested at
// most kMaxDepth deep. Other than in a binary one, nothing is shared: the tree holds no more than
// the text says.
bool xmlCharsWithinBounds(const QByteArray& bytes)
{
    return !bytes.contains('\0') && bytes.count('<') <= InfoPlist::kMaxXmlMarkup
           && bytes.count('&') <= InfoPlist::kMaxXmlEntities;
}

// The nesting as libplist reads it: declarations, comments, quoted attribute values and text
// (comments and CDATA sections included) are skipped the way it skips them, so that an "</array>"
// hidden in one of them does not hide a level. Markup it would not read either ends the check: an
// error it stops at there, or a refusal here.
bool xmlNestingWithinBounds(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    const auto startsWith = [&](const char* text) {
        const std::size_t n = std::strlen(text);
        return std::size_t(end - p) >= n && std::memcmp(p, text, n) == 0;
    };
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto skipSpace = [&] {
        while (p < end && isSpace(*p))
            ++p;
    };
    // From an opening double quote to its closing one; false when there is none.
    const auto toClosingQuote = [&] {
        const void* quote = std::memchr(p + 1, '"', std::size_t(end - p - 1));
        p = quote ? static_cast<const char*>(quote) : end;
        return quote != nullptr;
    };
    // To the first of chars, skipping what stands in double quotes when quoted; false at the end.
    const auto toAny = [&](const char* chars, bool quoted) {
        for (; p < end; ++p) {
            if (quoted && *p == '"') {
                if (!toClosingQuote())
                    return false;
            } else if (*p != '\0' && std::strchr(chars, *p)) {
                return true;
            }
        }
        return false;
    };
    // Just past the next text, skipping what stands in double quotes when quoted; false at the end.
    const auto past = [&](const char* text, bool quoted) {
        for (; p < end; ++p) {
            if (startsWith(text)) {
                p += std::strlen(text);
                return true;
            }
            if (quoted && *p == '"' && !toClosingQuote())
                return false;
        }
        return false;
    };
    // The text of a value up to its closing tag; false where libplist gives up.
    const auto pastText = [&](const QByteArray& tag) {
        for (;;) {
            if (!toAny("<", false) || ++p >= end)
                return false;
            if (*p == '/')
                break;
            if (startsWith("!--")) {
                p += 3;
                if (!past("-->", false))
                    return false;
            } else if (startsWith("![CDATA[")) {
                p += 8;
                if (!past("]]>", false))
                    return false;
            } else {
                return false;
            }
        }
        ++p;
        if (!startsWith(tag.constData()))
            return false;
        p += tag.size();
        skipSpace();
        return p < end && *p++ == '>';
    };

    std::vector<char> open; // 'p' plist, 'a' array, 'd' dictionary
    int containers = 0;
    int underEmptyTop = 0; // an empty top container takes what follows as its own
    bool top = false;
    for (;;) {
        skipSpace();
        if (p >= end)
            return true;
        if (*p++ != '<' || p >= end)
            return false;
        if (*p == '?') {
            if (!past("?>", true))
                return false;
            continue;
        }
        if (*p == '!') {
            if (startsWith("!--")) {
                p += 3;
                if (!past("-->", false))
                    return false;
            } else if (startsWith("!DOCTYPE")) {
                p += 8;
                for (;;) {
                    if (!toAny(" \t\r\n[>", true))
                        return false;
                    if (*p == '[') {
                        if (!past("]>", true))
                            return false;
                        break;
                    }
                    if (*p == '>') {
                        ++p;
                        break;
                    }
                    skipSpace();
                }
            } else {
                return false;
            }
            continue;
        }
        const char* name = p;
        if (!toAny(" \r\n\t<>", false))
            return false;
        QByteArray tag(name, p - name);
        if (*p != '>' && !toAny("<>", true))
            return false;
        if (*p != '>')
            return false;
        const bool empty = p[-1] == '/';
        if (empty && tag.endsWith('/'))
            tag.chop(1);
        ++p;
        if (tag == "plist") {
            if (open.empty() && top)
                return true; // a second property list: libplist reads no further
            if (empty)
                return false;
            open.push_back('p');
        } else if (tag == "array" || tag == "dict") {
            if (underEmptyTop + containers + 1 > InfoPlist::kMaxDepth)
                return false;
            if (!top) {
                top = true;
                underEmptyTop = empty ? 1 : 0;
            }
            if (!empty) {
                open.push_back(tag == "array" ? 'a' : 'd');
                ++containers;
            }
        } else if (tag == "/plist" || tag == "/array" || tag == "/dict") {
            if (open.empty() || open.back() != tag.at(1))
                return false;
            open.pop_back();
            if (tag != "/plist" && --containers == 0 && !underEmptyTop)
                return true; // the top container is complete: libplist reads no further
        } else if (tag == "key" || tag == "string" || tag == "integer" || tag == "real" || tag == "date"
                   || tag == "data" || tag == "true" || tag == "false") {
            if (!empty && !pastText(tag))
                return false;
            if (!top)
                return true; // a single value: libplist reads no further
        } else {
            return false;
        }
    }
}

// Binary. libplist copies an object for every reference to it: a file of a few hundred kilobytes
// whose array refers thousands of times to one long string, or whose arrays refer to one another
// repeatedly, expands to gigabytes. It also checks each object against every one above it, so deep
// nesting costs time with the square of the depth. So the tree it would build is measured from the
// file before it sees it.
//
// The 32-byte trailer gives the widths of offsets and references, the number of objects, the top
// one and where the offset table starts; each object starts with a marker whose high four bits give
// its kind and low four bits its length (15: the length follows as an integer object).
class BinaryPlistMeasure {
public:
    explicit BinaryPlistMeasure(const QByteArray& bytes)
        : data_(reinterpret_cast<const uchar*>(bytes.constData())),
          size_(quint64(bytes.size()))
    {
    }

    // Whether the tree libplist would build from the top object stays within kMaxDepth and
    // kMaxTreeBytes, every reference to a shared object counted, and holds nothing it chokes on.
    bool withinBounds()
    {
        if (size_ < 8 + 32)
            return false;
        const uchar* trailer = data_ + size_ - 32;
        offsetWidth_ = trailer[6];
        refWidth_ = trailer[7];
        count_ = bigEndianAt(trailer + 8, 8);
        const quint64 top = bigEndianAt(trailer + 16, 8);
        table_ = bigEndianAt(trailer + 24, 8);
        if (offsetWidth_ < 1 || offsetWidth_ > 8 || refWidth_ < 1 || refWidth_ > 8 || table_ < 8 || table_ > size_ - 32
            || count_ > (size_ - 32 - table_) / quint64(offsetWidth_) || top >= count_)
            return false;
        measured_.assign(count_, Measured{});
        return walk(top);
    }

private:
    enum Kind : uchar { Unseen, Open, Done };
    // An object's tree: its size and its height in containers (0 for a value that holds no other).
    struct Measured {
        quint32 bytes = 0;
        quint8 height = 0;
        Kind kind = Unseen;
    };
    struct Object {
        int type = 0;
        quint64 refsAt = 0; // a container's references; a dictionary's keys, then its values
        quint64 refs = 0;
        quint64 bytes = 0; // a value's node and what it holds
        bool container() const { return type == 0xA || type == 0xC || type == 0xD; }
    };
    struct Frame {
        quint64 index;
        Object object;
        quint64 next = 0;
        quint64 bytes = InfoPlist::kNodeBytes;
        int height = 1;
    };

    // The object at index, checked against the file: false for an unknown kind or anything that
    // runs into the offset table.
    bool read(quint64 index, Object* object) const
    {
        *object = Object{};
        const quint64 at = bigEndianAt(data_ + table_ + index * quint64(offsetWidth_), offsetWidth_);
        if (at < 8 || at >= table_)
            return false;
        object->type = data_[at] >> 4;
        quint64 n = data_[at] & 0x0F;
        quint64 body = at + 1;
        const bool counted = object->type == 0x4 || object->type == 0x5 || object->type == 0x6 || object->container();
        if (counted && n == 0x0F) { // the length follows as an integer of 1, 2, 4 or 8 bytes
            if (body >= table_ || (data_[body] >> 4) != 0x1 || (data_[body] & 0x0F) > 3)
                return false;
            const int width = 1 << (data_[body] & 0x0F);
            if (quint64(width) > table_ - body - 1)
                return false;
            n = bigEndianAt(data_ + body + 1, width);
            body += 1 + quint64(width);
        }
        const quint64 left = table_ - body;
        object->bytes = InfoPlist::kNodeBytes;
        switch (object->type) {
        case 0x0: // false, true (null and fill are no value libplist keeps)
            return n == 0x8 || n == 0x9;
        case 0x1: // integer of 1 to 16 bytes
            return n <= 4 && (quint64(1) << n) <= left;
        case 0x2: // real of 4 or 8 bytes
            return (n == 2 || n == 3) && (quint64(1) << n) <= left;
        case 0x3: // date
            return n == 3 && 8 <= left;
        case 0x8: // UID of n + 1 bytes
            return n + 1 <= left;
        case 0x4: // data
            if (n > left)
                return false;
            object->bytes += n;
            return true;
        case 0x5:   // one byte a character
        case 0x6: { // UTF-16, four bytes a character while libplist converts it
            const quint64 unit = object->type == 0x6 ? 2 : 1;
            if (n > left / unit)
                return false;
            // libplist aborts when it hands out a key or a string holding a NUL.
            for (quint64 i = 0; i < n; ++i) {
                if (data_[body + i * unit] == 0 && data_[body + i * unit + unit - 1] == 0)
                    return false;
            }
            object->bytes += (n + 1) * (unit == 2 ? 4 : 1);
            return true;
        }
        case 0xA: // array
        case 0xC: // set, read as an array
        case 0xD: // dictionary
            if (object->type == 0xD && n > left / 2)
                return false;
            object->refs = object->type == 0xD ? 2 * n : n;
            if (object->refs > left / quint64(refWidth_))
                return false;
            object->refsAt = body;
            return true;
        default: return false;
        }
    }

    // Depth first with a stack of its own, each object measured once: the time is that of the
    // objects and references in the file, however often they are shared.
    bool walk(quint64 top)
    {
        Object object;
        if (!read(top, &object) || object.type != 0xD)
            return false; // an Info.plist is a dictionary
        std::vector<Frame> stack;
        stack.push_back({top, object});
        measured_[top].kind = Open;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.object.refs) {
                const Frame done = frame;
                measured_[done.index] = {quint32(done.bytes), quint8(done.height), Done};
                stack.pop_back();
                if (!stack.empty() && !add(stack.back(), measured_[done.index], stack.size()))
                    return false;
                continue;
            }
            const bool key = frame.object.type == 0xD && frame.next < frame.object.refs / 2;
            const quint64 child = bigEndianAt(data_ + frame.object.refsAt + frame.next * quint64(refWidth_), refWidth_);
            ++frame.next;
            if (child >= count_ || measured_[child].kind == Open)
                return false; // out of range, or a cycle
            if (measured_[child].kind == Unseen) {
                if (!read(child, &object) || (key && object.type != 0x5 && object.type != 0x6))
                    return false;
                if (object.container()) {
                    if (stack.size() >= std::size_t(InfoPlist::kMaxDepth))
                        return false;
                    measured_[child].kind = Open;
                    stack.push_back({child, object});
                    continue;
                }
                if (object.bytes > InfoPlist::kMaxTreeBytes)
                    return false;
                measured_[child] = {quint32(object.bytes), 0, Done};
            }
            if (!add(frame, measured_[child], stack.size()))
                return false;
        }
        return true;
    }

    // A child measured, below a frame at the given depth.
    static bool add(Frame& frame, const Measured& child, std::size_t depth)
    {
        frame.bytes += child.bytes;
        frame.height = std::max(frame.height, 1 + int(child.height));
        return frame.bytes <= InfoPlist::kMaxTreeBytes && depth + child.height <= std::size_t(InfoPlist::kMaxDepth);
    }

    const uchar* data_;
    quint64 size_;
    int offsetWidth_ = 0;
    int refWidth_ = 0;
    quint64 count_ = 0;
    quint64 table_ = 0;
    std::vector<Measured> measured_;
};

// Whether libplist can take the file quickly, in little memory and without aborting.
bool plistSafeToParse(const QByteArray& bytes)
{
    // libplist takes a file for binary by these eight bytes, anything else for XML.
    if (bytes.startsWith("bplist00"))
        return BinaryPlistMeasure(bytes).withinBounds();
    return xmlCharsWithinBounds(bytes) && xmlNestingWithinBounds(bytes);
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
            const std::size_t kept = keptIndex(key);
            if (kept < std::size(InfoPlist::kKeptKeys) && item && plist_get_node_type(item) == PLIST_STRING) {
                uint64_t length = 0;
                const char* value = plist_get_string_ptr(item, &length);
                if (value)
                    InfoPlistAccess::set(*result, kept, QByteArray(value, qsizetype(length)));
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

quint64 InfoPlist::parseCount()
{
    return parses.load();
}

std::optional<QByteArray> InfoPlist::string(const QByteArray& key) const
{
    const std::size_t kept = keptIndex(key.constData());
    return kept < strings_.size() ? strings_.at(kept) : std::nullopt;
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
