#include "platform/linux/FileIconLoader.h"

#include "platform/FileSystem.h"
#include "platform/InfoPlist.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <optional>

namespace platform {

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

QStyle* style()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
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

// BUNDLE/Contents/Resources/<CFBundleIconFile> (".icns" added to a name without an extension),
// every picture it holds; a null icon when there is none or it cannot be read.
QIcon bundleIconFile(const QByteArray& bundle)
{
    const QByteArray contents = bundle + "/Contents";
    const std::optional<InfoPlist> plist = InfoPlist::read(contents + "/Info.plist");
    const std::optional<QByteArray> named = plist ? plist->bundleIconFile() : std::nullopt;
    if (!named || named->isEmpty() || named->contains('/') || *named == "." || *named == "..")
        return QIcon();
    QByteArray name = *named;
    if (!name.contains('.'))
        name += ".icns";
    const std::optional<QByteArray> bytes =
        FileSystem::readWholeFile(contents + "/Resources/" + name, kMaxIconFileBytes);
    if (!bytes)
        return QIcon();
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer); // the format from the content, whatever the name says
    QIcon icon;
    int images = 0;
    do {
        QImage image;
        if (reader.read(&image) && !image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    } while (++images < kMaxIconImages && reader.jumpToNextImage());
    return icon;
}

bool isApplicationBundle(const QByteArray& path, const FileStatus& status)
{
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    return status.isDirectory() && QFile::decodeName(name).endsWith(QStringLiteral(".app"), Qt::CaseInsensitive);
}

} // namespace

QIcon FileIconLoader::atTwoSizes(const QIcon& source, int points)
{
    if (source.isNull() || points <= 0)
        return QIcon();
    QIcon icon;
    icon.addPixmap(render(source, points));
    icon.addPixmap(render(source, 2 * points));
    return icon;
}

QIcon FileIconLoader::iconForFile(const QByteArray& rawPath, int points)
{
    // "/a/b.app/" names the bundle "b.app".
    QByteArray path = rawPath;
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const FileStatus status = FileSystem::status(path);
    if (path.isEmpty() || !status.exists())
        return QIcon();
    if (isApplicationBundle(path, status)) {
        // The bundle's own icon, else a generic application: never the folder it is on disk.
        const QIcon own = bundleIconFile(path);
        return atTwoSizes(own.isNull() ? applicationIcon() : own, points);
    }
    const QFileInfo info(QFile::decodeName(path));
    QIcon icon = QFileIconProvider().icon(info);
    if (icon.isNull()) {
        // No icon theme (a bare or headless desktop): the generic file or folder picture.
        if (QStyle* s = style())
            icon = s->standardIcon(status.isDirectory() ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    }
    return atTwoSizes(icon, points);
}

QIcon systemFileIcon(const QByteArray& path, int points)
{
    return FileIconLoader().iconForFile(path, points);
}

QIcon iconAtTwoSizes(const QIcon& source, int points)
{
    return FileIconLoader::atTwoSizes(source, points);
}

} // namespace platform
