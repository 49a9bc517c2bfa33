#include "foundation/gui/GetIconImage.h"

#include "foundation/FileRef.h"
#include "platform/InfoPlist.h"

#include <QApplication>
#include <QBuffer>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace GetIconImage {

namespace {

// One bitmap of exactly size by size pixels, the source scaled to fit and centred.
QPixmap render(const QIcon& source, int size)
{
    QPixmap canvas(size, size);
    canvas.fill(Qt::transparent);
    QPixmap picture = source.pixmap(QSize(size, size), 1.0);
    if (picture.isNull())
        return canvas;
    picture.setDevicePixelRatio(1.0);
    if (picture.width() != size || picture.height() != size)
        picture = picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawPixmap((size - picture.width()) / 2, (size - picture.height()) / 2, picture);
    return canvas;
}

// A picture of n points with its n and 2n pixel bitmaps, in that order.
QIcon twoResolutions(const QIcon& source, int n)
{
    if (source.isNull() || n <= 0)
        return QIcon();
    QIcon icon;
    icon.addPixmap(render(source, n));
    icon.addPixmap(render(source, 2 * n));
    return icon;
}

QStyle* style()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
}

// Drawn when neither the icon theme nor the style has the picture.
QIcon drawnAlertIcon(bool stop)
{
    const int size = 64;
    QPixmap canvas(size, size);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    if (stop) {
        // An octagon.
        const double r = size / 2.0 - 2, c = size / 2.0;
        for (int i = 0; i < 8; ++i) {
            const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
            const QPointF p(c + r * std::cos(a), c + r * std::sin(a));
            i == 0 ? shape.moveTo(p) : shape.lineTo(p);
        }
        shape.closeSubpath();
        painter.fillPath(shape, QColor(200, 30, 30));
    } else {
        shape.moveTo(size / 2.0, 3);
        shape.lineTo(size - 3, size - 5);
        shape.lineTo(3, size - 5);
        shape.closeSubpath();
        painter.fillPath(shape, QColor(240, 190, 30));
    }
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(size / 2);
    painter.setFont(font);
    painter.setPen(stop ? Qt::white : Qt::black);
    painter.drawText(QRect(0, stop ? 0 : 8, size, size - 8), Qt::AlignCenter, QStringLiteral("!"));
    painter.end();
    return QIcon(canvas);
}

QIcon alertIcon(const char* themeName, QStyle::StandardPixmap standard, bool stop)
{
    QIcon icon = QIcon::fromTheme(QLatin1String(themeName));
    if (icon.isNull()) {
        if (QStyle* s = style())
            icon = s->standardIcon(standard);
    }
    if (icon.isNull())
        icon = drawnAlertIcon(stop);
    return icon;
}

// Drawn when the icon theme has no application picture: a window with its title bar.
QIcon drawnApplicationIcon()
{
    const int size = 64;
    QPixmap canvas(size, size);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(4, 8, size - 8, size - 16);
    painter.setPen(QPen(QColor(70, 70, 80), 2));
    painter.setBrush(QColor(245, 245, 248));
    painter.drawRoundedRect(frame, 5, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 110, 190));
    painter.drawRoundedRect(QRectF(frame.left() + 1, frame.top() + 1, frame.width() - 2, 10), 4, 4);
    painter.end();
    return QIcon(canvas);
}

QIcon applicationIcon()
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    return icon.isNull() ? drawnApplicationIcon() : icon;
}

// Icon files of real applications are a few megabytes at most.
constexpr qint64 kMaxIconFileBytes = 32 * 1024 * 1024;
constexpr int kMaxIconImages = 64;

// The whole of a regular file of sane size; nothing for anything else. Never blocks on a FIFO or
// on a file that does not answer.
std::optional<QByteArray> readIconFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxIconFileBytes) {
        QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        if (done == bytes.size())
            result = bytes;
    }
    ::close(fd);
    return result;
}

// BUNDLE/Contents/Resources/<CFBundleIconFile> (".icns" added to a name without an extension),
// every picture it holds; a null icon when there is none or it cannot be read.
QIcon bundleIconFile(const FileRef& bundle)
{
    const QByteArray contents = bundle.nativePath() + "/Contents";
    const std::optional<platform::InfoPlist> plist = platform::InfoPlist::read(contents + "/Info.plist");
    const std::optional<QByteArray> named = plist ? plist->string("CFBundleIconFile") : std::nullopt;
    if (!named || named->isEmpty() || named->contains('/') || *named == "." || *named == "..")
        return QIcon();
    QByteArray name = *named;
    if (!name.contains('.'))
        name += ".icns";
    const std::optional<QByteArray> bytes = readIconFile(contents + "/Resources/" + name);
    if (!bytes)
        return QIcon();
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);  // the format from the content, whatever the name says
    QIcon icon;
    int images = 0;
    do {
        QImage image;
        if (reader.read(&image) && !image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    } while (++images < kMaxIconImages && reader.jumpToNextImage());
    return icon;
}

bool isApplicationBundle(const FileRef& item)
{
    return item.isDirectory() && item.name().endsWith(QStringLiteral(".app"), Qt::CaseInsensitive);
}

} // namespace

QIcon GetAlertCautionIcon(int n)
{
    return twoResolutions(alertIcon("dialog-warning", QStyle::SP_MessageBoxWarning, false), n);
}

QIcon GetAlertStopIcon(int n)
{
    return twoResolutions(alertIcon("dialog-error", QStyle::SP_MessageBoxCritical, true), n);
}

QIcon GetIcon(const FileRef& file, int n)
{
    if (file.isNull() || !file.exists())
        return QIcon();
    if (isApplicationBundle(file)) {
        // The bundle's own icon, else a generic application: never the folder it is on disk.
        const QIcon own = bundleIconFile(file);
        return twoResolutions(own.isNull() ? applicationIcon() : own, n);
    }
    const QFileInfo info(file.path());
    QIcon icon = QFileIconProvider().icon(info);
    if (icon.isNull()) {
        // No icon theme (a bare or headless desktop): the generic file or folder picture.
        if (QStyle* s = style())
            icon = s->standardIcon(file.isDirectory() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    }
    return twoResolutions(icon, n);
}

} // namespace GetIconImage
