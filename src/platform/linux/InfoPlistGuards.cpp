// The guards an Info.plist passes before libplist sees it (contract in InfoPlistGuards.h).
#include "platform/linux/InfoPlistGuards.h"

#include "platform/InfoPlist.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

quint64 bigEndianAt(const uchar* at, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | at[i];
    return value;
}

// XML: no NUL (XML has none, and a string holding one makes libplist abort when it is read);
// markup and entities bounded so that the parse stays quick. Other than in a binary one, nothing is
// shared: the tree holds no more than the text says.
bool xmlCharsWithinBounds(const QByteArray& bytes)
{
    return !bytes.contains('\0') && bytes.count('<') <= InfoPlist::kMaxXmlMarkup
           && bytes.count('&') <= InfoPlist::kMaxXmlEntities;
}

// The nesting of arrays and dictionaries, counted so that it can only come out deeper than libplist
// reads it, whatever its grammar does with the rest. Every "<array" and "<dict" opens a level,
// wherever it stands; the empty forms "<array/>" and "<dict/>" reach one level deeper without
// staying open, except the first container (libplist takes what follows an empty top one as its
// own). A closing tag "</array>" or "</dict>" closes a level only outside everything in which
// libplist reads it as something else: comments, CDATA sections, processing instructions and
// declarations, and tags with their quoted values, each taken to end no sooner than libplist ends
// it (at an end it reads past or never reaches, it stops with an error and builds nothing).
class XmlDepth {
public:
    explicit XmlDepth(const QByteArray& bytes) : p_(bytes.constData()), n_(bytes.size()) {}

    bool withinBounds()
    {
        qsizetype hiddenUntil = 0; // a closing tag before here closes nothing
        int depth = 0;
        bool container = false;
        for (qsizetype i = next('<', 0); i < n_; i = next('<', i + 1)) {
            const qsizetype name = at(i + 1, "array") ? 6 : at(i + 1, "dict") ? 5 : 0;
            if (name != 0) {
                if (depth + 1 > InfoPlist::kMaxDepth)
                    return false;
                if (!container || !at(blanksFrom(i + name), "/>"))
                    ++depth;
                container = true;
            }
            if (i < hiddenUntil)
                continue;
            if (at(i, "<!--")) {
                hiddenUntil = past(i + 4, "-->", false);
            } else if (at(i, "<![CDATA[")) {
                hiddenUntil = past(i + 9, "]]>", false);
            } else if (at(i, "<?")) {
                hiddenUntil = past(i + 1, "?>", true);
            } else if (at(i, "<!")) { // a declaration, its internal subset included
                const qsizetype stop = toAnyOf(i + 2, "[>");
                hiddenUntil = stop < n_ && p_[stop] == '[' ? past(stop, "]>", true) : std::min(stop + 1, n_);
            } else {
                const qsizetype close = at(i + 1, "/array") ? 7 : at(i + 1, "/dict") ? 6 : 0;
                if (close != 0 && at(blanksFrom(i + close), ">") && depth > 0)
                    --depth;
                // A quote in the name may end this sooner than libplist ends the tag, but no such
                // name is one libplist reads.
                hiddenUntil = std::min(toAnyOf(i + 1, ">") + 1, n_);
            }
        }
        return true;
    }

private:
    bool at(qsizetype i, const char* text) const
    {
        const auto len = qsizetype(std::strlen(text));
        return i >= 0 && len <= n_ - i && std::memcmp(p_ + i, text, size_t(len)) == 0;
    }

    qsizetype next(char c, qsizetype from) const
    {
        if (from >= n_)
            return n_;
        const void* hit = std::memchr(p_ + from, c, size_t(n_ - from));
        return hit ? static_cast<const char*>(hit) - p_ : n_;
    }

    qsizetype blanksFrom(qsizetype i) const
    {
        while (i < n_ && (p_[i] == ' ' || p_[i] == '\t' || p_[i] == '\r' || p_[i] == '\n'))
            ++i;
        return i;
    }

    // The first of chars from i on, what stands in double quotes skipped; the end when none.
    qsizetype toAnyOf(qsizetype i, const char* chars) const
    {
        for (; i < n_; ++i) {
            if (p_[i] == '"') {
                i = next('"', i + 1);
            } else if (p_[i] != '\0' && std::strchr(chars, p_[i])) {
                return i;
            }
        }
        return n_;
    }

    // Just past the first text from i on, what stands in double quotes skipped when quoted; the end
    // when none.
    qsizetype past(qsizetype i, const char* text, bool quoted) const
    {
        for (; i < n_; ++i) {
            if (at(i, text))
                return i + qsizetype(std::strlen(text));
            if (quoted && p_[i] == '"')
                i = next('"', i + 1);
        }
        return n_;
    }

    const char* p_;
    qsizetype n_;
};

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

} // namespace

bool infoPlistSafeToParse(const QByteArray& bytes)
{
    // libplist takes a file for binary by these eight bytes, anything else for XML.
    if (bytes.startsWith("bplist00"))
        return BinaryPlistMeasure(bytes).withinBounds();
    return xmlCharsWithinBounds(bytes) && XmlDepth(bytes).withinBounds();
}

} // namespace platform
