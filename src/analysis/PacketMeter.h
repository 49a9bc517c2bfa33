#pragma once

// The packet meter of a scan: measures, in the blocks that pass, what the XMP toolkit would read
// of the document, so that it is handed nothing it could not take within the analysis's memory
// and time (XmpToolkit.h): the XMP packets in their five character forms (8 bits, 16 and 32 bits
// in both byte orders), each from its "<?xpacket" to the valid trailer of its own form; in a
// document that begins as PostScript, the comment lines that the toolkit's PostScript reader takes
// and whether each "/DOCINFO" pdfmark has a plain dictionary; in a Photoshop document, its image
// resources. It may only over-measure: a "<?xpacket" that is no valid trailer opens a packet, and
// one still open at the end of the document runs to that end. Internal to the analysis.

#include "analysis/MarkerMatcher.h"
#include "analysis/XmpToolkit.h"

#include <QByteArray>

#include <array>
#include <deque>

namespace FileInfo::scanning {

// The marks in data[from, to); the bytes before from are looked at to tell an array item's tag.
XmpMarks marksIn(const char* data, qint64 from, qint64 to);

class PacketMeter {
public:
    PacketMeter();

    // For every block, in document order: take() before the matcher runs, found() for each marker
    // it reports that wanted() asked for, passed() after it.
    bool wanted(Marker m) const;
    void take(const Block& block);
    void found(Marker m, qint64 pos, const Block& block);
    void passed(const Block& block);
    // What was measured of the first end bytes, once the scan has passed them all.
    XmpMeasure measure(qint64 end) const;

private:
    struct Pending {
        qint64 pos = 0;
        QByteArray bytes; // the document from pos on, as far as it was needed and read
    };
    struct Form {
        int width = 1;
        bool bigEndian = false;
        qint64 openedAt = -1; // where the packet that is open began
        qint64 countedTo = 0; // its marks are counted up to here
        XmpMarks marks;       // its marks so far
        std::deque<Pending> pending; // markers whose trailer the block's end cut off, in order
    };

    void decide(Form& form, const Pending& marker, const Block& block);
    void countMarks(Form& form, qint64 to, const Block& block);
    void close(Form& form, qint64 end);
    void takeHead(const Block& block);
    void takeResources(const Block& block);
    void followLine(const Block& block);
    QByteArray bytesBefore(qint64 pos, const Block& block) const;
    bool postScriptPossible() const { return head_.size() < 4 || postScript_; }

    std::array<Form, 5> forms_;
    XmpMeasure done_; // the packets closed, the comment lines ended so far

    QByteArray head_; // the document's first bytes: its kind, a Photoshop header
    bool postScript_ = false;
    qint64 lineFrom_ = -1; // a comment line the PostScript reader takes, not yet ended
    qint64 lineScannedTo_ = 0;
    QByteArray history_; // the last bytes before the block, while a "/DOCINFO" is looked for

    qint64 resourcesLengthAt_ = -1; // where a Photoshop document says how long its resources are
    QByteArray resourcesLength_;
    qint64 resourcesFrom_ = -1;
    qint64 resourcesEnd_ = -1;
    XmpMarks resourcesMarks_;
};

} // namespace FileInfo::scanning
