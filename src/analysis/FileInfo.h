#pragma once

#include "analysis/FileClass.h"
#include "foundation/AlertRouting.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>

namespace platform {
class DocumentSource;
class ExtendedAttributes;
} // namespace platform

// The document analysis: reads a document's version evidence and decides which Illustrator version
// created it and which saved it last. Everything here only reads the document.
namespace FileInfo {

struct ScanConfig;
class ScanSession;
struct XmpSource;

// A document that could not be opened or read while it was being analysed (it vanished, it is
// unreadable, the disk failed). The caller skips the document; no partial record is ever returned.
class ReadError : public std::runtime_error {
public:
    ReadError(const FileRef& file, int errorNumber, const QString& what);
    const FileRef& file() const { return file_; }
    int errorNumber() const { return errno_; }

private:
    FileRef file_;
    int errno_;
};

// An analysis stopped from outside (its cancel flag was set) before it ended.
class Cancelled : public std::runtime_error {
public:
    Cancelled() : std::runtime_error("analysis cancelled") {}
};

// What the analysis says of its own: a plain message box (a pattern that does not compile, an XMP
// toolkit failure), or an alert that tells (the XMP reader cannot be used at all).
struct AnalysisMessage {
    enum class Kind { Plain, Told };
    Kind kind = Kind::Plain;
    QString text;        // the box's text, or the alert's message
    QString explanation; // Told only
};

// Where they go from the calling thread: the alert sink (a told alert through the alert routing,
// on standard error too), unless an analysis running off the GUI thread has routed them back to it
// for the time of a MessageRoute; that thread then delivers them.
void showAnalysisMessage(const QString& text);
void tellFromAnalysis(const AlertRouting::Alert& alert);
void deliverAnalysisMessage(const AnalysisMessage& message);
class MessageRoute {
public:
    explicit MessageRoute(std::function<void(const AnalysisMessage&)> route);
    ~MessageRoute();
    MessageRoute(const MessageRoute&) = delete;
    MessageRoute& operator=(const MessageRoute&) = delete;

private:
    std::function<void(const AnalysisMessage&)> previous_;
};

// ---- Version verdict -------------------------------------------------------------------------

// Determine_Created, then Determine_Saved, then IsSavedLowerVersion. Touches the record only.
void Determine_Version(FileClass& record);
void SetDetermine_Created(FileClass& record);
void SetDetermine_Saved(FileClass& record);

// The major number of a version text: the text before the first "." read as a whole number
// (25.3.1 gives 25; a text that does not begin with a digit gives 0).
qint64 MajorNumber(const QString& version);
// The digits and dots that end a "%%Creator:" value ("Adobe Illustrator(R) 17.0" gives 17.0).
QString TrailingNumber(const QString& creatorValue);

// The marketing name of an Illustrator version ("CS6", "CC 2018", "2021"); empty without a major.
QString VersionName(const QString& version);

// ---- Patterns --------------------------------------------------------------------------------

// The first match of pattern in source: letter case ignored, "^" and "$" at every line, CR, LF and
// CRLF each end a line. Empty when there is none or either side is empty. A pattern that does not
// compile shows the engine's message in a plain message box and gives the empty text.
QString RegExMatchStr(const QString& source, const QString& pattern);
QByteArray RegExMatchStr(const QByteArray& source, const QByteArray& pattern);

// ---- Scanners and read-size ladders ----------------------------------------------------------
// A scanner answers for the first n bytes of the document (the whole document when it is
// shorter). The ladders ask their scanner with growing n under the read-size limit and answer the
// not-detected marker for evidence the limit kept from being found. Each of these functions reads
// the document on its own; the analysis shares one reader between all of them (ScanSession.h).
// Every one of them throws ReadError when the document cannot be read.

QString FileKind_binaly(const FileRef& file, qint64 n);                   // "EPS", "Ai" or empty
std::array<QString, 2> BothVersion_binary(const FileRef& file, qint64 n); // AI8_CreatorVersion, Creator
QString Creator2_binary(const FileRef& file, qint64 n);
QString CreatorTool_binaly(const FileRef& file, qint64 n);

// Element 0 the "%%AI8_CreatorVersion:" value, element 1 the first "%%Creator:" value.
std::array<QString, 2> GetBothVersion(const FileRef& file, bool limitReadSize);
QString GetCreator2(const FileRef& file, bool limitReadSize);
QString GetCreatorTool(const FileRef& file, bool limitReadSize);

// ---- Resource fork and XMP toolkit -----------------------------------------------------------

struct ForkVersions {
    QString saved;   // the version that saved the document last (the pair's left member)
    QString created; // the version that created it (the right member)
};

// The two versions that the document's resource fork carries, or nothing. The fork is read from
// attributes, the system's unless given.
std::optional<ForkVersions> GetResourceFork(const FileRef& file);
std::optional<ForkVersions> GetResourceFork(const FileRef& file, platform::ExtendedAttributes& attributes);
// The same rule on the raw bytes of a resource fork.
std::optional<ForkVersions> ResourceForkVersions(const QByteArray& fork);

// The XMP CreatorTool property as the XMP toolkit reads it; empty when there is none. A toolkit
// failure shows "error: CreatorTool_mbs" and gives the empty text, unless the document cannot be
// opened from documents (the system's unless given) any more: that is a ReadError. The toolkit
// reads the file that a scan of the document has open (CreatorTool_mbs scans it first), never a
// packet too long for the analysis's memory (XmpToolkit.h): the text is then empty.
QString CreatorTool_mbs(const FileRef& file);
QString xmpCreatorTool(const XmpSource& source);
QString toolkitCreatorTool(const XmpSource& source, platform::DocumentSource& documents);

// ---- The analysis ----------------------------------------------------------------------------

// The kind of the record's File from its name, or from its first bytes when the name has no
// extension; stores it in Kind and decides IsIllustratorFile with it.
QString GetFileKind(FileClass& record);

// The steps of the analysis that the more-info sheet times, by the row of the evidence list that
// shows their value.
enum class Step {
    Kind = 1,
    ResourceForkCreated = 4, // reading the resource fork and storing its created version
    ResourceForkSaved = 5,   // storing its saved version
    CreatorTool = 6,
    AI8CreatorVersion = 7, // scanning for both PostScript comments and storing the first
    Creator1 = 8,          // storing the second
    Creator2 = 9,
};

// Told the time of every step that stored a value, right after it was stored, in the order the
// steps run. A step that stores nothing (no resource fork, a step the analysis skips) is not told.
class StepObserver {
public:
    virtual ~StepObserver() = default;
    virtual void stepTimed(Step step, double microseconds) = 0;
};

// What one analysis read (tests and benchmarks).
struct ScanStats {
    qint64 bytesRead = 0;
    qint64 readCalls = 0;
    qint64 largestRead = 0;
    int xmpToolkitCalls = 0;
};

struct AnalysisOptions {
    bool limitReadSize = true;
    // The more-info sheet's re-detection rather than the run's analysis: it takes the resource-fork
    // short way only when minimumOnly is set, names Photoshop whatever the file name, reads the later
    // "%%Creator:" line when the first one holds the not-detected marker, and leaves Time at 0.
    bool reDetection = false;
    bool minimumOnly = true;
    StepObserver* observer = nullptr;
    const ScanConfig* config = nullptr;                 // none: the real ladder sizes and the system's documents
    platform::ExtendedAttributes* attributes = nullptr; // where the resource fork is read; none: the system's
    // Set from another thread to stop the analysis between reads (it then throws Cancelled).
    const std::atomic<bool>* cancelled = nullptr;
    ScanStats* stats = nullptr; // filled when given
};

// The analysis of one document: a new record, or none for a missing file, a dangling link, a
// folder, a package or anything else that is not a regular file. Throws ReadError when the
// document cannot be read, Cancelled when options.cancelled was set meanwhile.
FileClassPtr Analyse(const FileRef& file, const AnalysisOptions& options);

// The run's analysis of a document.
FileClassPtr GetInfoMinimum(const FileRef& file, bool limitReadSize);

} // namespace FileInfo
