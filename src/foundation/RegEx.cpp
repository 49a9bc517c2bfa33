/*
 * Wraps 8-bit PCRE2. compile() frees any earlier pattern, records the error text and tries JIT
 * compilation. Each match makes its own match data block and runs with a per-thread JIT stack;
 * when the JIT runs out of that stack, it matches again with the interpreter. replaceAll() walks
 * the matches from left to right, stepping over empty matches by whole characters or CRLF pairs.
 * The forRegExMBSGeneral functions rebuild one shared engine for each call.
 */
#include "foundation/RegEx.h"

#include "platform/AlertSink.h"
#include "platform/Services.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

struct PcreRegex::Impl {
    pcre2_code* code = nullptr;
    QString error;
    bool crlfIsNewline = false; // a CRLF pair ends a line: an empty match never splits it
    // Lets replaceAll step over whole UTF-8 characters, so an offset never lands inside a
    // multi-byte sequence.
    bool utf = false;

    ~Impl()
    {
        if (code)
            pcre2_code_free(code);
    }
};

PcreRegex::PcreRegex() : d_(std::make_unique<Impl>())
{
}
PcreRegex::~PcreRegex() = default;
PcreRegex::PcreRegex(PcreRegex&&) noexcept = default;
PcreRegex& PcreRegex::operator=(PcreRegex&&) noexcept = default;

bool PcreRegex::compile(const QByteArray& pattern, const Options& options)
{
    // Recompiling frees the old code first, so a failed compile leaves isValid() false, not the
    // old pattern.
    if (d_->code) {
        pcre2_code_free(d_->code);
        d_->code = nullptr;
    }
    d_->error.clear();
    d_->utf = options.utf;
    // Set whatever lineEnds is, because both PCRE2_NEWLINE_ANY and PCRE2_NEWLINE_ANYCRLF treat
    // CRLF as one line end.
    d_->crlfIsNewline = true; // both line-end conventions know the CRLF pair

    uint32_t flags = 0;
    if (options.caseless)
        flags |= PCRE2_CASELESS;
    if (options.multiline)
        flags |= PCRE2_MULTILINE;
    if (options.utf)
        flags |= PCRE2_UTF | PCRE2_UCP;

    // The context only carries the newline convention into pcre2_compile; the compiled code keeps
    // it, so the context is freed right after.
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    pcre2_set_newline(context, options.lineEnds == LineEnds::Any ? PCRE2_NEWLINE_ANY : PCRE2_NEWLINE_ANYCRLF);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    d_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()), flags,
                             &errorCode, &errorOffset, context);
    pcre2_compile_context_free(context);

    if (!d_->code) {
        PCRE2_UCHAR buffer[256];
        pcre2_get_error_message(errorCode, buffer, sizeof buffer);
        // The message is cut to the 256-unit buffer and followed by the byte offset in the pattern
        // where compiling stopped.
        d_->error = QStringLiteral("%1 at offset %2")
                        .arg(QString::fromUtf8(reinterpret_cast<const char*>(buffer)))
                        .arg(qulonglong(errorOffset));
        return false;
    }
    // The document scans run over hundreds of megabytes; the interpreter is the fallback.
    pcre2_jit_compile(d_->code, PCRE2_JIT_COMPLETE);
    return true;
}

bool PcreRegex::isValid() const
{
    return d_->code != nullptr;
}

QString PcreRegex::errorMessage() const
{
    return d_->error;
}

namespace {

struct MatchData {
    // Sized from the pattern's capture count. One block is made per call, so calls on one object
    // share no match state.
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr))
    {
        if (!data)
            throw std::bad_alloc();
    }
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};

// The compiled matcher's stack, larger than the default 32 KB; a match that still runs out of it is
// done again by the interpreter, which keeps its state on the heap.
struct JitContext {
    // The JIT stack may grow from 32 KB to 1 MB. When either allocation fails, no stack is
    // assigned and the JIT keeps its default stack.
    JitContext()
        : context(pcre2_match_context_create(nullptr)),
          stack(pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr))
    {
        if (context && stack)
            pcre2_jit_stack_assign(context, nullptr, stack);
    }
    ~JitContext()
    {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
    }
    JitContext(const JitContext&) = delete;
    JitContext& operator=(const JitContext&) = delete;
    pcre2_match_context* context;
    pcre2_jit_stack* stack;
};

pcre2_match_context* matchContext()
{
    // Thread-local because a JIT stack serves one match at a time. It is made on the first match
    // in each thread and freed when the thread ends.
    thread_local JitContext jit;
    return jit.context;
}

// One match at or after offset; options as pcre2_match takes them.
bool matchAt(const pcre2_code* code, pcre2_match_data* data, const char* subject, qsizetype length, qsizetype offset,
             uint32_t options, qsizetype* start, qsizetype* end)
{
    int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject), PCRE2_SIZE(length), PCRE2_SIZE(offset), options,
                         data, matchContext());
    // The same match again with PCRE2_NO_JIT; the interpreter is not bound by the JIT stack.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
        rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject), PCRE2_SIZE(length), PCRE2_SIZE(offset),
                         options | PCRE2_NO_JIT, data, matchContext());
    if (rc < 0)
        return false; // no match, or the engine gave up (limits, bad UTF-8): nothing found
    // Pair 0 of the output vector is the byte start and end of the whole match.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    *start = qsizetype(ovector[0]);
    *end = qsizetype(ovector[1]);
    return true;
}

} // namespace

bool PcreRegex::firstMatch(const char* data, qsizetype length, qsizetype offset, qsizetype* matchStart,
                           qsizetype* matchEnd) const
{
    // offset equal to length is allowed, so an empty match at the very end can still be found.
    if (!d_->code || offset < 0 || offset > length)
        return false;
    MatchData match(d_->code);
    qsizetype start = 0, end = 0;
    if (!matchAt(d_->code, match.data, data, length, offset, 0, &start, &end))
        return false;
    if (matchStart)
        *matchStart = start;
    if (matchEnd)
        *matchEnd = end;
    return true;
}

QByteArray PcreRegex::firstMatch(const QByteArray& subject) const
{
    qsizetype start = 0, end = 0;
    if (!firstMatch(subject.constData(), subject.size(), 0, &start, &end))
        return QByteArray();
    // No match and an empty match both give an empty array.
    return subject.mid(start, end - start);
}

QByteArray PcreRegex::replaceAll(const QByteArray& subject, const QByteArray& replacement) const
{
    if (!d_->code)
        return subject;
    MatchData match(d_->code);
    const char* data = subject.constData();
    const qsizetype length = subject.size();

    QByteArray out;
    qsizetype copied = 0; // subject bytes up to here are in out
    qsizetype offset = 0;
    uint32_t options = 0;
    // The end is included, so an empty match after the last byte is replaced too. For example,
    // "x*" on "ab" with "R" gives "RaRbR": each empty match is followed by a failed anchored
    // non-empty try, then a step of one byte.
    while (offset <= length) {
        qsizetype start = 0, end = 0;
        if (!matchAt(d_->code, match.data, data, length, offset, options, &start, &end)) {
            // An unrestricted search that fails means no match is left anywhere after offset.
            if (options == 0)
                break;
            // No non-empty match right here: step over one character and go on.
            if (offset >= length)
                break;
            qsizetype step = 1;
            // A CRLF pair is stepped over as one, so no empty match falls between CR and LF.
            if (d_->crlfIsNewline && data[offset] == '\r' && offset + 1 < length && data[offset + 1] == '\n')
                step = 2;
            else if (d_->utf)
                while (offset + step < length && (uchar(data[offset + step]) & 0xC0) == 0x80)
                    ++step;
            offset += step;
            options = 0;
            continue;
        }
        // Copies the unmatched stretch between the previous match end and this match start.
        out.append(data + copied, start - copied);
        out.append(replacement);
        copied = end;
        offset = end;
        // After an empty match, look for a non-empty one at the same place before moving on.
        options = start == end ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
    }
    out.append(data + copied, length - copied);
    return out;
}

namespace forRegExMBSGeneral {

// Swapped on each makeRegExMBS call; a holder of an earlier shared pointer keeps the old engine.
std::shared_ptr<PcreRegex> r;
PcreRegex::Options rOptions;

void makeRegExMBS(bool caseLess)
{
    r = std::make_shared<PcreRegex>();
    // Options are reset first, so only caseless, multiline, Any line ends and UTF-8 mode are set;
    // nothing carries over from an earlier call.
    rOptions = PcreRegex::Options{};
    rOptions.caseless = caseLess;
    rOptions.multiline = true;
    rOptions.lineEnds = PcreRegex::LineEnds::Any;
    rOptions.utf = true;
}

QString RegExMBS_ReplaceAll(const QString& text, const QString& pattern, const QString& replacement, bool caseLess)
{
    // An empty pattern gives the empty text, not the text unchanged.
    if (text.isEmpty() || pattern.isEmpty())
        return QString();

    makeRegExMBS(caseLess);
    if (!r->compile(pattern.toUtf8(), rOptions)) {
        // With no alert sink installed, the compile error is dropped silently and the text is
        // still returned unchanged.
        if (platform::AlertSink* alerts = platform::services().alerts)
            alerts->showMessage(QStringLiteral("RegEx Error: \n") + r->errorMessage());
        return text;
    }
    // Text round-trips through UTF-8, and the replacement is inserted literally: "$1" stays "$1".
    return QString::fromUtf8(r->replaceAll(text.toUtf8(), replacement.toUtf8()));
}

} // namespace forRegExMBSGeneral
