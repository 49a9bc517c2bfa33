// Extended attributes in the user namespace (contract in LinuxExtendedAttributes.h).
#include "platform/linux/documents/LinuxExtendedAttributes.h"

#include <cerrno>

#include <sys/types.h>
#include <sys/xattr.h>

namespace platform {

namespace {

QByteArray userName(const char* name)
{
    // Prefixes the namespace, so "com.apple.X" becomes "user.com.apple.X".
    return QByteArrayLiteral("user.") + name;
}

} // namespace

std::optional<QByteArray> LinuxExtendedAttributes::read(const QByteArray& path, const char* name, qsizetype maxBytes)
{
    const QByteArray attribute = userName(name);
    // A call with a null buffer asks for the size; a failure (a missing attribute included) or a
    // size above maxBytes gives nullopt. It makes up to four attempts when the value grows between
    // asking and fetching, then gives up.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::getxattr(path.constData(), attribute.constData(), nullptr, 0);
        if (size < 0 || size > maxBytes)
            return std::nullopt;
        QByteArray value(qsizetype(size), Qt::Uninitialized);
        const ssize_t got = ::getxattr(path.constData(), attribute.constData(), value.data(), size_t(size));
        if (got >= 0) {
            // The value may have shrunk since its size was asked.
            value.truncate(got);
            return value;
        }
        if (errno != ERANGE) // ERANGE: it grew between the two calls, so ask again
            return std::nullopt;
    }
    return std::nullopt;
}

bool LinuxExtendedAttributes::write(const QByteArray& path, const char* name, const QByteArray& value)
{
    const QByteArray attribute = userName(name);
    // Flags 0 create the attribute or replace it; success only when setxattr returns 0.
    return ::setxattr(path.constData(), attribute.constData(), value.constData(), size_t(value.size()), 0) == 0;
}

ExtendedAttributes& systemAttributes()
{
    static LinuxExtendedAttributes attributes;
    return attributes;
}

} // namespace platform
