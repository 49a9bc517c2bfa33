// vornai-bench: times the analysis of documents made for it.
//
//   vornai-bench --generate DIR            writes the documents (about 3.4 GB)
//   vornai-bench --docs DIR [--benchmark_filter=...]
//
// Every case reports the time of one analysis, the bytes the analysis's reader read (read_MB),
// every byte the process and its XMP reader process read meanwhile (io_MB), the process's peak
// memory (peak_MB; run one case per process to have it per case) and the XMP reader's
// (reader_peak_MB; 0 where the toolkit was not asked).
#include "analysis/FileInfo.h"
#include "foundation/Localized.h"
#include "platform/AlertSink.h"
#include "platform/Services.h"
// Outside main() and the tests, only here: the figures count the XMP reader process's own reads and
// memory, and only the Linux implementation can name that process (docs/ARCHITECTURE.md).
#include "platform/linux/LinuxXmpReaderProcess.h"

#include <QByteArray>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/resource.h>

namespace {

struct Document {
    const char* name;
    qint64 size;
    qint64 evidenceAt; // -1: none
};

constexpr qint64 MB = 1'000'000;

const Document kDocuments[] = {
    {"start-1MB.ai", 1 * MB, 0},
    {"start-100MB.ai", 100 * MB, 0},
    {"start-1GB.ai", 1000 * MB, 0},
    {"late-1GB.ai", 1000 * MB, 200 * MB},
    {"none-1MB.ai", 1 * MB, -1},
    {"none-100MB.ai", 100 * MB, -1},
    {"none-1GB.ai", 1000 * MB, -1},
    // The bytes that the default limit lets the analysis read of none-1GB.ai, for grep.
    {"floor-300MB.bin", 300 * MB, -1},
};

QByteArray evidence()
{
    return QByteArrayLiteral(
        "%!PS-Adobe-3.0\n%%Creator: Adobe Illustrator(R) 24.0\n%%AI8_CreatorVersion: 24.0.0\n%%EndComments\n"
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
        "   <xmp:CreatorTool>Adobe Illustrator 24.0 (Macintosh)</xmp:CreatorTool>\n"
        "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"r\"?>\n");
}

// Compressed-looking bytes: a fixed pseudo-random sequence, the same for every document.
bool generate(const QByteArray& folder, const Document& doc)
{
    QFile file(QString::fromLocal8Bit(folder + '/' + doc.name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    quint64 state = 0x9E3779B97F4A7C15ull;
    std::vector<char> buffer(1 << 20);
    const QByteArray marker = evidence();
    const QByteArray head = doc.evidenceAt < 0 ? QByteArrayLiteral("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n") : QByteArray();
    qint64 written = 0;
    while (written < doc.size) {
        for (size_t i = 0; i < buffer.size(); i += 8) {
            state ^= state >> 12;
            state ^= state << 25;
            state ^= state >> 27;
            const quint64 r = state * 0x2545F4914F6CDD1Dull;
            std::memcpy(buffer.data() + i, &r, 8);
        }
        // The evidence (or the PDF head) where the document wants it.
        const qint64 at = doc.evidenceAt < 0 ? 0 : doc.evidenceAt;
        const QByteArray& piece = doc.evidenceAt < 0 ? head : marker;
        if (at >= written && at < written + qint64(buffer.size())) {
            const qint64 offset = at - written;
            std::memcpy(buffer.data() + offset, piece.constData(),
                        size_t(std::min<qint64>(piece.size(), qint64(buffer.size()) - offset)));
        }
        const qint64 n = std::min<qint64>(qint64(buffer.size()), doc.size - written);
        if (file.write(buffer.data(), n) != n)
            return false;
        written += n;
    }
    return true;
}

// A line of /proc/PID/<file> that starts with key, as a number; 0 without it.
qint64 procNumber(const QString& pid, const char* file, const QByteArray& key)
{
    QFile io(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(file)));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).simplified().split(' ').value(0).toLongLong();
    return 0;
}

QString readerPid()
{
    const pid_t pid = platform::linuxXmpReaderProcess().readerProcess();
    return pid > 0 ? QString::number(pid) : QString();
}

// What this process and the XMP reader it keeps have read.
qint64 bytesReadByProcess()
{
    const QString reader = readerPid();
    return procNumber(QStringLiteral("self"), "io", "rchar:") + (reader.isEmpty() ? 0 : procNumber(reader, "io", "rchar:"));
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024 / 1e6;
}

void analyse(benchmark::State& state, const QByteArray& path, bool limit)
{
    FileInfo::ScanStats stats;
    const qint64 ioBefore = bytesReadByProcess();
    for (auto _ : state) {
        FileInfo::AnalysisOptions options;
        options.limitReadSize = limit;
        options.stats = &stats;
        FileClassPtr record = FileInfo::Analyse(FileRef(path), options);
        benchmark::DoNotOptimize(record);
        if (!record)
            state.SkipWithError("no record");
    }
    const double iterations = double(state.iterations());
    state.counters["read_MB"] = double(stats.bytesRead) / 1e6;
    state.counters["io_MB"] = double(bytesReadByProcess() - ioBefore) / iterations / 1e6;
    state.counters["toolkit"] = stats.xmpToolkitCalls;
    state.counters["peak_MB"] = peakMegabytes();
    const QString reader = readerPid();
    state.counters["reader_peak_MB"] = reader.isEmpty() ? 0 : double(procNumber(reader, "status", "VmHWM:")) * 1024 / 1e6;
}

class QuietAlerts : public platform::AlertSink {
public:
    int showAlert(const platform::AlertRequest&) override { return 0; }
    void showMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

} // namespace

int main(int argc, char** argv)
{
    QByteArray folder;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if ((std::strcmp(argv[i], "--generate") == 0 || std::strcmp(argv[i], "--docs") == 0) && i + 1 < argc) {
            const bool make = std::strcmp(argv[i], "--generate") == 0;
            folder = argv[++i];
            if (make) {
                for (const Document& doc : kDocuments) {
                    if (!generate(folder, doc)) {
                        std::fprintf(stderr, "cannot write %s\n", doc.name);
                        return 1;
                    }
                }
                return 0;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "usage: vornai-bench --generate DIR | --docs DIR [benchmark options]\n");
        return 2;
    }

    LocalizedCatalogue::setCurrentLanguage(QStringLiteral("en"));
    QuietAlerts alerts;
    platform::Services services;
    services.alerts = &alerts;
    platform::ScopedServices scoped(services);

    for (const Document& doc : kDocuments) {
        const QByteArray path = folder + '/' + doc.name;
        if (!doc.name[0] || QByteArray(doc.name).endsWith(".bin") || !QFile::exists(QString::fromLocal8Bit(path)))
            continue;
        for (const bool limit : {true, false}) {
            const std::string name = std::string(doc.name) + (limit ? "/limit" : "/nolimit");
            benchmark::RegisterBenchmark(name.c_str(),
                                         [path, limit](benchmark::State& state) { analyse(state, path, limit); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
