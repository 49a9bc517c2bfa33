/*
 * Finds the first match of a pattern in a byte or text string. Each pattern is compiled once with
 * fixed options: caseless, multiline, CR, LF or CRLF as line ends, and raw bytes. Up to 32
 * compiled patterns are kept in a map behind one mutex. The QString overload runs the byte
 * overload on the UTF-8 forms.
 */
#include "analysis/FileInfo.h"

#include "foundation/RegEx.h"

#include <QMutex>

#include <map>
#include <memory>

namespace FileInfo {

namespace {

// The analysis asks the same few patterns again and again; compiling them once is enough.
constexpr size_t kCacheSize = 32;

QMutex& cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

std::map<QByteArray, std::shared_ptr<const PcreRegex>>& cache()
{
    static std::map<QByteArray, std::shared_ptr<const PcreRegex>> compiled;
    return compiled;
}

// Compiles outside the lock, so two threads may compile one pattern at once; emplace then keeps
// the first entry. A failing pattern is never cached, so its message appears on every call.
std::shared_ptr<const PcreRegex> compiled(const QByteArray& pattern)
{
    {
        QMutexLocker lock(&cacheMutex());
        auto it = cache().find(pattern);
        if (it != cache().end())
            return it->second;
    }
    PcreRegex::Options options;
    options.caseless = true;
    options.multiline = true;
    options.lineEnds = PcreRegex::LineEnds::AnyCrLf;
    options.utf = false; // bytes as they are: the documents' texts need not be valid UTF-8
    auto regex = std::make_shared<PcreRegex>();
    if (!regex->compile(pattern, options)) {
        showAnalysisMessage(regex->errorMessage());
        return nullptr;
    }
    QMutexLocker lock(&cacheMutex());
    // The whole cache is dropped, not one entry.
    if (cache().size() >= kCacheSize)
        cache().clear();
    cache().emplace(pattern, regex);
    return regex;
}

} // namespace

QByteArray RegExMatchStr(const QByteArray& source, const QByteArray& pattern)
{
    if (source.isEmpty() || pattern.isEmpty())
        return QByteArray();
    const std::shared_ptr<const PcreRegex> regex = compiled(pattern);
    if (!regex)
        return QByteArray();
    return regex->firstMatch(source);
}

QString RegExMatchStr(const QString& source, const QString& pattern)
{
    if (source.isEmpty() || pattern.isEmpty())
        return QString();
    return QString::fromUtf8(RegExMatchStr(source.toUtf8(), pattern.toUtf8()));
}

} // namespace FileInfo
