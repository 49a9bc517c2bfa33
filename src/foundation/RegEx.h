#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// Perl-compatible regular expressions on bytes (PCRE2, 8-bit).
class PcreRegex {
public:
    enum class LineEnds {
        AnyCrLf, // CR, LF and CRLF each end a line
        Any,     // every Unicode line end too
    };
    struct Options {
        bool caseless = false;
        bool multiline = true; // "^" and "$" at every line start and end
        LineEnds lineEnds = LineEnds::Any;
        bool utf = false; // the pattern and subject are UTF-8 text, not raw bytes
    };

    PcreRegex();
    ~PcreRegex();
    PcreRegex(PcreRegex&&) noexcept;
    PcreRegex& operator=(PcreRegex&&) noexcept;

    // False when the pattern does not compile; errorMessage() then says why.
    bool compile(const QByteArray& pattern, const Options& options);
    bool isValid() const;
    QString errorMessage() const;

    // The first match at or after offset; false when there is none.
    bool firstMatch(const char* data, qsizetype length, qsizetype offset, qsizetype* matchStart,
                    qsizetype* matchEnd) const;
    QByteArray firstMatch(const QByteArray& subject) const; // empty when none
    // Every match, left to right without overlap, replaced by replacement (taken literally).
    QByteArray replaceAll(const QByteArray& subject, const QByteArray& replacement) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

namespace forRegExMBSGeneral {

// The module's engine; replaced by every makeRegExMBS.
extern std::shared_ptr<PcreRegex> r;
extern PcreRegex::Options rOptions;

void makeRegExMBS(bool caseLess);
// Every match of pattern in text replaced by replacement. Empty text or pattern: the empty text.
// A pattern that does not compile: "RegEx Error: " and the engine's message in a message box, text unchanged.
QString RegExMBS_ReplaceAll(const QString& text, const QString& pattern, const QString& replacement, bool caseLess);

} // namespace forRegExMBSGeneral
