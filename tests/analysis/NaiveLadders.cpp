/*
 * Implements the plain scanners and read-size ladders that the real reader is compared against.
 * Each scanner logs its call, reads the first n bytes of the file afresh through block, and
 * searches that buffer for its marker. cleaned, firstLine and beforeFirstTag then pick the value
 * out of the bytes that follow the marker. The ladders call a scanner at the config's sizes in
 * order until it answers, and may try limitMB megabytes as a last step. The file length decides
 * whether an empty answer is final or becomes env.marker.
 */
#include "NaiveLadders.h"

#include <QFile>
#include <QList>

#include <stdexcept>

namespace naive {

namespace {

const QByteArray kEpsf = "EPSF-";
const QByteArray kPs = "%!PS-Adobe-";
const QByteArray kAi8 = "%%AI8_CreatorVersion:";
const QByteArray kCreator = "%%Creator:";
const QByteArray kTool = "<xmp:CreatorTool>";

// Asked afresh at every call, so a ladder always compares against the current size on disk.
qint64 fileLength(const Env& env)
{
    return QFile(QString::fromLocal8Bit(env.path)).size();
}

// The first n bytes, in one read from offset 0.
QByteArray block(const Env& env, const char* scanner, qint64 n)
{
    // Logged before the open, so a call that throws is still recorded.
    if (env.log)
        env.log->emplace_back(scanner, n);
    QFile file(QString::fromLocal8Bit(env.path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open");
    // The read size is clamped to 0..file size, so an n past the end reads the whole file and a
    // negative n reads nothing.
    return file.read(std::max<qint64>(0, std::min(n, file.size())));
}

// The block split at every occurrence of the marker, left to right: piece k + 1 follows occurrence k.
QList<QByteArray> splitAt(const QByteArray& block, const QByteArray& marker)
{
    QList<QByteArray> pieces;
    qsizetype from = 0;
    // Searching resumes after the whole marker, so occurrences never overlap; splitting "aXbXc" at
    // "X" gives "a", "b", "c", and a block without the marker gives one piece, the block itself.
    for (;;) {
        const qsizetype at = block.indexOf(marker, from);
        if (at < 0)
            break;
        pieces.append(block.mid(from, at - from));
        from = at + marker.size();
    }
    pieces.append(block.mid(from));
    return pieces;
}

// Well-formed UTF-8 by the table of the Unicode standard.
int wellFormedLength(const uchar* p, qsizetype left)
{
    auto in = [](uchar c, int lo, int hi) { return c >= lo && c <= hi; };
    const uchar c = p[0];
    if (c <= 0x7F)
        return 1;
    // Two-byte leads start at C2, because C0 and C1 would only give overlong forms; those fall
    // through to the final 0.
    if (in(c, 0xC2, 0xDF))
        return left >= 2 && in(p[1], 0x80, 0xBF) ? 2 : 0;
    // Every lead from here on needs three or more bytes, so a sequence cut by the window end gives
    // 0.
    if (left < 3)
        return 0;
    // After E0 the second byte must be at least A0, which rules out overlong three-byte forms.
    if (c == 0xE0)
        return in(p[1], 0xA0, 0xBF) && in(p[2], 0x80, 0xBF) ? 3 : 0;
    if (in(c, 0xE1, 0xEC) || in(c, 0xEE, 0xEF))
        return in(p[1], 0x80, 0xBF) && in(p[2], 0x80, 0xBF) ? 3 : 0;
    // ED with a second byte above 9F would encode a surrogate, so only 80..9F is allowed.
    if (c == 0xED)
        return in(p[1], 0x80, 0x9F) && in(p[2], 0x80, 0xBF) ? 3 : 0;
    if (left < 4)
        return 0;
    // F0 needs a second byte from 90 to BF to exclude overlong forms; F4 below needs 80..8F to
    // stay at or below U+10FFFF.
    if (c == 0xF0)
        return in(p[1], 0x90, 0xBF) && in(p[2], 0x80, 0xBF) && in(p[3], 0x80, 0xBF) ? 4 : 0;
    if (in(c, 0xF1, 0xF3))
        return in(p[1], 0x80, 0xBF) && in(p[2], 0x80, 0xBF) && in(p[3], 0x80, 0xBF) ? 4 : 0;
    if (c == 0xF4)
        return in(p[1], 0x80, 0x8F) && in(p[2], 0x80, 0xBF) && in(p[3], 0x80, 0xBF) ? 4 : 0;
    return 0;
}

// The lines of a text, split at CR and at LF.
QList<QByteArray> textLines(const QByteArray& text)
{
    QList<QByteArray> out;
    QByteArray line;
    // A CRLF yields an empty line between its two bytes, which firstLine skips. The final append
    // gives a text without line ends one line, and an empty text one empty line.
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            out.append(line);
            line.clear();
        } else {
            line.append(c);
        }
    }
    out.append(line);
    return out;
}

// "^.+?(?=<)": in the first line that has a "<" after at least one character, the text before it.
QByteArray beforeFirstTag(const QByteArray& text)
{
    for (const QByteArray& line : textLines(text)) {
        // The search starts at index 1, so a line whose only "<" is its first byte is passed over:
        // in "<a\r\nvalue<b" the answer is "value".
        const qsizetype lt = line.indexOf('<', 1);
        if (lt > 0)
            return line.left(lt);
    }
    return QByteArray();
}

QString text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

qint64 limitSize(const Env& env)
{
    // The limit step reads limitMB times the config's megabyte, for example 300 megabytes at the
    // default.
    return env.limitMB * env.config.megabyte;
}

} // namespace

QByteArray cleaned(const QByteArray& window)
{
    QByteArray t = window;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // Blanks are trimmed before ill-formed bytes go, so blanks that a dropped byte shielded stay:
    // "\xFF value \xFF" gives " value ".
    while (!t.isEmpty() && blank(t.front()))
        t.remove(0, 1);
    while (!t.isEmpty() && blank(t.back()))
        t.chop(1);
    QByteArray out;
    const auto* p = reinterpret_cast<const uchar*>(t.constData());
    for (qsizetype i = 0; i < t.size();) {
        const int n = wellFormedLength(p + i, t.size() - i);
        // An ill-formed lead is dropped alone and the scan resumes at the next byte. Its stray
        // continuation bytes also give 0 and go one by one.
        if (n == 0) {
            ++i;
            continue;
        }
        out.append(t.constData() + i, n);
        i += n;
    }
    return out;
}

QByteArray firstLine(const QByteArray& t)
{
    for (const QByteArray& line : textLines(t))
        if (!line.isEmpty())
            return line;
    return QByteArray();
}

QByteArray FileKind(const Env& env, qint64 n)
{
    const QByteArray b = block(env, "kind", n);
    // EPSF- is checked first, so a block holding both markers is EPS.
    if (b.contains(kEpsf))
        return "EPS";
    if (b.contains(kPs))
        return "Ai";
    return QByteArray();
}

std::array<QByteArray, 2> BothVersion(const Env& env, qint64 n)
{
    const QByteArray b = block(env, "both", n);
    std::array<QByteArray, 2> out;
    const QList<QByteArray> ai8 = splitAt(b, kAi8);
    // Without an AI8 marker both elements stay empty, even when a Creator marker is present.
    if (ai8.size() < 2)
        return out;
    // Only the 30 bytes after the first occurrence are used, cleaned, then cut to their first
    // non-empty line.
    out[0] = firstLine(cleaned(ai8.at(1).left(30)));
    const QList<QByteArray> creator = splitAt(b, kCreator);
    if (creator.size() >= 2)
        out[1] = firstLine(cleaned(creator.at(1).left(30)));
    return out;
}

QByteArray Creator2(const Env& env, qint64 n)
{
    const QByteArray b = block(env, "creator2", n);
    const QList<QByteArray> pieces = splitAt(b, kCreator);
    // Piece 2 follows the second occurrence, so the first Creator line never counts. Later ones
    // are tried until a 40-byte window mentions Illustrator.
    for (qsizetype k = 2; k < pieces.size(); ++k) {
        const QByteArray window = cleaned(pieces.at(k).left(40));
        if (window.contains("Illustrator"))
            return firstLine(window);
    }
    return QByteArray();
}

QByteArray CreatorTool(const Env& env, qint64 n)
{
    const QByteArray b = block(env, "tool", n);
    const QList<QByteArray> pieces = splitAt(b, kTool);
    if (pieces.size() < 2)
        return QByteArray();
    // With no line having a "<" after its first byte, the answer is empty.
    return beforeFirstTag(cleaned(pieces.at(1).left(100)));
}

QString KindLadder(const Env& env)
{
    QByteArray answer;
    // The first non-empty answer ends the ladder; if every size fails, the result is empty.
    for (qint64 n : env.config.kindSizes) {
        answer = FileKind(env, n);
        if (!answer.isEmpty())
            break;
    }
    return text(answer);
}

std::array<QString, 2> GetBothVersion(const Env& env, bool limitReadSize)
{
    const std::vector<qint64>& sizes = env.config.evidenceSizes;
    // 1. The sizes in turn while either element is missing.
    std::array<QByteArray, 2> a = BothVersion(env, sizes[0]);
    qint64 last = sizes[0];
    for (size_t i = 1; i < sizes.size() && (a[0].isEmpty() || a[1].isEmpty()); ++i) {
        a = BothVersion(env, sizes[i]);
        last = sizes[i];
    }
    // 2. Limit step.
    if ((a[0].isEmpty() || a[1].isEmpty()) && limitReadSize && env.limitMB > 100 && last < fileLength(env)) {
        a = BothVersion(env, limitSize(env));
        last = limitSize(env);
    }
    // 3.
    if (!a[0].isEmpty() && !a[1].isEmpty())
        return {text(a[0]), text(a[1])};
    // 4.
    if (limitReadSize) {
        // When the last read covered the whole file, a missing element is really absent and stays
        // empty. Otherwise it becomes env.marker, to show the file was not read to its end.
        if (fileLength(env) <= last)
            return {text(a[0]), text(a[1])};
        return {a[0].isEmpty() ? env.marker : text(a[0]), a[1].isEmpty() ? env.marker : text(a[1])};
    }
    // 5.
    a = BothVersion(env, fileLength(env));
    return {text(a[0]), text(a[1])};
}

namespace {

template <typename Scan>
QByteArray sharedLadder(const Env& env, bool limitReadSize, Scan scan, qint64* last)
{
    const std::vector<qint64>& sizes = env.config.evidenceSizes;
    // 1.
    QByteArray answer = scan(env, sizes[0]);
    *last = sizes[0];
    // sizes[1] is read without comparing to the file length, so evidenceSizes needs at least two
    // entries.
    if (answer.isEmpty()) {
        answer = scan(env, sizes[1]);
        *last = sizes[1];
    }
    // 2.
    for (size_t i = 2; i < sizes.size(); ++i) {
        // From the third size on, a read happens only while the answer is empty and the last read
        // stopped short of the file.
        if (answer.isEmpty() && *last < fileLength(env)) {
            answer = scan(env, sizes[i]);
            *last = sizes[i];
        }
    }
    // 3.
    if (answer.isEmpty() && limitReadSize && env.limitMB > 100 && *last < fileLength(env)) {
        answer = scan(env, limitSize(env));
        *last = limitSize(env);
    }
    return answer;
}

} // namespace

QString GetCreator2(const Env& env, bool limitReadSize)
{
    qint64 last = 0;
    const QByteArray answer = sharedLadder(env, limitReadSize, Creator2, &last);
    if (!answer.isEmpty())
        return text(answer);
    // With limitReadSize, an empty answer becomes env.marker only if the file is longer than the
    // last read; without it the whole file is scanned once more.
    if (limitReadSize)
        return fileLength(env) > last ? env.marker : QString();
    return text(Creator2(env, fileLength(env)));
}

QString GetCreatorTool(const Env& env, bool limitReadSize)
{
    qint64 last = 0;
    const QByteArray answer = sharedLadder(env, limitReadSize, CreatorTool, &last);
    if (!answer.isEmpty())
        return text(answer);
    // Otherwise the answer comes from env.toolkit, logged as "toolkit" with size 0; with no
    // toolkit set it is empty.
    if (limitReadSize && fileLength(env) > last)
        return env.marker;
    if (env.log)
        env.log->emplace_back("toolkit", 0);
    return env.toolkit ? env.toolkit() : QString();
}

} // namespace naive
