// The packet meter of a scan (contract in PacketMeter.h).
#include "analysis/PacketMeter.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace FileInfo::scanning {

namespace {

// A valid trailer: "<?xpacket end=", a quote, 'r' or 'w', the same quote, "?>". The toolkit takes
// a few more spellings; a trailer this meter does not take only makes its packet longer.
constexpr char kTrailer[] = "<?xpacket end=qaq?>";
constexpr int kTrailerChars = 19;
constexpr int kQuote = 14;
constexpr int kAccess = 15;
constexpr int kCloseQuote = 16;

constexpr int kHeadBytes = 34; // a Photoshop header up to the length of its colour-mode data

// How far before a "/DOCINFO" the '[' of its dictionary is looked for: farther, it is taken for one
// the toolkit's PostScript reader might not come back from.
constexpr qint64 kDocInfoWindow = 16384;

enum class Kind { Trailer, Other, Unsure };

// The character at index i of the form's text at data, or -1 for a code unit beyond 7 bits.
int charAt(const char* data, int i, int width, bool bigEndian)
{
    const auto* unit = reinterpret_cast<const uchar*>(data + qint64(i) * width);
    int value = 0;
    for (int b = 0; b < width; ++b) {
        const uchar byte = unit[bigEndian ? b : width - 1 - b];
        if (value > 0x7F)
            return -1;
        value = (value << 8) | byte;
    }
    return value > 0x7F ? -1 : value;
}

// What the "<?xpacket" at data is, from the available bytes; Unsure while they could still make a
// trailer.
Kind kindOf(const char* data, qint64 available, int width, bool bigEndian)
{
    const int chars = int(std::min<qint64>(kTrailerChars, available / width));
    int quote = 0;
    for (int i = 0; i < chars; ++i) {
        const int c = charAt(data, i, width, bigEndian);
        bool fits = false;
        if (i == kQuote)
            fits = (quote = c) == '\'' || c == '"';
        else if (i == kAccess)
            fits = c == 'r' || c == 'w';
        else if (i == kCloseQuote)
            fits = c == quote;
        else
            fits = c == kTrailer[i];
        if (!fits)
            return Kind::Other;
    }
    return chars == kTrailerChars ? Kind::Trailer : Kind::Unsure;
}

int formOf(Marker m)
{
    switch (m) {
    case Packet: return 0;
    case Packet16BE: return 1;
    case Packet16LE: return 2;
    case Packet32BE: return 3;
    case Packet32LE: return 4;
    default: return -1;
    }
}

// Appends the document's bytes [from, to) that the block holds.
void appendFrom(QByteArray& out, qint64 from, qint64 to, const Block& block)
{
    from = std::max(from, block.base);
    to = std::min(to, block.end());
    if (to > from)
        out.append(block.data + (from - block.base), to - from);
}

// Whether an array item's tag ("<rdf:li" or "</rdf:li") ends at data[i], the byte after its name:
// the bytes before it are looked at down to data[0].
bool itemTagEndsAt(const char* data, qint64 i)
{
    const char c = data[i];
    if (i < 7 || !(c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n'))
        return false;
    if (std::memcmp(data + i - 6, "rdf:li", 6) != 0)
        return false;
    return data[i - 7] == '<' || (i >= 8 && data[i - 7] == '/' && data[i - 8] == '<');
}

// Whether the text before a "/DOCINFO" ends with a plain dictionary: a '[', then names, plain
// words and strings without parentheses, brackets or backslashes in them. The toolkit's PostScript
// reader walks back from the "/DOCINFO" to the '[' that opens its dictionary, keeping what it
// passes, and never comes back when it meets none; it meets this one.
bool plainDictionaryAtEnd(const QByteArray& text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    auto wordChar = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
               || c == '+' || c == '_' || c == ':';
    };
    const qsizetype open = text.lastIndexOf('[');
    if (open < 0)
        return false;
    for (qsizetype i = open + 1; i < text.size();) {
        const char c = text[i];
        if (blank(c)) {
            ++i;
        } else if (c == '(') {
            const qsizetype close = text.indexOf(')', i + 1);
            if (close < 0)
                return false;
            for (qsizetype j = i + 1; j < close; ++j)
                if (text[j] == '(' || text[j] == '[' || text[j] == ']' || text[j] == '\\')
                    return false;
            i = close + 1;
        } else if (c == '/' || wordChar(c)) {
            for (++i; i < text.size() && wordChar(text[i]);)
                ++i;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// An item's tag counts where it ends, so that one the blocks cut is known by the block that holds
// its end, which keeps what came before it.
XmpMarks marksIn(const char* data, qint64 from, qint64 to)
{
    qint64 all = 0;
    qint64 items = 0;
    for (qint64 i = from; i < to; ++i) {
        const char c = data[i];
        all += (c == '<') | (c == '&') | (c == '=');
        items += itemTagEndsAt(data, i);
    }
    return XmpMarks{all, all - items};
}

PacketMeter::PacketMeter()
{
    const int widths[] = {1, 2, 2, 4, 4};
    for (size_t f = 0; f < forms_.size(); ++f) {
        forms_[f].width = widths[f];
        forms_[f].bigEndian = f == 1 || f == 3;
    }
}

bool PacketMeter::wanted(Marker m) const
{
    switch (m) {
    case Packet:
    case Packet16BE:
    case Packet16LE:
    case Packet32BE:
    case Packet32LE: return true;
    case Creator:
    case Title:
    case For:
    case CreationDate: return postScriptPossible();
    case DocInfo: return postScriptPossible() && !done_.docInfo;
    default: return false;
    }
}

void PacketMeter::countMarks(Form& form, qint64 to, const Block& block)
{
    const qint64 from = std::max(form.countedTo, block.base);
    to = std::min(to, block.end());
    if (to > from)
        form.marks += marksIn(block.data, from - block.base, to - block.base);
    form.countedTo = std::max(form.countedTo, to);
}

void PacketMeter::close(Form& form, qint64 end)
{
    done_.packetBytes += end - form.openedAt;
    done_.packetMarks += form.marks.all;
    done_.largestProperties = std::max(done_.largestProperties, form.marks.properties);
    form.openedAt = -1;
}

// Applies a marker whose kind the bytes now tell. Its bytes before the block are in marker.bytes.
void PacketMeter::decide(Form& form, const Pending& marker, const Block& block)
{
    const qint64 trailerEnd = marker.pos + qint64(kTrailerChars) * form.width;
    if (kindOf(marker.bytes.constData(), marker.bytes.size(), form.width, form.bigEndian) == Kind::Trailer) {
        if (form.openedAt >= 0) {
            countMarks(form, trailerEnd, block);
            close(form, trailerEnd);
        }
        return;
    }
    if (form.openedAt >= 0)
        return;
    form.openedAt = marker.pos;
    form.marks = XmpMarks();
    // The bytes before the block were passed before the packet was known to be open.
    const qint64 before = std::min<qint64>(block.base - marker.pos, marker.bytes.size());
    if (before > 0)
        form.marks += marksIn(marker.bytes.constData(), 0, before);
    form.countedTo = std::max(marker.pos, block.base);
}

void PacketMeter::take(const Block& block)
{
    takeHead(block);
    followLine(block);
    for (Form& form : forms_) {
        const qint64 need = qint64(kTrailerChars) * form.width;
        while (!form.pending.empty()) {
            Pending& marker = form.pending.front();
            appendFrom(marker.bytes, marker.pos + marker.bytes.size(), marker.pos + need, block);
            if (kindOf(marker.bytes.constData(), marker.bytes.size(), form.width, form.bigEndian) == Kind::Unsure)
                break;
            const Pending decided = std::move(marker);
            form.pending.pop_front();
            decide(form, decided, block);
        }
    }
}

void PacketMeter::found(Marker m, qint64 pos, const Block& block)
{
    const int f = formOf(m);
    if (f >= 0) {
        Form& form = forms_[size_t(f)];
        Pending marker;
        marker.pos = pos;
        appendFrom(marker.bytes, pos, pos + qint64(kTrailerChars) * form.width, block);
        // One after a marker that waits for the next block waits too, to keep the order.
        if (!form.pending.empty()
            || kindOf(marker.bytes.constData(), marker.bytes.size(), form.width, form.bigEndian) == Kind::Unsure)
            form.pending.push_back(std::move(marker));
        else
            decide(form, marker, block);
        return;
    }
    if (m == DocInfo) {
        if (!plainDictionaryAtEnd(bytesBefore(pos, block)))
            done_.docInfo = true;
        return;
    }
    // A comment line: measured to its end (CR or LF) unless it lies on a line measured already.
    if (lineFrom_ < 0) {
        lineFrom_ = pos;
        lineScannedTo_ = pos;
        followLine(block);
    }
}

// Looks for the end of the comment line being measured in the block.
void PacketMeter::followLine(const Block& block)
{
    if (lineFrom_ < 0)
        return;
    const qint64 from = std::max(lineScannedTo_, block.base);
    const char* begin = block.data + (from - block.base);
    const char* end = block.data + block.length;
    const char* at = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
    if (at == end) {
        lineScannedTo_ = block.end();
        return;
    }
    done_.commentBytes += block.base + (at - block.data) - lineFrom_;
    lineFrom_ = -1;
}

void PacketMeter::passed(const Block& block)
{
    for (Form& form : forms_)
        if (form.openedAt >= 0)
            countMarks(form, block.end(), block);
    takeResources(block);
    if (wanted(DocInfo)) {
        // Only the last bytes of the block are kept, not the whole block first.
        const qint64 fresh = block.end() - block.fresh;
        const char* last = block.data + (block.end() - std::min(fresh, kDocInfoWindow) - block.base);
        if (fresh >= kDocInfoWindow) {
            history_.resize(kDocInfoWindow);
            std::memcpy(history_.data(), last, size_t(kDocInfoWindow));
        } else {
            history_.append(last, fresh);
            if (history_.size() > kDocInfoWindow)
                history_.remove(0, history_.size() - kDocInfoWindow);
        }
    }
}

// The document's bytes from kDocInfoWindow before pos up to pos, as far as the block and the
// history before it hold them.
QByteArray PacketMeter::bytesBefore(qint64 pos, const Block& block) const
{
    const qint64 historyFrom = block.fresh - history_.size();
    const qint64 from = std::max(pos - kDocInfoWindow, historyFrom);
    QByteArray text;
    if (from < block.fresh)
        text = history_.mid(from - historyFrom, std::min(pos, block.fresh) - from);
    if (pos > block.fresh)
        text.append(block.data + (block.fresh - block.base), pos - block.fresh);
    return text;
}

void PacketMeter::takeHead(const Block& block)
{
    if (head_.size() >= kHeadBytes)
        return;
    appendFrom(head_, head_.size(), kHeadBytes, block);
    if (head_.size() >= 4 && !postScript_) {
        postScript_ = head_.startsWith("%!PS") || head_.startsWith("\xC5\xD0\xD3\xC6");
    }
    if (head_.size() == kHeadBytes && head_.startsWith("8BPS"))
        resourcesLengthAt_ = 30 + qint64(qFromBigEndian<quint32>(head_.constData() + 26));
}

// A Photoshop document's image resources, all of which its reader may take: their length and
// the marks in them.
void PacketMeter::takeResources(const Block& block)
{
    if (resourcesLengthAt_ >= 0 && resourcesFrom_ < 0) {
        appendFrom(resourcesLength_, resourcesLengthAt_ + resourcesLength_.size(), resourcesLengthAt_ + 4, block);
        if (resourcesLength_.size() == 4) {
            resourcesFrom_ = resourcesLengthAt_ + 4;
            resourcesEnd_ = resourcesFrom_ + qint64(qFromBigEndian<quint32>(resourcesLength_.constData()));
        }
    }
    if (resourcesFrom_ < 0)
        return;
    const qint64 from = std::max(resourcesFrom_, block.fresh);
    const qint64 to = std::min(resourcesEnd_, block.end());
    if (to > from)
        resourcesMarks_ += marksIn(block.data, from - block.base, to - block.base);
}

XmpMeasure PacketMeter::measure(qint64 end) const
{
    XmpMeasure m = done_;
    m.postScript = postScript_;
    if (lineFrom_ >= 0)
        m.commentBytes += end - lineFrom_;
    for (const Form& form : forms_) {
        // What is still open, or could still open, runs to the end of the document.
        qint64 from = form.openedAt;
        XmpMarks marks = form.openedAt >= 0 ? form.marks : XmpMarks();
        for (const Pending& marker : form.pending) {
            if (from < 0)
                from = marker.pos;
            marks += marksIn(marker.bytes.constData(), 0, marker.bytes.size());
        }
        if (from >= 0) {
            m.packetBytes += end - from;
            m.packetMarks += marks.all;
            m.largestProperties = std::max(m.largestProperties, marks.properties);
        }
    }
    if (resourcesFrom_ >= 0) {
        m.resourceBytes = resourcesEnd_ - resourcesFrom_;
        m.resourceMarks = resourcesMarks_;
    }
    return m;
}

} // namespace FileInfo::scanning
