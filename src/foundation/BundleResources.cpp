#include "foundation/BundleResources.h"

#include "foundation/FileRef.h"
#include "platform/FileCopy.h"
#include "platform/FileSystem.h"

#include <QFile>

namespace {

// Copies source to a new hidden file next to destination; answers that file, or none with a reason.
FileRef copyToTemporary(const FileRef& source, const FileRef& destination, QString* reason)
{
    const FileRef folder = destination.parent();
    if (source.isNull() || destination.isNull() || folder.isNull()) {
        *reason = QStringLiteral("No file to copy.");
        return FileRef();
    }
    if (!source.isRegularFile()) {
        *reason = QStringLiteral("%1 is not a file.").arg(source.path());
        return FileRef();
    }
    const platform::CopyResult copied =
        platform::FileCopy::copyToNewFile(source.nativePath(), folder.nativePath(), destination.nativeName());
    using Failure = platform::CopyResult::Failure;
    switch (copied.failure) {
    case Failure::None: return FileRef(copied.copy);
    case Failure::CannotRead:
        *reason = QStringLiteral("Cannot read %1: %2").arg(source.path(), copied.systemError);
        break;
    case Failure::CannotCreate:
        *reason = QStringLiteral("Cannot write in %1: %2").arg(folder.path(), copied.systemError);
        break;
    case Failure::CannotCopy:
        *reason = QStringLiteral("Cannot copy %1 to %2: %3").arg(source.path(), destination.path(), copied.systemError);
        break;
    }
    return FileRef();
}

} // namespace

QString copyFile(const FileRef& source1, const FileRef& destination1, const FileRef& source2,
                 const FileRef& destination2)
{
    using platform::FileCopy;
    using platform::FileSystem;
    // Both copies are written beside their destinations first and put in place only when both are
    // complete, so that a failure never leaves one old and one new file, nor a half-written one.
    QString reason;
    // A file cannot be renamed onto a folder: found only at the second rename, the first would
    // already be replaced.
    for (const FileRef* destination : {&destination1, &destination2}) {
        if (!destination->isNull() && FileSystem::linkStatus(destination->nativePath()).isDirectory())
            return QStringLiteral("Cannot replace %1: %2").arg(destination->path(), FileCopy::isFolderError());
    }
    const FileRef temporary1 = copyToTemporary(source1, destination1, &reason);
    if (temporary1.isNull())
        return reason;
    const FileRef temporary2 = copyToTemporary(source2, destination2, &reason);
    if (temporary2.isNull()) {
        FileSystem::removeFile(temporary1.nativePath());
        return reason;
    }
    QString failure = FileCopy::replace(temporary1.nativePath(), destination1.nativePath());
    if (!failure.isEmpty()) {
        FileSystem::removeFile(temporary1.nativePath());
        FileSystem::removeFile(temporary2.nativePath());
        return QStringLiteral("Cannot replace %1: %2").arg(destination1.path(), failure);
    }
    failure = FileCopy::replace(temporary2.nativePath(), destination2.nativePath());
    if (!failure.isEmpty()) {
        FileSystem::removeFile(temporary2.nativePath());
        return QStringLiteral("Cannot replace %1: %2").arg(destination2.path(), failure);
    }
    return QString();
}

namespace {

bool gLoaded = false;
QByteArray gPermaText;

} // namespace

QByteArray Setting()
{
    if (gLoaded)
        return gPermaText;
    gLoaded = true; // a missing picture is not looked for again
    QFile file(QStringLiteral(":/pictures/setting.svg"));
    if (file.open(QIODevice::ReadOnly))
        gPermaText = file.readAll();
    return gPermaText;
}
