#include "catalogue/CatalogueCommon.h"

#include "foundation/Localized.h"
#include "foundation/TextHelpers.h"
#include "platform/Services.h"

#include "foundation/FileRef.h"

#include <QSet>
#include <QStringList>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

namespace catalogue_detail {

namespace {

QByteArray canonical(const QByteArray& path)
{
    return FileRef(path).resolved().nativePath();
}

// The folder that holds path ("/a/b/c" gives "/a/b", "/a" gives "/"); empty for "/" or a bare name.
QByteArray parentOf(const QByteArray& path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == '/')
        --end;
    const qsizetype slash = path.lastIndexOf('/', end - 1);
    if (slash < 0 || end <= 1)
        return {};
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

// Reads a whole regular file of at most maxBytes; false for anything else.
bool readRegularFile(const QByteArray& path, qint64 maxBytes, QByteArray* out)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxBytes;
    if (ok) {
        out->resize(static_cast<qsizetype>(st.st_size));
        qsizetype done = 0;
        while (done < out->size()) {
            const ssize_t n = ::read(fd, out->data() + done, static_cast<size_t>(out->size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        out->truncate(done);
    }
    ::close(fd);
    return ok;
}

// The string under key; nothing when the key is missing or holds something else.
std::optional<QString> dictString(plist_t dict, const char* key)
{
    plist_t item = plist_dict_get_item(dict, key);
    if (!item || plist_get_node_type(item) != PLIST_STRING)
        return std::nullopt;
    char* value = nullptr;
    plist_get_string_val(item, &value);
    if (!value)
        return std::nullopt;
    QString text = QString::fromUtf8(value);
    std::free(value);
    return text;
}

// A field of a version read as a whole number: its leading digits, 0 without any. Compared as digit
// strings so that no field is too long to compare.
int compareFields(const QString& a, const QString& b)
{
    auto digits = [](const QString& field) {
        qsizetype n = 0;
        while (n < field.size() && field.at(n) >= u'0' && field.at(n) <= u'9')
            ++n;
        QString d = field.left(n);
        qsizetype zeros = 0;
        while (zeros < d.size() && d.at(zeros) == u'0')
            ++zeros;
        return d.mid(zeros);
    };
    const QString x = digits(a);
    const QString y = digits(b);
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return QString::compare(x, y);
}

} // namespace

QList<FileRef> listFolder(const FileRef& folder)
{
    QList<QByteArray> names;
    if (folder.isNull())
        return {};
    DIR* dir = ::opendir(folder.nativePath().constData());
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    QList<FileRef> children;
    children.reserve(names.size());
    for (const QByteArray& name : names)
        children.append(folder.child(name));
    return children;
}

FileRef applicationsRoot()
{
    platform::Paths* paths = platform::services().paths;
    if (!paths)
        return {};
    return FileRef(paths->applicationsRoot());
}

QString readBundleVersion(const FileRef& bundle)
{
    if (bundle.isNull())
        return {};
    const FileRef info = bundle.child(QByteArrayLiteral("Contents")).child(QByteArrayLiteral("Info.plist"));
    QByteArray bytes;
    if (!readRegularFile(info.nativePath(), kMaxInfoPlistBytes, &bytes) || bytes.isEmpty())
        return {};
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return {};
    std::optional<QString> version;
    if (plist_get_node_type(root) == PLIST_DICT) {
        version = dictString(root, "Adobe Product Version");
        if (!version)
            version = dictString(root, "CFBundleVersion");
    }
    plist_free(root);
    return version.value_or(QString());
}

bool versionLess(const QString& a, const QString& b)
{
    const double va = TextHelpers::leadingNumber(a);
    const double vb = TextHelpers::leadingNumber(b);
    if (va != vb)
        return va < vb;
    const QStringList fa = a.split(u'.');
    const QStringList fb = b.split(u'.');
    const qsizetype n = std::max(fa.size(), fb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int c = compareFields(i < fa.size() ? fa.at(i) : QString(), i < fb.size() ? fb.at(i) : QString());
        if (c != 0)
            return c < 0;
    }
    return false;
}

bool isBundleRunning(const FileRef& bundle)
{
    if (bundle.isNull() || !bundle.exists())
        return false;
    const QByteArray target = canonical(bundle.nativePath());
    platform::ProcessTable* table = platform::services().processTable;
    if (target.isEmpty() || !table)
        return false;
    // Many processes share an executable folder: resolve each third parent once.
    QSet<QByteArray> seen;
    for (const QByteArray& exe : table->executables()) {
        const QByteArray third = parentOf(parentOf(parentOf(exe)));
        if (third.isEmpty() || seen.contains(third))
            continue;
        seen.insert(third);
        if (canonical(third) == target)
            return true;
    }
    return false;
}

QIcon smallIcon(const FileRef& bundle)
{
    platform::IconLoader* icons = platform::services().icons;
    if (!icons || bundle.isNull())
        return {};
    return icons->iconForFile(bundle.nativePath(), 16);
}

platform::LaunchResult launch(const FileRef& bundle, const QList<QByteArray>& paths)
{
    if (paths.isEmpty())
        return {true, {}};
    const bool ja = LocalizedCatalogue::isJapanese();
    if (bundle.isNull() || !bundle.exists())
        return {false, ja ? QStringLiteral("アプリケーションが見つかりません。")
                          : QStringLiteral("The application can no longer be found.")};
    platform::Launcher* launcher = platform::services().launcher;
    if (!launcher)
        return {false, ja ? QStringLiteral("アプリケーションを起動する手段がありません。")
                          : QStringLiteral("Applications cannot be started here.")};
    return launcher->openDocuments(bundle.nativePath(), paths);
}

} // namespace catalogue_detail
