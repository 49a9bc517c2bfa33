#include "analysis/ScanSession.h"

#include "foundation/Localized.h"
#include "foundation/MyGlobal.h"
#include "foundation/TextHelpers.h"
#include "foundation/forPlefs.h"

namespace FileInfo {

namespace {

QString text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

// The limit step: one more block of the preference's size, only when the preference exceeds the
// 100 MB that the ladders reach anyway.
bool limitStepWanted(bool limitReadSize, qint64 last, ScanSession& session)
{
    const ScanConfig& config = session.config();
    return limitReadSize && limitBytes(config) > 100 * config.megabyte && last < session.length();
}

// The ladder that Creator2 and CreatorTool share; *last is the size of the last block asked.
template <typename Scan>
QByteArray evidenceLadder(ScanSession& session, bool limitReadSize, Scan&& scan, qint64* last)
{
    const std::vector<qint64>& sizes = session.config().evidenceSizes;
    QByteArray answer;
    *last = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0 && !answer.isEmpty())
            break;
        // The first two sizes are read whatever the length; the others only while the file is longer.
        if (i >= 2 && *last >= session.length())
            break;
        answer = scan(sizes[i]);
        *last = sizes[i];
    }
    if (answer.isEmpty() && limitStepWanted(limitReadSize, *last, session)) {
        *last = limitBytes(session.config());
        answer = scan(*last);
    }
    return answer;
}

} // namespace

std::array<QString, 2> GetBothVersion(ScanSession& session, bool limitReadSize)
{
    const std::vector<qint64>& sizes = session.config().evidenceSizes;
    std::array<QByteArray, 2> answer;
    auto missing = [&answer] { return answer[0].isEmpty() || answer[1].isEmpty(); };
    qint64 last = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0 && !missing())
            break;
        answer = session.bothVersion(sizes[i]);
        last = sizes[i];
    }
    if (missing() && limitStepWanted(limitReadSize, last, session)) {
        last = limitBytes(session.config());
        answer = session.bothVersion(last);
    }
    if (!missing())
        return {text(answer[0]), text(answer[1])};

    if (!limitReadSize) {
        answer = session.bothVersion(session.length());
        return {text(answer[0]), text(answer[1])};
    }
    std::array<QString, 2> result{text(answer[0]), text(answer[1])};
    if (session.length() > last) {
        const QString marker = MyGlobal::kNotDetected();
        for (QString& element : result)
            if (element.isEmpty())
                element = marker;
    }
    return result;
}

QString GetCreator2(ScanSession& session, bool limitReadSize)
{
    qint64 last = 0;
    const QByteArray answer = evidenceLadder(
        session, limitReadSize, [&session](qint64 n) { return session.creator2(n); }, &last);
    if (!answer.isEmpty())
        return text(answer);
    if (!limitReadSize)
        return text(session.creator2(session.length()));
    return session.length() > last ? MyGlobal::kNotDetected() : QString();
}

QString GetCreatorTool(ScanSession& session, bool limitReadSize,
                       const std::function<QString(const XmpSource&)>& toolkit)
{
    qint64 last = 0;
    const QByteArray answer = evidenceLadder(
        session, limitReadSize, [&session](qint64 n) { return session.creatorTool(n); }, &last);
    if (!answer.isEmpty())
        return text(answer);
    if (limitReadSize && session.length() > last)
        return MyGlobal::kNotDetected();
    // The whole file was scanned, or the limit is off: the XMP toolkit knows more forms than the scan.
    // Not for a document that gave more bytes than its length says (a tracefs pipe, say): the
    // toolkit reads with blocking reads, which such a file can hold for ever.
    if (!toolkit || session.position() > session.length())
        return QString();
    return toolkitAnswer(session, toolkit);
}

QString toolkitAnswer(ScanSession& session, const std::function<QString(const XmpSource&)>& toolkit)
{
    const XmpSource source = session.xmpSource();
    // Not a file whose length is no longer the one scanned: the toolkit reads on to whatever end it
    // finds.
    if (session.length() != source.length)
        return QString();
    const QString value = toolkit(source);
    // A file that changed while the toolkit read it may have given it other bytes.
    return session.length() == source.length ? value : QString();
}

QString KindLadder(ScanSession& session)
{
    QByteArray answer;
    for (qint64 n : session.config().kindSizes) {
        answer = session.kind(n);
        if (!answer.isEmpty())
            break;
    }
    return text(answer);
}

QString GetFileKind(FileClass& record, ScanSession& session)
{
    const QString ext =
        QString::fromUtf8(RegExMatchStr(record.File.nativeName(), QByteArrayLiteral("\\.[a-zA-Z0-9]+$")));
    if (TextHelpers::sameText(ext, QStringLiteral(".ai")) || TextHelpers::sameText(ext, QStringLiteral(".ait"))) {
        record.Kind = QStringLiteral("Ai");
        record.IsIllustratorFile = true;
    } else if (TextHelpers::sameText(ext, QStringLiteral(".eps"))) {
        record.Kind = QStringLiteral("EPS");
        record.IsIllustratorFile = false;
    } else if (ext.isEmpty()) {
        record.Kind = KindLadder(session);
        record.IsIllustratorFile = record.Kind == QLatin1String("Ai");
    }
    return record.Kind;
}

// ---- The same on their own, each with a reader of its own ------------------------------------

QString GetFileKind(FileClass& record)
{
    ScanSession session(record.File);
    return GetFileKind(record, session);
}

std::array<QString, 2> GetBothVersion(const FileRef& file, bool limitReadSize)
{
    ScanSession session(file);
    return GetBothVersion(session, limitReadSize);
}

QString GetCreator2(const FileRef& file, bool limitReadSize)
{
    ScanSession session(file);
    return GetCreator2(session, limitReadSize);
}

QString GetCreatorTool(const FileRef& file, bool limitReadSize)
{
    ScanSession session(file);
    return GetCreatorTool(session, limitReadSize, xmpCreatorTool);
}

QString FileKind_binaly(const FileRef& file, qint64 n)
{
    ScanSession session(file);
    return text(session.kind(n));
}

std::array<QString, 2> BothVersion_binary(const FileRef& file, qint64 n)
{
    ScanSession session(file);
    const std::array<QByteArray, 2> both = session.bothVersion(n);
    return {text(both[0]), text(both[1])};
}

QString Creator2_binary(const FileRef& file, qint64 n)
{
    ScanSession session(file);
    return text(session.creator2(n));
}

QString CreatorTool_binaly(const FileRef& file, qint64 n)
{
    ScanSession session(file);
    return text(session.creatorTool(n));
}

} // namespace FileInfo
