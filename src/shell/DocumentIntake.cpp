#include "shell/DocumentIntake.h"

#include "foundation/Localized.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstring>

namespace DocumentIntake {

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder that the Mac shows as one item: an application or another bundle, or an installer package.
bool isPackage(const FileRef& folder)
{
    const QByteArray name = folder.nativeName().toLower();
    for (const char* extension : {".app", ".bundle", ".framework", ".plugin", ".kext", ".pkg", ".mpkg"}) {
        if (name.endsWith(extension) && name.size() > qsizetype(std::strlen(extension)))
            return true;
    }
    return false;
}

} // namespace

bool pathTooLong(const FileRef& item)
{
    return platform::FileSystem::linkStatus(item.nativePath()).error == ENAMETOOLONG;
}

Taken take(const FileRef& item)
{
    if (item.isNull())
        return {};
    if (pathTooLong(item))
        return {item, {}};
    const FileRef document = item.isSymLink() ? item.resolved() : item;
    // (A link that leads nowhere, or round in a loop, is said so by the item itself.)
    const platform::FileStatus status = platform::FileSystem::status((document.isNull() ? item : document).nativePath());
    if (document.isNull() || !status.exists())
        return {{}, systemReason(status.error ? status.error : ENOENT)};
    if (status.isDirectory())
        return {{}, isPackage(document) ? Localized::kMassage_IsAPackage() : systemReason(EISDIR)};
    if (!status.isRegular())
        return {{}, Localized::kMassage_NotARegularFile()};
    return {document, {}};
}

} // namespace DocumentIntake
