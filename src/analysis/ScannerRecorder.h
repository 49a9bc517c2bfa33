#pragma once

// The recorder of what the four scanners need: takes the markers the matcher found and keeps, of
// the bytes that pass, only what a scanner's answer can depend on (a marker's position and the
// few hundred bytes after it), so that memory stays bounded whatever the document's size. It
// answers each scanner for the bytes scanned so far and says when an answer cannot change any
// more. Internal to the analysis.

#include "analysis/MarkerMatcher.h"

#include <QByteArray>

#include <array>
#include <deque>
#include <limits>

namespace FileInfo::scanning {

inline constexpr qint64 kNever = std::numeric_limits<qint64>::max();

enum class Scanner { Kind, Both, Creator2, Tool };

struct Answers {
    QByteArray kind;
    std::array<QByteArray, 2> both;
    QByteArray creator2;
    QByteArray tool;
};

struct Occurrence {
    qint64 pos = -1;
    QByteArray bytes; // the document from pos on, as far as it was read and needed
    bool found() const { return pos >= 0; }
};

class ScannerRecorder {
public:
    // The kind markers are looked for only below kindHorizon.
    explicit ScannerRecorder(qint64 kindHorizon) : kindHorizon_(kindHorizon) {}

    // For every new block, in this order: take() before the matcher runs, found() for each marker
    // it reports (wanted() says which are still of use), passed() after it.
    void take(const Block& block);
    bool wanted(Marker m) const;
    void found(Marker m, qint64 pos, const Block& block);
    void passed(qint64 end) { scanned_ = end; }

    // The bytes [0, scanned()) have been scanned.
    qint64 scanned() const { return scanned_; }

    // Every answer for the bytes scanned so far (the kind only within its horizon).
    Answers answersNow() const;
    // One scanner's answer for the bytes scanned so far.
    Answers answerNow(Scanner who) const;
    // From this size on the scanner's answer cannot change any more; kNever while it can.
    qint64 settledAt(Scanner who) const;

private:
    QByteArray kindNow() const;
    std::array<QByteArray, 2> bothNow() const;
    QByteArray creator2Now() const;
    QByteArray toolNow() const;
    void settle(const Occurrence& o);
    void settlePending(qint64 end);

    qint64 kindHorizon_;
    qint64 scanned_ = 0;
    qint64 epsfEnd_ = -1;
    qint64 psEnd_ = -1;
    Occurrence ai8_;
    Occurrence tool_;
    Occurrence creatorFirst_;
    qint64 creatorCount_ = 0;
    std::deque<Occurrence> creatorPending_; // later "%%Creator:" whose window is not complete yet
    bool creator2Settled_ = false;
    qint64 creator2SettledAt_ = kNever;
    QByteArray creator2Answer_;
};

} // namespace FileInfo::scanning
