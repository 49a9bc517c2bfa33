// The recorder of what the four scanners need (contract in ScannerRecorder.h).
#include "analysis/ScannerRecorder.h"

#include "analysis/FileInfo.h"
#include "analysis/ScanSession.h"

#include <algorithm>

namespace FileInfo::scanning {

namespace {

constexpr int kBothWidth = 30;
constexpr int kCreator2Width = 40;
constexpr int kToolWidth = 100;

// What a window can depend on: its marker, the window and the start of the next occurrence.
constexpr qint64 reach(Marker m, int width)
{
    return 2 * kMarkerLength[m] + width;
}

// The window after an occurrence in a prefix of n bytes: the bytes after the marker up to the next
// occurrence of the same marker or the end of the prefix, at most width bytes.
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

// Adds the block's bytes to the occurrence as far as it still needs them.
void capture(Occurrence& o, qint64 need, const Block& block)
{
    if (!o.found())
        return;
    const qint64 have = o.pos + o.bytes.size();
    const qint64 until = std::min(o.pos + need, block.end());
    if (until > have)
        o.bytes.append(block.data + (have - block.base), until - have);
}

// Whether a cleaned later "%%Creator:" window names Illustrator.
bool namesIllustrator(const QByteArray& cleanedWindow)
{
    return cleanedWindow.contains(QByteArrayView("Illustrator"));
}

} // namespace

// ---- answers for the bytes scanned so far -----------------------------------------------------

QByteArray ScannerRecorder::kindNow() const
{
    if (epsfEnd_ >= 0)
        return QByteArrayLiteral("EPS");
    if (psEnd_ >= 0)
        return QByteArrayLiteral("Ai");
    return QByteArray();
}

std::array<QByteArray, 2> ScannerRecorder::bothNow() const
{
    std::array<QByteArray, 2> both;
    if (!ai8_.found())
        return both; // without the first comment the second is not looked for
    both[0] = Window::firstLine(Window::cleaned(windowOf(ai8_, Ai8, kBothWidth, scanned_)));
    if (creatorFirst_.found())
        both[1] = Window::firstLine(Window::cleaned(windowOf(creatorFirst_, Creator, kBothWidth, scanned_)));
    return both;
}

QByteArray ScannerRecorder::creator2Now() const
{
    if (creator2Settled_)
        return creator2Answer_;
    for (const Occurrence& o : creatorPending_) {
        const QByteArray window = Window::cleaned(windowOf(o, Creator, kCreator2Width, scanned_));
        if (namesIllustrator(window))
            return Window::firstLine(window);
    }
    return QByteArray();
}

QByteArray ScannerRecorder::toolNow() const
{
    if (!tool_.found())
        return QByteArray();
    const QByteArray window = Window::cleaned(windowOf(tool_, Tool, kToolWidth, scanned_));
    return RegExMatchStr(window, QByteArrayLiteral("^.+?(?=<)"));
}

Answers ScannerRecorder::answersNow() const
{
    Answers a;
    if (scanned_ <= kindHorizon_)
        a.kind = kindNow();
    a.both = bothNow();
    a.creator2 = creator2Now();
    a.tool = toolNow();
    return a;
}

Answers ScannerRecorder::answerNow(Scanner who) const
{
    Answers a;
    switch (who) {
    case Scanner::Kind: a.kind = kindNow(); break;
    case Scanner::Both: a.both = bothNow(); break;
    case Scanner::Creator2: a.creator2 = creator2Now(); break;
    case Scanner::Tool: a.tool = toolNow(); break;
    }
    return a;
}

qint64 ScannerRecorder::settledAt(Scanner who) const
{
    switch (who) {
    case Scanner::Kind: return epsfEnd_ >= 0 ? epsfEnd_ : kNever;
    case Scanner::Both:
        if (ai8_.found() && ai8_.bytes.size() >= reach(Ai8, kBothWidth) && creatorFirst_.found()
            && creatorFirst_.bytes.size() >= reach(Creator, kBothWidth))
            return std::max(ai8_.pos + reach(Ai8, kBothWidth), creatorFirst_.pos + reach(Creator, kBothWidth));
        return kNever;
    case Scanner::Creator2: return creator2SettledAt_;
    case Scanner::Tool:
        if (tool_.found() && tool_.bytes.size() >= reach(Tool, kToolWidth))
            return tool_.pos + reach(Tool, kToolWidth);
        return kNever;
    }
    return kNever;
}

// ---- recording ----------------------------------------------------------------------------------

// A later "%%Creator:" whose window is complete: it is the Creator2 answer from here on when it
// names Illustrator, and can be forgotten when it does not.
void ScannerRecorder::settle(const Occurrence& o)
{
    const QByteArray window = Window::cleaned(windowOf(o, Creator, kCreator2Width, kNever));
    if (namesIllustrator(window)) {
        creator2Settled_ = true;
        creator2SettledAt_ = o.pos + reach(Creator, kCreator2Width);
        creator2Answer_ = Window::firstLine(window);
        creatorPending_.clear();
    }
}

void ScannerRecorder::settlePending(qint64 end)
{
    while (!creator2Settled_ && !creatorPending_.empty()
           && creatorPending_.front().pos + reach(Creator, kCreator2Width) <= end) {
        const Occurrence o = std::move(creatorPending_.front());
        creatorPending_.pop_front();
        settle(o);
    }
}

void ScannerRecorder::take(const Block& block)
{
    // Occurrences found before take what they still need of the new bytes, in their order.
    capture(ai8_, reach(Ai8, kBothWidth), block);
    capture(tool_, reach(Tool, kToolWidth), block);
    capture(creatorFirst_, reach(Creator, kCreator2Width), block);
    for (Occurrence& o : creatorPending_)
        capture(o, reach(Creator, kCreator2Width), block);
    settlePending(block.end());
}

bool ScannerRecorder::wanted(Marker m) const
{
    switch (m) {
    case Epsf: return epsfEnd_ < 0 && scanned_ < kindHorizon_;
    case PsAdobe: return psEnd_ < 0 && scanned_ < kindHorizon_;
    case Ai8: return !ai8_.found();
    case Tool: return !tool_.found();
    case Creator: return !creator2Settled_;
    case MarkerCount: break;
    }
    return false;
}

void ScannerRecorder::found(Marker m, qint64 pos, const Block& block)
{
    switch (m) {
    case Epsf: epsfEnd_ = pos + kMarkerLength[m]; break;
    case PsAdobe: psEnd_ = pos + kMarkerLength[m]; break;
    case Ai8:
        ai8_.pos = pos;
        capture(ai8_, reach(Ai8, kBothWidth), block);
        break;
    case Tool:
        tool_.pos = pos;
        capture(tool_, reach(Tool, kToolWidth), block);
        break;
    case Creator:
        if (++creatorCount_ == 1) {
            creatorFirst_.pos = pos;
            capture(creatorFirst_, reach(Creator, kCreator2Width), block);
        } else if (!creator2Settled_) {
            Occurrence o;
            o.pos = pos;
            capture(o, reach(Creator, kCreator2Width), block);
            creatorPending_.push_back(std::move(o));
            settlePending(block.end());
        }
        break;
    case MarkerCount: break;
    }
}

} // namespace FileInfo::scanning
