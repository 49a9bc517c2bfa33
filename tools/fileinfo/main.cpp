// vornai-fileinfo [--no-limit] [--limit-mb N] [--lang en|ja] [--peak] FILE...
//
// Prints, for each file, the evidence list exactly as the more-info sheet exports it, then a line
// "-----" and "time-us=" with the analysis time; files are separated by a line "=====". A file
// that gives no record prints "NO RECORD", one that cannot be read "READ ERROR: " and why. With
// --peak a last line "peak-kB=" gives the peak resident memory of this process, without the XMP
// reader's (which the system holds within a limit of its own).
#include "analysis/Evidence.h"
#include "analysis/FileInfo.h"
#include "analysis/XmpToolkit.h"
#include "foundation/Localized.h"
#include "foundation/forPlefs.h"
#include "platform/AlertSink.h"
#include "platform/Services.h"
#include "platform/StandardError.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include <sys/resource.h>

namespace {

// Message boxes and alerts of the analysis (a bad pattern, an XMP toolkit failure, an XMP reader
// that cannot be used) go to standard error.
class StderrAlerts : public platform::AlertSink {
public:
    int showAlert(const platform::AlertRequest& request) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(request.message));
        return 0;
    }
    void showMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    // Nobody answers here: what an alert tells is said once, on standard error.
    bool canBeAnswered() const override { return false; }
};

int usage()
{
    std::fprintf(stderr, "usage: vornai-fileinfo [--no-limit] [--limit-mb N] [--lang en|ja] [--peak] FILE...\n");
    return 2;
}

void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool limit = true;
    bool peak = false;
    QString language = QStringLiteral("en");
    QList<QByteArray> files;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--no-limit") == 0) {
            limit = false;
        } else if (std::strcmp(arg, "--limit-mb") == 0 && i + 1 < argc) {
            bool ok = false;
            forPlefs::pLimitSizeMB = QByteArray(argv[++i]).toLongLong(&ok);
            if (!ok)
                return usage();
        } else if (std::strcmp(arg, "--lang") == 0 && i + 1 < argc) {
            language = QString::fromLocal8Bit(argv[++i]);
            if (language != QLatin1String("en") && language != QLatin1String("ja"))
                return usage();
        } else if (std::strcmp(arg, "--peak") == 0) {
            peak = true;
        } else if (std::strcmp(arg, "--") == 0) {
            for (++i; i < argc; ++i)
                files.append(QByteArray(argv[i]));
        } else if (arg[0] == '-' && arg[1] != '\0') {
            return usage();
        } else {
            files.append(QByteArray(arg));
        }
    }
    if (files.isEmpty())
        return usage();

    LocalizedCatalogue::setCurrentLanguage(language);
    // What the analysis tells on standard error is this tool's to say, for this run, and in the
    // language it prints in (--lang), whatever the locale.
    platform::setStandardErrorSpeaker("vornai-fileinfo");
    FileInfo::setReaderFaultTeller(FileInfo::ReaderFaultTeller::OneRunTool);
    StderrAlerts alerts;
    platform::Services services;
    services.alerts = &alerts;
    platform::ScopedServices scoped(services);

    int status = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (i > 0)
            print(QStringLiteral("=====\n"));
        try {
            const FileClassPtr record = FileInfo::GetInfoMinimum(FileRef(files.at(i)), limit);
            if (!record) {
                print(QStringLiteral("NO RECORD\n"));
                continue;
            }
            print(Evidence::exportText(record.get()) + QStringLiteral("\n-----\ntime-us=")
                  + QString::number(record->Time, 'f', 0) + u'\n');
        } catch (const FileInfo::ReadError& error) {
            print(QStringLiteral("READ ERROR: ") + QString::fromLocal8Bit(error.what()) + u'\n');
            status = 1;
        }
    }
    if (peak) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        print(QStringLiteral("peak-kB=%1\n").arg(usage.ru_maxrss));
    }
    std::fflush(stdout);
    return status;
}
