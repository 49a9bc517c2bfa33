#include "analysis/XmpToolkit.h"

#include "analysis/FileInfo.h"
#include "analysis/ScanSession.h"

#include "foundation/Localized.h"
#include "platform/DocumentSource.h"

#include <QLocale>

#include <cstring>
#include <locale.h>

namespace FileInfo {

namespace {

// Beside the reading's own passes: the toolkit's processor time (the reader's limit is 5 to 6 s)
// and the start of a fresh reader, on a busy machine.
constexpr std::chrono::milliseconds kToolkitBase{10'000};
// The toolkit may read the document more than once, and its reads are smaller than the scan's.
constexpr int kPassesOverTheDocument = 4;

XmpReader& replacement()
{
    static XmpReader reader;
    return reader;
}

std::atomic<ReaderFaultTeller> teller{ReaderFaultTeller::Application};

// The system's words for error in the language of our texts: those of its locale where the system
// has that locale, else the C locale's English. LC_CTYPE comes along, so that they arrive in UTF-8.
QString systemReasonInTextLanguage(int error)
{
    const QString language = LocalizedCatalogue::currentLanguage();
    locale_t locale = nullptr;
    if (language != QLatin1String("en")) {
        const QByteArray name = QLocale(language).name().toLatin1() + ".UTF-8";
        locale = ::newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, name.constData(), nullptr);
    }
    if (!locale)
        locale = ::newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "C", nullptr);
    if (!locale)
        return QString::fromLocal8Bit(std::strerror(error));
    const QString reason = QString::fromUtf8(::strerror_l(error, locale));
    ::freelocale(locale);
    return reason;
}

} // namespace

void setReaderFaultTeller(ReaderFaultTeller who)
{
    teller = who;
}

void setXmpReader(XmpReader reader)
{
    replacement() = std::move(reader);
}

std::chrono::milliseconds toolkitDeadline(const XmpSource& source)
{
    return kToolkitBase + kPassesOverTheDocument * std::chrono::milliseconds(std::max<qint64>(0, source.readMs));
}

XmpReading readXmpIn(platform::XmpReaderProcess& process, const XmpSource& source)
{
    XmpReading reading;
    int descriptor = source.descriptor;
    // A document source without descriptors (one in memory) has the document opened by its name.
    platform::OpenedDocument byName;
    if (descriptor < 0) {
        byName = platform::systemDocuments().open(source.file.nativePath());
        descriptor = byName.reader ? byName.reader->descriptor() : -1;
    }
    if (descriptor < 0) {
        reading.status = XmpReading::Status::ToolkitError;
        return reading;
    }
    const platform::ToolkitReading read = process.creatorTool(descriptor, source.cancelled, toolkitDeadline(source));
    switch (read.outcome) {
    case platform::ToolkitReading::Outcome::Value:
        reading.status = XmpReading::Status::Value;
        reading.value = QString::fromUtf8(read.value);
        break;
    case platform::ToolkitReading::Outcome::NoValue: reading.status = XmpReading::Status::NoValue; break;
    case platform::ToolkitReading::Outcome::ToolkitError:
    case platform::ToolkitReading::Outcome::Failed: reading.status = XmpReading::Status::ToolkitError; break;
    case platform::ToolkitReading::Outcome::ReaderUnusable:
        reading.status = XmpReading::Status::Unavailable;
        reading.fault = read.fault;
        break;
    case platform::ToolkitReading::Outcome::Stopped: throw Cancelled();
    }
    return reading;
}

XmpReading readXmpWithToolkit(const XmpSource& source)
{
    return replacement() ? replacement()(source) : readXmpIn(platform::systemXmpReaderProcess(), source);
}

AlertRouting::Alert readerFaultAlert(const platform::XmpReaderFault& fault)
{
    using Kind = platform::XmpReaderFault::Kind;
    const bool oneRunTool = teller == ReaderFaultTeller::OneRunTool;
    QString why;
    switch (fault.kind) {
    case Kind::None: break;
    case Kind::NotStarted:
        why = Localized::kMassage_XmpReaderNotStarted().arg(
            oneRunTool ? systemReasonInTextLanguage(fault.error) : QString::fromLocal8Bit(std::strerror(fault.error)));
        break;
    case Kind::EndedAtStart:
        why = fault.signal != 0 ? Localized::kMassage_XmpReaderKilled().arg(fault.signal)
                                : Localized::kMassage_XmpReaderExited().arg(fault.exitCode);
        break;
    case Kind::SetUpFailed: why = Localized::kMassage_XmpReaderSetUpFailed(); break;
    case Kind::Silent: why = Localized::kMassage_XmpReaderSilent().arg(fault.seconds); break;
    case Kind::NotTheReader: why = Localized::kMassage_XmpReaderNotTheReader(); break;
    }
    return {
        Localized::kMassage_XmpReaderUnusable().arg(QString::fromLocal8Bit(fault.program)),
        why + QStringLiteral("\r")
            + (oneRunTool ? Localized::kMassage_XmpReaderGoingOnThisRun() : Localized::kMassage_XmpReaderGoingOn())};
}

QString CreatorTool_mbs(const FileRef& file)
{
    ScanSession session(file);
    return toolkitAnswer(session, xmpCreatorTool);
}

QString xmpCreatorTool(const XmpSource& source)
{
    return toolkitCreatorTool(source, platform::systemDocuments());
}

QString toolkitCreatorTool(const XmpSource& source, platform::DocumentSource& documents)
{
    const FileRef& file = source.file;
    const XmpReading reading = readXmpWithToolkit(source);
    if (reading.status == XmpReading::Status::Unavailable) {
        // The reader's own fault, not the document's: told once, as itself, and no document says it.
        if (reading.fault.firstMet)
            tellFromAnalysis(readerFaultAlert(reading.fault));
        return QString();
    }
    if (reading.status == XmpReading::Status::ToolkitError) {
        // A toolkit that fails on a document that has vanished meanwhile is a read error of the
        // analysis, not a toolkit failure.
        if (const int reason = documents.open(file.nativePath()).error)
            throw ReadError(file, reason, QString::fromLocal8Bit(std::strerror(reason)));
        showAnalysisMessage(QStringLiteral("error: CreatorTool_mbs"));
        return QString();
    }
    return reading.value;
}

} // namespace FileInfo
