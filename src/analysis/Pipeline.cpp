/*
 * Analyses one document: it resolves the given item to a regular file, then reads the resource
 * fork, the XMP creator tool and the kind, all through one ScanSession. For an Illustrator
 * document it also reads the AI8 creator version and the creator comments, then settles the
 * application name and version. Each step's time goes to the observer if one is set. Every return
 * after the item is found passes through finish, which fills in the total time and the session's
 * statistics.
 */
#include "analysis/FileInfo.h"
#include "analysis/ScanSession.h"

#include "foundation/Localized.h"
#include "foundation/MyGlobal.h"
#include "foundation/TextHelpers.h"

#include "platform/DocumentSource.h"
#include "platform/ExtendedAttributes.h"

#include <QStringList>

#include <chrono>

namespace FileInfo {

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The item the analysis reads: a link is replaced by what it resolves to; nothing for a missing
// item, a dangling link, a folder or package, or anything else that is not a regular file (a FIFO
// or device could block the reader, and holds no document).
FileRef documentItem(const FileRef& given, platform::DocumentSource& documents)
{
    if (given.isNull())
        return FileRef();
    const QByteArray path = documents.documentPath(given.nativePath());
    return path.isEmpty() ? FileRef() : FileRef(path);
}

// An EPS document whose first "%%Creator:" names Illustrator 8 or earlier has no later one to read.
bool namesEarlyIllustrator(const QString& creator1)
{
    // For "Adobe Illustrator(R) 8.0" the match is "Illustrator(R) 8.0", and its last field "8.0"
    // is read as the number; with no match, the split yields one field and v stays 0.
    const QString match = RegExMatchStr(creator1, QStringLiteral("Illustrator[^ ]* [.\\d]+"));
    const QStringList fields = match.split(u' ');
    const qint64 v = fields.size() >= 2 ? TextHelpers::truncatedNumber(fields.last()) : 0;
    return v >= 1 && v <= 8;
}

bool endsWithPhotoshopExtension(const FileRef& file)
{
    // The last four bytes are lower-cased, so "NAME.EPS" also counts.
    const QByteArray tail = file.nativeName().right(4).toLower();
    return tail == ".eps" || tail == ".psd";
}

} // namespace

FileClassPtr Analyse(const FileRef& given, const AnalysisOptions& options)
{
    // The caller's configuration is copied, so that the cancel flag can be set without changing
    // the caller's copy.
    ScanConfig config = options.config ? *options.config : ScanConfig::standard();
    if (options.cancelled)
        config.cancelled = options.cancelled;
    platform::DocumentSource& documents = config.documents ? *config.documents : platform::systemDocuments();
    platform::ExtendedAttributes& attributes = options.attributes ? *options.attributes : platform::systemAttributes();

    const FileRef file = documentItem(given, documents);
    if (file.isNull())
        return nullptr;

    // Started after the item is resolved, so Time leaves that lookup out.
    const Clock::time_point t0 = Clock::now();
    auto record = std::make_shared<FileClass>();
    record->File = file;

    const bool limit = options.limitReadSize;
    ScanSession session(file, config);
    int toolkitCalls = 0;
    // toolkitCalls counts only calls that actually started; the first check throws before the
    // count is raised.
    auto toolkit = [&toolkitCalls, &options, &documents](const XmpSource& source) {
        // The toolkit reads the whole document and cannot be stopped: not started once cancelled.
        if (options.cancelled && options.cancelled->load())
            throw Cancelled();
        ++toolkitCalls;
        QString value = toolkitCreatorTool(source, documents);
        if (options.cancelled && options.cancelled->load())
            throw Cancelled();
        return value;
    };
    auto timed = [&options](Step step, Clock::time_point since) {
        if (options.observer)
            options.observer->stepTimed(step, microsecondsSince(since));
    };
    auto finish = [&] {
        if (!options.reDetection)
            record->Time = microsecondsSince(t0);
        if (options.stats) {
            *options.stats = session.stats();
            options.stats->xmpToolkitCalls = toolkitCalls;
        }
        return record;
    };

    Clock::time_point t = Clock::now();
    // t is taken before GetResourceFork, so the ResourceForkCreated timing includes reading the
    // fork, while ResourceForkSaved times only the assignment.
    if (const std::optional<ForkVersions> fork = GetResourceFork(file, attributes)) {
        record->ResourceFork_Created = fork->created;
        timed(Step::ResourceForkCreated, t);
        t = Clock::now();
        record->ResourceFork_Saved = fork->saved;
        timed(Step::ResourceForkSaved, t);
    }

    // Read for every document, also for one that the resource fork settles below.
    t = Clock::now();
    record->XMP_CreatorTool = GetCreatorTool(session, limit, toolkit);
    timed(Step::CreatorTool, t);

    // When both fork versions are set, and either this is a first detection or only the minimum is
    // asked for, the document counts as Illustrator without its kind being detected.
    const bool shortWay = !options.reDetection || options.minimumOnly;
    if (shortWay && !record->ResourceFork_Created.isEmpty() && !record->ResourceFork_Saved.isEmpty()) {
        record->IsIllustratorFile = true;
        record->AppName = QStringLiteral("Illustrator");
        Determine_Version(*record);
        return finish();
    }

    t = Clock::now();
    GetFileKind(*record, session);
    timed(Step::Kind, t);

    const bool aiOrEps = TextHelpers::sameText(record->Kind, QStringLiteral("Ai"))
                         || TextHelpers::sameText(record->Kind, QStringLiteral("EPS"));
    // For an Ai or EPS kind, a creator tool that contains "Illustrator" with exactly this case
    // marks the document as Illustrator.
    if (!record->IsIllustratorFile && aiOrEps && record->XMP_CreatorTool.contains(u"Illustrator", Qt::CaseSensitive))
        record->IsIllustratorFile = true;

    if (record->IsIllustratorFile) {
        t = Clock::now();
        const std::array<QString, 2> both = GetBothVersion(session, limit);
        record->AI8_CreatorVersion = both[0];
        timed(Step::AI8CreatorVersion, t);
        t = Clock::now();
        record->Creator1 = both[1];
        timed(Step::Creator1, t);

        // hasCreator2 keeps its earlier value only for an EPS whose Creator1 is non-empty, not an
        // early Illustrator, and, on a first detection, not marked as not detected.
        if (!TextHelpers::sameText(record->Kind, QStringLiteral("EPS")))
            record->hasCreator2 = false;
        else if (record->Creator1.isEmpty())
            record->hasCreator2 = false;
        else if (!options.reDetection && MyGlobal::isNotDetected(record->Creator1))
            record->hasCreator2 = false;
        else if (namesEarlyIllustrator(record->Creator1))
            record->hasCreator2 = false;

        if (record->hasCreator2) {
            t = Clock::now();
            record->Creator2 = GetCreator2(session, limit);
            timed(Step::Creator2, t);
        }
        Determine_Version(*record);
        record->AppName = QStringLiteral("Illustrator");
        return finish();
    }

    const bool photoshopTool = TextHelpers::containsText(record->XMP_CreatorTool, QStringLiteral("Photoshop"));
    // On re-detection, an 8BIM Finder creator or a Photoshop creator tool is enough; otherwise the
    // creator tool must also come with a .eps or .psd name.
    if (options.reDetection) {
        if (TextHelpers::sameText(record->FinderInfo_Creator, QStringLiteral("8BIM")) || photoshopTool)
            record->AppName = QStringLiteral("Photoshop");
    } else if (photoshopTool && endsWithPhotoshopExtension(file)) {
        record->AppName = QStringLiteral("Photoshop");
    }
    return finish();
}

// Runs the full analysis with default options, apart from the read limit.
FileClassPtr GetInfoMinimum(const FileRef& file, bool limitReadSize)
{
    AnalysisOptions options;
    options.limitReadSize = limitReadSize;
    return Analyse(file, options);
}

} // namespace FileInfo
